// The screen as an image: the shown page in the eight colours, the text plane in the screen fonts
// over it, and the function-key row; composed anew only where it changed.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "../common/backend.h"
#include "../graphics.h"
#include "../text.h"
#include "drawing.h"
#include "fonts.h"
#include "render.h"
#include "shiftjis.h"

namespace platform {

const std::uint8_t paletteRgb[8][3] = {
    {0, 0, 0}, {0, 0, 255}, {255, 0, 0}, {255, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 255, 0}, {255, 255, 255},
};

void notifyScreenChanged() {
    if (backendInstalled()) backend().screenChanged();
}

namespace {

void setDot(Image& image, int x, int y, const std::uint8_t* rgb) {
    if (x < 0 || x >= image.width || y < 0 || y >= image.height) return;
    std::uint8_t* dot = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
    dot[0] = rgb[0], dot[1] = rgb[1], dot[2] = rgb[2];
}

void drawGlyph(Image& image, int left, int top, const Glyph& glyph, int width, const std::uint8_t* rgb) {
    for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < width; ++x)
            if (glyph[y] & (0x8000u >> x)) setDot(image, left + x, top + y, rgb);
}

// Draws a row of Shift-JIS bytes from column `firstColumn` (1-based), at most `columns` cells.
void drawText(Image& image, int textRowIndex, int firstColumn, const std::string& bytes, int columns,
              const std::uint8_t* rgb) {
    int top = (textRowIndex - 1) * cellHeight;
    int limit = std::min<int>(columns, static_cast<int>(bytes.size()));
    for (int i = 0; i < limit;) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        int left = (firstColumn - 1 + i) * cellWidth;
        if (isShiftJisLeadByte(byte) && i + 1 < limit && isShiftJisTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            drawGlyph(image, left, top, doubleByteGlyph(byte, static_cast<unsigned char>(bytes[i + 1])), 16, rgb);
            i += 2;
            continue;
        }
        if (byte > 0x20) {
            const auto& glyph = halfWidthGlyph(byte);
            if (glyph) drawGlyph(image, left, top, *glyph, cellWidth, rgb);
        }
        ++i;
    }
}

// Draws a row of the text plane (or some of its columns) cell by cell, each half of a double-byte
// character in its own cell.
void drawPlaneRow(Image& image, int row, const std::uint8_t* rgb, int firstColumn = 1, int lastColumn = textColumns) {
    const int top = (row - 1) * cellHeight;
    for (int col = firstColumn; col <= lastColumn; ++col) {
        const TextCell cell = textCell(row, col);
        const int left = (col - 1) * cellWidth;
        if (cell.half == TextCell::Half::Whole) {
            if (cell.code > 0x20) {
                const auto& glyph = halfWidthGlyph(cell.code);
                if (glyph) drawGlyph(image, left, top, *glyph, cellWidth, rgb);
            }
            continue;
        }
        Glyph glyph = doubleByteGlyph(static_cast<unsigned char>(cell.code >> 8), static_cast<unsigned char>(cell.code));
        if (cell.half == TextCell::Half::Right)
            for (auto& line : glyph) line = static_cast<std::uint16_t>(line << cellWidth);
        drawGlyph(image, left, top, glyph, cellWidth, rgb);
    }
}

// The function-key row, in the style of the machine's own: five captions on the left and five on
// the right with a wider gap between them, each in a six-cell field shown in reverse video.
constexpr int captionCells = 6;

int captionColumn(int key) { return key <= 5 ? 4 + (key - 1) * 7 : 44 + (key - 6) * 7; }

void drawKeyRow(Image& image) {
    const int top = (textRows - 1) * cellHeight;
    for (int key = 1; key <= 10; ++key) {
        int column = captionColumn(key);
        int left = (column - 1) * cellWidth;
        // The field leaves the top and bottom dot rows of the cell free, so that a frame drawn
        // around the row in the graphics stays visible.
        for (int y = top + 1; y < top + cellHeight - 1; ++y)
            for (int x = left; x < left + captionCells * cellWidth; ++x) setDot(image, x, y, paletteRgb[colourWhite]);
        std::string caption = keyCaption(key).substr(0, captionCells);
        drawText(image, textRows, column, caption, captionCells, paletteRgb[colourBlack]);
    }
}

Image pageImage(int page) {
    const std::uint8_t* dots = pageDots(page);
    const std::size_t count = static_cast<std::size_t>(screenWidth) * screenHeight;
    Image image;
    image.width = screenWidth;
    image.height = screenHeight;
    image.rgb.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* rgb = paletteRgb[dots[i] & 7];
        image.rgb[i * 3] = rgb[0], image.rgb[i * 3 + 1] = rgb[1], image.rgb[i * 3 + 2] = rgb[2];
    }
    return image;
}

// The screen as composed last, with what it was made from. The window composes it many times a
// second while little changes: a band (the height of a text row) is made anew only when its dots,
// its text cells or (for the bottom band) the function-key row differ from last time.
struct Composed {
    bool valid = false;
    int page = 0;
    Image image;
    std::vector<std::uint8_t> dots;
    std::array<std::array<TextCell, textColumns>, textRows> cells{};
    bool keyRow = false;
    std::array<std::string, 10> captions;
};

Composed composed;

constexpr std::size_t bandDots = static_cast<std::size_t>(screenWidth) * cellHeight;

bool sameCell(const TextCell& a, const TextCell& b) { return a.half == b.half && a.code == b.code; }

// The text columns (1-based, inclusive) of a band that must be drawn anew; none when first > last.
struct Columns {
    int first = textColumns + 1, last = 0;
    void add(int from, int to) {
        first = std::min(first, from);
        last = std::max(last, to);
    }
};

// Takes in the band's current inputs and returns the columns where any of them differs from what
// the band was made from. `dotsTouched`, `textChanged`: the graphics or the text may have changed
// in this band.
Columns staleColumns(int band, const std::uint8_t* dots, bool dotsTouched, bool textChanged) {
    Columns stale;
    if (!composed.valid) stale.add(1, textColumns);
    std::uint8_t* keptDots = composed.dots.data() + band * bandDots;
    const std::uint8_t* bandStart = dots + band * bandDots;
    if (dotsTouched && !std::equal(bandStart, bandStart + bandDots, keptDots)) {
        std::copy(bandStart, bandStart + bandDots, keptDots);
        stale.add(1, textColumns);
    }
    if (!textChanged) return stale;
    for (int col = 1; col <= textColumns; ++col) {
        TextCell cell = textCell(band + 1, col);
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
ChangedBox composeBand(int band, const std::uint8_t* dots, Columns columns) {
    Image& image = composed.image;
    const int x0 = (columns.first - 1) * cellWidth, x1 = columns.last * cellWidth - 1;
    for (int y = band * cellHeight; y < (band + 1) * cellHeight; ++y) {
        const std::uint8_t* from = dots + static_cast<std::size_t>(y) * screenWidth;
        std::uint8_t* to = image.rgb.data() + static_cast<std::size_t>(y) * screenWidth * 3;
        for (int x = x0; x <= x1; ++x) {
            const std::uint8_t* colour = paletteRgb[from[x] & 7];
            to[x * 3] = colour[0], to[x * 3 + 1] = colour[1], to[x * 3 + 2] = colour[2];
        }
    }
    if (band == textRows - 1 && composed.keyRow) {
        // The captions' fields do not follow the columns: the row is drawn whole.
        drawKeyRow(image);
    } else {
        drawPlaneRow(image, band + 1, paletteRgb[colourWhite], columns.first, columns.last);
    }
    return {x0, band * cellHeight, x1, (band + 1) * cellHeight - 1};
}

}  // namespace

Image composePage(int page) { return pageImage(page); }

ScreenUpdate updateScreen() {
    loadScreenFonts();
    if (!composed.valid) {
        composed.image.width = screenWidth;
        composed.image.height = screenHeight;
        composed.image.rgb.assign(static_cast<std::size_t>(screenWidth) * screenHeight * 3, 0);
        composed.dots.assign(static_cast<std::size_t>(screenWidth) * screenHeight, 0);
    }
    ScreenUpdate update{&composed.image, {}, 0};
    const int page = shownPage();
    const std::uint8_t* dots = pageDots(page);
    std::uint32_t touched = takeTouchedBands(page);
    std::uint32_t textRowsChanged = takeChangedTextRows();
    if (!composed.valid) textRowsChanged = ~0u;
    if (!composed.valid || page != composed.page) touched = ~0u;
    composed.page = page;
    for (int band = 0; band < textRows; ++band) {
        Columns stale = staleColumns(band, dots, touched >> band & 1, textRowsChanged >> band & 1);
        if (stale.first <= stale.last) update.changed[update.changedCount++] = composeBand(band, dots, stale);
    }
    composed.valid = true;
    return update;
}

Image composeScreen() { return *updateScreen().image; }

void forgetComposedScreen() { composed.valid = false; }

}  // namespace platform
