// The screen in a window of any size: the largest area of its 8:5 shape that fits, and the screen
// scaled into it.
//
// At a whole factor each dot is a square of pixels. Between whole factors each window pixel is
// the mean of the screen dots it covers, weighted by how much of the pixel each covers: every
// dot then keeps the same size on the window, and only a pixel that straddles the edge of two
// dots blends them. (Taking the nearest dot instead makes some dots a pixel narrower than the
// others, so that lines of one dot and the strokes of the glyphs change their width across the
// screen; smoothing over more dots blurs every edge.)
#pragma once

#include <cstdint>
#include <vector>

#include "palette.h"
#include "render.h"

namespace platform {

// Where the screen stands in a window, in window pixels: centred, `width` x `height`;
// `wholeFactor` is the factor when both sides are that whole multiple of 640 x 400, else 0.
struct PictureArea {
    int left = 0, top = 0, width = 0, height = 0;
    int wholeFactor = 0;
};

PictureArea pictureAreaIn(int windowWidth, int windowHeight);

// How the pixels along one side of the area cover the dots along it (as many pixels as dots or
// more): pixel p covers dot firstDot[p] and, for nextShare[p] 256ths of its width, the dot after.
struct AxisCoverage {
    std::vector<int> firstDot;
    std::vector<std::uint16_t> nextShare;
};

AxisCoverage axisCoverage(int dots, int pixels);

// Both sides, for one size of the area.
struct AreaCoverage {
    int width = 0, height = 0;
    AxisCoverage across, down;
};

// Remade only when the size has changed.
void coverArea(AreaCoverage& coverage, int width, int height);

// A box of pixels of the area, both corners included.
struct PixelBox {
    int x0, y0, x1, y1;
};

// The pixels of the area that show any dot of a box of dots.
PixelBox pixelsShowing(const AreaCoverage& coverage, const ChangedBox& dots);

// Where the bits of red, green and blue stand in a 32-bit pixel of eight bits each.
struct PixelLayout {
    int redShift = 16, greenShift = 8, blueShift = 0;
};

// Draws the pixels of `box` in the colours of `palette` into 32-bit pixels, the area's top left
// pixel at `area`, `pitch` bytes a line.
void drawCovered(const ScreenColours& colours, const PaletteRgb& palette, const AreaCoverage& coverage,
                 PixelLayout layout, std::uint8_t* area, int pitch, PixelBox box);

}  // namespace platform
