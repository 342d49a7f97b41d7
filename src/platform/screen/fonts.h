// The glyphs of the screen fonts, for the compositor. The fonts are loaded through render.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace platform {

// A text cell is 8 dots wide and 16 high; a double-byte character takes two cells.
constexpr int cellWidth = 8;
constexpr int cellHeight = 16;

// A glyph as 16 rows of up to 16 dots, bit 15 the leftmost.
using Glyph = std::array<std::uint16_t, cellHeight>;

// The half-width glyph of a JIS X 0201 byte, or nothing when the font has none.
const std::optional<Glyph>& halfWidthGlyph(unsigned code);
// The 16-dot glyph of a double-byte Shift-JIS code: the separators' rules, the font's glyph, or the
// box that stands for a code no font has.
Glyph doubleByteGlyph(unsigned char lead, unsigned char trail);

}  // namespace platform
