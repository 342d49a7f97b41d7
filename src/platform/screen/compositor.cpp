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

#include "../common/backend.h"
#include "../graphics.h"
#include "../text.h"
#include "drawing.h"
#include "fonts.h"
#include "palette.h"
#include "render.h"

namespace platform {

const std::uint8_t paletteRgb[8][3] = {
    {0, 0, 0}, {0, 0, 255}, {255, 0, 0}, {255, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 255, 0}, {255, 255, 255},
};

[[gnu::hot]] void notifyScreenChanged() {
    if (backendInstalled()) backend().screenChanged();
}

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
[[gnu::hot]] void drawEightDots(std::uint8_t* to, unsigned bits, std::uint64_t colourBytes) {
    std::uint64_t dots;
    std::memcpy(&dots, to, sizeof dots);
    dots = (dots & ~litDots[bits]) | (colourBytes & litDots[bits]);
    std::memcpy(to, &dots, sizeof dots);
}

// Draws the lit dots of the glyph's first `width` columns (8 or 16) in `colour`, eight at a time.
[[gnu::hot]] void drawGlyph(ScreenColours& dots, int left, int top, const Glyph& glyph, int width,
                            std::uint8_t colour) {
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
[[gnu::hot]] void drawPlaneRow(ScreenColours& image, int row, std::uint8_t colour, int firstColumn = 1,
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

// The screen as composed last, with what it was made from. The window composes it many times a
// second while little changes: a band (the height of a text row) is made anew only when its dots,
// its text cells or (for the bottom band) the function-key row differ from last time.
struct Composed {
    bool valid = false;
    int page = 0;
    ScreenColours colours;
    std::vector<std::uint8_t> dots;
    std::array<std::array<TextCell, textColumns>, textRows> cells{};
    bool keyRow = false;
    std::array<std::string, 10> captions;
};

Composed composed;

constexpr std::size_t bandDots = static_cast<std::size_t>(screenWidth) * cellHeight;

bool sameCell(const TextCell& a, const TextCell& b) { return a.half == b.half && a.code == b.code; }

// Takes in the band's current inputs and returns the columns where any of them differs from what
// the band was made from. `dotsTouched`: the graphics may have changed in this band; `textChanged`:
// the columns of its text row that may have changed.
[[gnu::hot]] ColumnSpan staleColumns(int band, const std::uint8_t* dots, bool dotsTouched, ColumnSpan textChanged) {
    ColumnSpan stale;
    if (!composed.valid) stale.add(1, textColumns);
    std::uint8_t* keptDots = composed.dots.data() + band * bandDots;
    const std::uint8_t* bandStart = dots + band * bandDots;
    if (dotsTouched && !std::equal(bandStart, bandStart + bandDots, keptDots)) {
        std::copy(bandStart, bandStart + bandDots, keptDots);
        stale.add(1, textColumns);
    }
    if (textChanged.first > textChanged.last) return stale;
    const TextCell* row = shownTextRow(band + 1);
    for (int col = std::max(textChanged.first, 1); col <= std::min(textChanged.last, textColumns); ++col) {
        const TextCell& cell = row[col - 1];
        TextCell& kept = composed.cells[band][col - 1];
        if (!sameCell(cell, kept)) {
            kept = cell;
            stale.add(col, col);
        }
    }
    if (band == textRows - 1) {
        bool keyRowChanged = keyRowShown() != composed.keyRow;
        composed.keyRow = keyRowShown();
        for (int key = 1; key <= 10; ++key) {
            std::string caption = keyCaption(key);
            if (caption != composed.captions[key - 1]) {
                composed.captions[key - 1] = std::move(caption);
                keyRowChanged = true;
            }
        }
        if (keyRowChanged) stale.add(1, textColumns);
    }
    return stale;
}

// Draws the columns of one band anew: the dots of the page, then the text or the function-key row
// over them. Every cell is drawn on its own (a half of a double-byte character too), so the other
// columns stay as they are.
[[gnu::hot]] ChangedBox composeBand(int band, const std::uint8_t* dots, ColumnSpan columns) {
    ScreenColours& colours = composed.colours;
    const int x0 = (columns.first - 1) * cellWidth, x1 = columns.last * cellWidth - 1;
    // The pages hold colour numbers already (every drawing takes its colour modulo 8).
    for (int y = band * cellHeight; y < (band + 1) * cellHeight; ++y) {
        const std::size_t rowStart = static_cast<std::size_t>(y) * screenWidth;
        std::copy(dots + rowStart + x0, dots + rowStart + x1 + 1, colours.begin() + static_cast<std::ptrdiff_t>(rowStart + x0));
    }
    if (band == textRows - 1 && composed.keyRow) {
        // The captions' fields do not follow the columns: the row is drawn whole.
        drawKeyRow(colours);
    } else {
        drawPlaneRow(colours, band + 1, colourWhite, columns.first, columns.last);
    }
    return {x0, band * cellHeight, x1, (band + 1) * cellHeight - 1};
}

}  // namespace

Image composePage(int page) { return pageImage(page); }

[[gnu::hot]] ScreenUpdate updateScreen() {
    loadScreenFonts();
    if (!composed.valid) {
        composed.colours.assign(screenDots, colourBlack);
        composed.dots.assign(screenDots, 0);
    }
    ScreenUpdate update{&composed.colours, {}, 0};
    const int page = shownPage();
    const std::uint8_t* dots = pageDots(page);
    std::uint32_t touched = takeTouchedBands(page);
    const std::array<ColumnSpan, textRows> textColumnsChanged = takeChangedTextColumns();
    if (!composed.valid || page != composed.page) touched = ~0u;
    composed.page = page;
    for (int band = 0; band < textRows; ++band) {
        // Every row's text is looked at whole when nothing has been composed yet.
        const ColumnSpan text = composed.valid ? textColumnsChanged[band] : ColumnSpan{1, textColumns};
        ColumnSpan stale = staleColumns(band, dots, touched >> band & 1, text);
        if (stale.first <= stale.last) update.changed[update.changedCount++] = composeBand(band, dots, stale);
    }
    composed.valid = true;
    return update;
}

Image composeScreen() { return imageOfColours(*updateScreen().colours); }

Image imageOfColours(const ScreenColours& colours) {
    if (colours.size() < static_cast<std::size_t>(screenDots)) return {};
    return imageOfDots(colours.data(), paletteColours(shownPalette()));
}

void forgetComposedScreen() { composed.valid = false; }

}  // namespace platform
