/*
 * Splits bytes into items with a four-state machine fed one byte at a time. feed leaves its state
 * and item in place after completing an item, so the caller must start a fresh scanner for the
 * next. finish settles what is still open when the input ends.
 */
#include "items.h"

#include "../text.h"

namespace platform {

bool ItemScanner::feed(unsigned char byte) {
    bool lineEnd = byte == '\r' || byte == '\n';
    switch (state) {
    case State::Leading:
        // The LF of a CR LF pair is dropped here, the CR having ended the item before.
        if (isItemFiller(byte)) {
            return false;
        }
        // A comma with nothing before it completes an empty item: a,,b gives three.
        if (byte == ',') {
            separator = ',';
            return true;
        }
        if (byte == '"') {
            state = State::Quoted;
            return false;
        }
        state = State::Unquoted;
        appendCapped(item, byte, maxItemBytes);
        return false;
    case State::Unquoted:
        if (byte == ',' || lineEnd) {
            separator = static_cast<char>(byte);
            return true;
        }
        appendCapped(item, byte, maxItemBytes);
        return false;
    case State::Quoted:
        if (byte == '"') {
            state = State::AfterQuote;
            return false;
        }
        if (lineEnd) {
            separator = static_cast<char>(byte);
            return true;
        }
        appendCapped(item, byte, maxItemBytes);
        return false;
    case State::AfterQuote:
        if (byte == ',' || lineEnd) {
            separator = static_cast<char>(byte);
            return true;
        }
        return false;
    }
    return false;
}

bool ItemScanner::finish() {
    separator = 0;
    // After "a," nothing has begun, so the trailing comma adds no empty item.
    return state != State::Leading;
}

void dropCutCharacter(std::string& text, std::size_t cap) {
    if (text.size() < cap) {
        return;
    }
    // A second byte can have a lead byte's value, so only walking from the start shows whether the
    // last byte stands alone.
    std::size_t i = 0;
    while (i + 1 < text.size()) {
        i += isShiftJisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    }
    if (i == text.size() - 1 && isShiftJisLeadByte(static_cast<unsigned char>(text[i]))) {
        text.pop_back();
    }
}

std::vector<std::string> splitItems(std::string_view text) {
    std::vector<std::string> items;
    ItemScanner scanner;
    for (char c : text) {
        if (scanner.feed(static_cast<unsigned char>(c))) {
            dropCutCharacter(scanner.item, maxItemBytes);
            items.push_back(scanner.item);
            scanner = ItemScanner{};
        }
    }
    if (scanner.finish()) {
        dropCutCharacter(scanner.item, maxItemBytes);
        items.push_back(scanner.item);
    }
    return items;
}

}  // namespace platform
