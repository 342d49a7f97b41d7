// The screen scaled into the largest 8:5 area of a window.
#include "fitting.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr int screenWidth = 640;
constexpr int screenHeight = 400;

}  // namespace

PictureArea pictureAreaIn(int windowWidth, int windowHeight) {
    PictureArea area;
    if (windowWidth <= 0 || windowHeight <= 0) return area;
    // The side that runs out first sets the size; the other is the shape's share of it, rounded
    // down so that the area always fits.
    if (static_cast<long>(windowWidth) * screenHeight >= static_cast<long>(windowHeight) * screenWidth) {
        area.height = windowHeight;
        area.width = static_cast<int>(static_cast<long>(windowHeight) * screenWidth / screenHeight);
    } else {
        area.width = windowWidth;
        area.height = static_cast<int>(static_cast<long>(windowWidth) * screenHeight / screenWidth);
    }
    area.left = (windowWidth - area.width) / 2;
    area.top = (windowHeight - area.height) / 2;
    if (area.width % screenWidth == 0 && area.height == area.width / screenWidth * screenHeight)
        area.wholeFactor = area.width / screenWidth;
    return area;
}

AxisCoverage axisCoverage(int dots, int pixels) {
    AxisCoverage coverage;
    coverage.firstDot.resize(pixels);
    coverage.nextShare.resize(pixels);
    // In units of 1/pixels of a dot, pixel p runs from p * dots to (p + 1) * dots, and a dot is
    // `pixels` units long; as long as a pixel is no longer than a dot it covers two dots at most.
    for (int p = 0; p < pixels; ++p) {
        const long start = static_cast<long>(p) * dots, end = start + dots;
        const int first = static_cast<int>(start / pixels);
        const long nextStarts = static_cast<long>(first + 1) * pixels;
        coverage.firstDot[p] = first;
        coverage.nextShare[p] =
            end > nextStarts && first + 1 < dots ? static_cast<std::uint16_t>(((end - nextStarts) * 256 + dots / 2) / dots) : 0;
    }
    return coverage;
}

void coverArea(AreaCoverage& coverage, int width, int height) {
    if (coverage.width == width && coverage.height == height) return;
    coverage.width = width;
    coverage.height = height;
    coverage.across = axisCoverage(screenWidth, width);
    coverage.down = axisCoverage(screenHeight, height);
}

namespace {

// The first pixel whose dots reach `dot`, and the last one that shows it, along one side.
int firstPixelShowing(const AxisCoverage& axis, int dot) {
    auto found = std::lower_bound(axis.firstDot.begin(), axis.firstDot.end(), dot);
    int pixel = static_cast<int>(found - axis.firstDot.begin());
    // The pixel before may cover the dot as its second.
    if (pixel > 0 && axis.nextShare[pixel - 1] > 0) --pixel;
    return pixel;
}

int lastPixelShowing(const AxisCoverage& axis, int dot) {
    auto found = std::upper_bound(axis.firstDot.begin(), axis.firstDot.end(), dot);
    return static_cast<int>(found - axis.firstDot.begin()) - 1;
}

}  // namespace

PixelBox pixelsShowing(const AreaCoverage& coverage, const ChangedBox& dots) {
    return {firstPixelShowing(coverage.across, dots.x0), firstPixelShowing(coverage.down, dots.y0),
            lastPixelShowing(coverage.across, dots.x1), lastPixelShowing(coverage.down, dots.y1)};
}

void drawCovered(const ScreenColours& colours, const PaletteRgb& palette, const AreaCoverage& coverage,
                 PixelLayout layout, std::uint8_t* area, int pitch, PixelBox box) {
    std::uint32_t pixelOf[8];
    for (int colour = 0; colour < 8; ++colour)
        pixelOf[colour] = static_cast<std::uint32_t>(palette[colour][0]) << layout.redShift |
                          static_cast<std::uint32_t>(palette[colour][1]) << layout.greenShift |
                          static_cast<std::uint32_t>(palette[colour][2]) << layout.blueShift;
    const AxisCoverage& across = coverage.across;
    const AxisCoverage& down = coverage.down;
    for (int y = box.y0; y <= box.y1; ++y) {
        const int dotRow = down.firstDot[y];
        const unsigned shareDown = down.nextShare[y];
        const std::uint8_t* upper = colours.data() + static_cast<std::size_t>(dotRow) * screenWidth;
        const std::uint8_t* lower = shareDown ? upper + screenWidth : upper;
        auto* out = reinterpret_cast<std::uint32_t*>(area + static_cast<std::size_t>(y) * pitch) + box.x0;
        for (int x = box.x0; x <= box.x1; ++x, ++out) {
            const int dot = across.firstDot[x];
            const unsigned shareAcross = across.nextShare[x];
            const int next = shareAcross ? dot + 1 : dot;
            const std::uint8_t c00 = upper[dot] & 7, c01 = upper[next] & 7, c10 = lower[dot] & 7, c11 = lower[next] & 7;
            if (c00 == c01 && c00 == c10 && c00 == c11) {
                *out = pixelOf[c00];
                continue;
            }
            // The four dots' shares of the pixel, out of 65536.
            const unsigned w00 = (256 - shareAcross) * (256 - shareDown), w01 = shareAcross * (256 - shareDown),
                           w10 = (256 - shareAcross) * shareDown, w11 = shareAcross * shareDown;
            std::uint32_t pixel = 0;
            for (int channel = 0; channel < 3; ++channel) {
                const unsigned sum = w00 * palette[c00][channel] + w01 * palette[c01][channel] +
                                     w10 * palette[c10][channel] + w11 * palette[c11][channel];
                const int shift = channel == 0 ? layout.redShift : channel == 1 ? layout.greenShift : layout.blueShift;
                pixel |= static_cast<std::uint32_t>((sum + 32768) >> 16) << shift;
            }
            *out = pixel;
        }
    }
}

}  // namespace platform
