// The item syntax of the system's text files and of the receiver's sentences.
//
// Blanks, tabs, CR and LF before an item are skipped. A quoted item runs to its closing quote and
// keeps its blanks and commas; whatever follows the closing quote up to the next comma or line end
// is dropped. An unquoted item runs to the next comma, CR or LF. The byte that ends an item (comma,
// CR or LF) is taken. A quote that is never closed ends at the line end, so one stray quote cannot
// swallow the rest of a file or of a receiver's stream. Items are capped at maxItemBytes: the rest
// of a longer item is read and dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr std::size_t maxItemBytes = 255;

inline bool isItemFiller(unsigned char byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

// Splits one item out of a stream of bytes fed one at a time.
struct ItemScanner {
    enum class State { Leading, Unquoted, Quoted, AfterQuote };
    State state = State::Leading;
    std::string item;
    // The byte that ended the item: ',', '\r', '\n', or 0 when the input ended.
    char separator = 0;

    // Takes one byte; true when it completed the item.
    bool feed(unsigned char byte);
    // The input has ended: true when an item had begun (it ends here), false when nothing but
    // blanks and line ends was left (reading an item there is reading past the end).
    bool finish();
};

// Appends a byte unless the text has reached `cap` bytes.
inline void appendCapped(std::string& text, unsigned char byte, std::size_t cap) {
    if (text.size() < cap) {
        text += static_cast<char>(byte);
    }
}

// A Shift-JIS text cut at `cap` bytes may end in the first byte of a double-byte character:
// that byte is dropped, so the cut never leaves half a character.
void dropCutCharacter(std::string& text, std::size_t cap);

// All items of a text, as a reader taking them one after the other would see them.
std::vector<std::string> splitItems(std::string_view text);

}  // namespace platform
