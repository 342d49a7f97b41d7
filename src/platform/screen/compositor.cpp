// The screen as an image: the shown page in the eight colours, the text plane in the screen fonts
// over it, and the function-key row; composed anew only where it changed, as colour numbers (the
// window turns them into its pixels, a screenshot into RGB).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "../graphics.h"
#include "../text.h"
#include "fonts.h"
#include "palette.h"
#include "render.h"
#include "screenchanges.h"

namespace platform {

const std::uint8_t paletteRgb[8][3] = {
    {0, 0, 0}, {0, 0, 255}, {255, 0, 0}, {255, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 255, 0}, {255, 255, 255},
};

namespace {

constexpr int screenDots = screenWidth * screenHeight;

void setDot(ScreenColours& dots, int x, int y, std::uint8_t colour) {
    if (x < 0 || x >= screenWidth || y < 0 || y >= screenHeight) return;
    dots[static_cast<std::size_t>(y) * screenWidth + x] = colour;
}

// For the eight dots of a glyph row's byte (the leftmost its top bit), a byte of all ones under
// each lit dot, in the order of memory (the leftmost dot first).
constexpr std::array<std::uint64_t, 256> litDots = [] {
    std::array<std::uint64_t, 256> masks{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        std::array<std::uint8_t, 8> dots{};
        for (int dot = 0; dot < 8; ++dot) dots[dot] = (bits & (0x80u >> dot)) ? 0xFF : 0;
        masks[bits] = std::bit_cast<std::uint64_t>(dots);
    }
    return masks;
}();

// Sets the eight dots at `to` that `bits` lights to `colour`, the others kept.
void drawEightDots(std::uint8_t* to, unsigned bits, std::uint64_t colourBytes) {
    std::uint64_t dots;
    std::memcpy(&dots, to, sizeof dots);
    dots = (dots & ~litDots[bits]) | (colourBytes & litDots[bits]);
    std::memcpy(to, &dots, sizeof dots);
}

// Draws the lit dots of the glyph's first `width` columns (8 or 16) in `colour`, eight at a time.
void drawGlyph(ScreenColours& dots, int left, int top, const Glyph& glyph, int width, std::uint8_t colour) {
    // A double-byte glyph at the right edge shows its left half only.
    const int shown = std::min(width, screenWidth - left);
    if (left < 0 || shown < 8 || top < 0 || top + cellHeight > screenHeight) return;
    const std::uint64_t colourBytes = colour * std::uint64_t{0x0101010101010101};
    std::uint8_t* row = dots.data() + static_cast<std::size_t>(top) * screenWidth + left;
    for (int y = 0; y < cellHeight; ++y, row += screenWidth) {
        drawEightDots(row, glyph[y] >> 8, colourBytes);
        if (shown >= 16) drawEightDots(row + 8, glyph[y] & 0xFF, colourBytes);
    }
}

// Draws a row of Shift-JIS bytes from column `firstColumn` (1-based), at most `columns` cells.
void drawText(ScreenColours& image, int textRowIndex, int firstColumn, const std::string& bytes, int columns,
              std::uint8_t colour) {
    int top = (textRowIndex - 1) * cellHeight;
    int limit = std::min<int>(columns, static_cast<int>(bytes.size()));
    for (int i = 0; i < limit;) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        int left = (firstColumn - 1 + i) * cellWidth;
        if (isShiftJisLeadByte(byte) && i + 1 < limit && isShiftJisTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            drawGlyph(image, left, top, doubleByteGlyph(byte, static_cast<unsigned char>(bytes[i + 1])), 16, colour);
            i += 2;
            continue;
        }
        if (byte > 0x20) {
            const auto& glyph = halfWidthGlyph(byte);
            if (glyph) drawGlyph(image, left, top, *glyph, cellWidth, colour);
        }
        ++i;
    }
}

// Draws a row of the text plane (or some of its columns) cell by cell, each half of a double-byte
// character in its own cell.
void drawPlaneRow(ScreenColours& image, int row, std::uint8_t colour, int firstColumn = 1,
                  int lastColumn = textColumns) {
    const int top = (row - 1) * cellHeight;
    const TextCell* cells = shownTextRow(row);
    unsigned glyphCode = 0;  // no double-byte code
    Glyph wholeGlyph{};
    for (int col = firstColumn; col <= lastColumn; ++col) {
        const TextCell& cell = cells[col - 1];
        const int left = (col - 1) * cellWidth;
        if (cell.half == TextCell::Half::Whole) {
            if (cell.code > 0x20) {
                const auto& glyph = halfWidthGlyph(cell.code);
                if (glyph) drawGlyph(image, left, top, *glyph, cellWidth, colour);
            }
            continue;
        }
        // The two halves of a character, and a run of one character (the title screen's bars),
        // look their glyph up once.
        if (cell.code != glyphCode) {
            glyphCode = cell.code;
            wholeGlyph =
                doubleByteGlyph(static_cast<unsigned char>(cell.code >> 8), static_cast<unsigned char>(cell.code));
        }
        Glyph glyph = wholeGlyph;
        if (cell.half == TextCell::Half::Right)
            for (auto& line : glyph) line = static_cast<std::uint16_t>(line << cellWidth);
        drawGlyph(image, left, top, glyph, cellWidth, colour);
    }
}

// The function-key row, in the style of the machine's own: five captions on the left and five on
// the right with a wider gap between them, each in a six-cell field shown in reverse video.
constexpr int captionCells = 6;

int captionColumn(int key) { return key <= 5 ? 4 + (key - 1) * 7 : 44 + (key - 6) * 7; }

void drawKeyRow(ScreenColours& image) {
    const int top = (textRows - 1) * cellHeight;
    for (int key = 1; key <= 10; ++key) {
        int column = captionColumn(key);
        int left = (column - 1) * cellWidth;
        // The field leaves the top and bottom dot rows of the cell free, so that a frame drawn
        // around the row in the graphics stays visible.
        for (int y = top + 1; y < top + cellHeight - 1; ++y)
            for (int x = left; x < left + captionCells * cellWidth; ++x) setDot(image, x, y, colourWhite);
        std::string caption = keyCaption(key).substr(0, captionCells);
        drawText(image, textRows, column, caption, captionCells, colourBlack);
    }
}

// The image of the colour numbers of a whole screen's dots in a palette's RGB.
Image imageOfDots(const std::uint8_t* dots, const PaletteRgb& palette) {
    Image image;
    image.width = screenWidth;
    image.height = screenHeight;
    image.rgb.resize(static_cast<std::size_t>(screenDots) * 3);
    for (std::size_t i = 0; i < static_cast<std::size_t>(screenDots); ++i) {
        const std::uint8_t* rgb = palette[dots[i] & 7];
        image.rgb[i * 3] = rgb[0], image.rgb[i * 3 + 1] = rgb[1], image.rgb[i * 3 + 2] = rgb[2];
    }
    return image;
}

// A page alone is a picture of its colour numbers, in the day palette whatever the window shows.
Image pageImage(int page) { return imageOfDots(pageDots(page), paletteRgb); }

// The screen as composed last, and the generation of the screen's changes it was composed at:
// the window composes it many times a second while little changes, and only the columns of the
// bands that changed since are made anew.
struct Composed {
    ScreenColours colours;
    ScreenGeneration generation = 0;
};

Composed composed;

// Draws the columns of one band anew: the dots of the page, then the text or the function-key row
// over them. Every cell is drawn on its own (a half of a double-byte character too), so the other
// columns stay as they are.
void composeBand(int band, const std::uint8_t* dots, ColumnSpan columns) {
    ScreenColours& colours = composed.colours;
    const int x0 = (columns.first - 1) * cellWidth, x1 = columns.last * cellWidth - 1;
    // The pages hold colour numbers already (every drawing takes its colour modulo 8).
    for (int y = band * cellHeight; y < (band + 1) * cellHeight; ++y) {
        const std::size_t rowStart = static_cast<std::size_t>(y) * screenWidth;
        std::copy(dots + rowStart + x0, dots + rowStart + x1 + 1, colours.begin() + static_cast<std::ptrdiff_t>(rowStart + x0));
    }
    if (band == textRows - 1 && keyRowShown()) {
        // The captions' fields do not follow the columns: the row is drawn whole.
        drawKeyRow(colours);
    } else {
        drawPlaneRow(colours, band + 1, colourWhite, columns.first, columns.last);
    }
}

ChangedBox boxOf(int band, ColumnSpan columns) {
    return {(columns.first - 1) * cellWidth, band * cellHeight, columns.last * cellWidth - 1, (band + 1) * cellHeight - 1};
}

}  // namespace

Image composePage(int page) { return pageImage(page); }

ScreenUpdate updateScreen(ScreenGeneration seen) {
    loadScreenFonts();
    if (composed.colours.empty()) composed.colours.assign(screenDots, colourBlack);
    const std::uint8_t* dots = pageDots(shownPage());
    const ScreenChanges stale = screenChangesSince(composed.generation);
    for (int band = 0; band < textRows; ++band)
        if (!stale.columns[band].empty()) composeBand(band, dots, stale.columns[band]);
    composed.generation = stale.generation;
    // Every caller is told the same: what the record says may have changed since its picture.
    ScreenUpdate update{&composed.colours, {}, 0, stale.generation};
    const ScreenChanges changes = screenChangesSince(seen);
    for (int band = 0; band < textRows; ++band) {
        ColumnSpan span = changes.columns[band];
        // The captions' fields do not follow the columns: the key row is drawn whole.
        if (!span.empty() && band == textRows - 1 && keyRowShown()) span = {1, textColumns};
        if (!span.empty()) update.changed[update.changedCount++] = boxOf(band, span);
    }
    return update;
}

Image composeScreen() { return imageOfColours(*updateScreen(0).colours); }

Image imageOfColours(const ScreenColours& colours) {
    if (colours.size() < static_cast<std::size_t>(screenDots)) return {};
    return imageOfDots(colours.data(), paletteColours(shownPalette()));
}

void forgetComposedScreen() { composed.generation = 0; }

}  // namespace platform
