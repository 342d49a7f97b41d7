// The byte classes of Shift-JIS (CP932) that the text plane, the screen, the conversions and the
// DOS names all go by.
#pragma once

namespace platform {

// The first byte of a double-byte character.
inline bool isShiftJisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// A byte that can follow a lead byte.
inline bool isShiftJisTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

}  // namespace platform
