// The byte classes of Shift-JIS (CP932) that the text plane, the screen, the conversions and the
// DOS names all go by, and the strict conversions of names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The first byte of a double-byte character.
inline bool isShiftJisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// A byte that can follow a lead byte.
inline bool isShiftJisTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

// Strict conversions between Shift-JIS (CP932) and UTF-8, for names that must convert back and
// forth unchanged: nothing when a byte does not convert.
std::optional<std::string> strictUtf8FromShiftJis(std::string_view shiftJis);
std::optional<std::string> strictShiftJisFromUtf8(std::string_view utf8);

}  // namespace platform
