// The screen in a window of any size: the largest 8:5 area, and the scaling between whole
// factors that keeps every dot the same size.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/screen/fitting.h"

namespace {

using platform::PictureArea;

TEST(PictureArea, TheLargestAreaOfTheScreensShapeCentredWithItsWholeFactor) {
    struct Case {
        const char* name;
        int windowWidth, windowHeight;
        PictureArea expected;
    };
    const Case cases[] = {
        {"the screen's own size", 640, 400, {0, 0, 640, 400, 1}},
        {"a laptop's 1366 x 768, full screen", 1366, 768, {69, 0, 1228, 768, 0}},
        {"twice the size with room below", 1280, 850, {0, 25, 1280, 800, 2}},
        {"twice the size with room beside", 1300, 800, {10, 0, 1280, 800, 2}},
        {"a window resized by hand", 1000, 700, {0, 37, 1000, 625, 0}},
        {"three times", 1920, 1200, {0, 0, 1920, 1200, 3}},
        {"a full HD screen", 1920, 1080, {96, 0, 1728, 1080, 0}},
    };
    for (const Case& c : cases) {
        const PictureArea area = platform::pictureAreaIn(c.windowWidth, c.windowHeight);
        EXPECT_EQ(area.left, c.expected.left) << c.name;
        EXPECT_EQ(area.top, c.expected.top) << c.name;
        EXPECT_EQ(area.width, c.expected.width) << c.name;
        EXPECT_EQ(area.height, c.expected.height) << c.name;
        EXPECT_EQ(area.wholeFactor, c.expected.wholeFactor) << c.name;
    }
}

TEST(AxisCoverage, EachPixelCoversOneDotOrTheEdgeOfTwo) {
    // One and a half pixels a dot: pixel 1 is half dot 0, half dot 1.
    const platform::AxisCoverage coverage = platform::axisCoverage(640, 960);
    EXPECT_EQ(coverage.firstDot[0], 0);
    EXPECT_EQ(coverage.nextShare[0], 0);
    EXPECT_EQ(coverage.firstDot[1], 0);
    EXPECT_EQ(coverage.nextShare[1], 128);
    EXPECT_EQ(coverage.firstDot[2], 1);
    EXPECT_EQ(coverage.nextShare[2], 0);
    EXPECT_EQ(coverage.firstDot[959], 639);
    EXPECT_EQ(coverage.nextShare[959], 0) << "the last pixel covers nothing past the last dot";
}

struct Drawn {
    platform::AreaCoverage coverage;
    std::vector<std::uint32_t> pixels;
};

void draw(Drawn& drawn, const platform::ScreenColours& colours, int width, int height, platform::PixelBox box) {
    platform::coverArea(drawn.coverage, width, height);
    drawn.pixels.resize(static_cast<std::size_t>(width) * height);
    platform::drawCovered(colours, platform::paletteRgb, drawn.coverage, platform::PixelLayout{},
                          reinterpret_cast<std::uint8_t*>(drawn.pixels.data()), width * 4, box);
}

unsigned red(std::uint32_t pixel) { return pixel >> 16 & 0xFF; }

TEST(DrawCovered, EveryUprightLineOfOneDotShowsAsTheSameAmountOfLight) {
    // A white line of one dot at every tenth column, at the factor of a 1366 x 768 screen.
    platform::ScreenColours colours(640 * 400, 0);
    for (int y = 0; y < 400; ++y)
        for (int x = 5; x < 640; x += 10) colours[y * 640 + x] = 7;
    Drawn drawn;
    draw(drawn, colours, 1228, 768, {0, 0, 1227, 767});
    const double pixelsADot = 1228.0 / 640;
    const unsigned white = platform::paletteRgb[7][0];
    for (int line = 0; line < 64; ++line) {
        // The pixels about the line's dot (the neighbours are black).
        unsigned light = 0;
        const int from = static_cast<int>((line * 10 + 5) * pixelsADot) - 2;
        for (int x = from; x < from + 6; ++x) light += red(drawn.pixels[300 * 1228 + x]);
        EXPECT_NEAR(light, white * pixelsADot, 3) << "the line at dot column " << line * 10 + 5;
    }
    // A pixel wholly inside a dot has the dot's colour, untouched.
    EXPECT_EQ(drawn.pixels[0], 0u);
    EXPECT_EQ(red(drawn.pixels[300 * 1228 + static_cast<int>(5.5 * pixelsADot)]), white);
}

TEST(DrawCovered, RedrawingThePixelsOfAChangedBoxGivesTheWholeRedrawsPicture) {
    platform::ScreenColours colours(640 * 400, 1);
    Drawn partly;
    draw(partly, colours, 1000, 625, {0, 0, 999, 624});
    // A box of dots changes, from a column and row whose edges fall inside pixels.
    const platform::ChangedBox box{101, 57, 203, 88};
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) colours[y * 640 + x] = static_cast<std::uint8_t>((x + y) % 8);
    draw(partly, colours, 1000, 625, platform::pixelsShowing(partly.coverage, box));
    Drawn wholly;
    draw(wholly, colours, 1000, 625, {0, 0, 999, 624});
    EXPECT_EQ(partly.pixels, wholly.pixels);
}

}  // namespace
