// The window's palettes: what each must keep (a black ground, readable text, the night's red
// alone), f5 cycling them only when a palette was chosen, and the screenshots showing the palette
// in force while a page alone keeps its colour numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/common/keyqueue.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/screen/palette.h"
#include "platform/screen/render.h"
#include "platform/text.h"

namespace {

using platform::Palette;

// Relative luminance and contrast ratio as the Web Content Accessibility Guidelines define them.
double luminance(const std::uint8_t rgb[3]) {
    auto linear = [](std::uint8_t level) {
        double c = level / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

double contrast(const std::uint8_t a[3], const std::uint8_t b[3]) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colours that text stands in on its ground: white on the black ground and on the blue bars
// and fields of the menus, and the black captions on the white fields of the function-key row.
struct TextOnGround {
    int text, ground;
};
constexpr TextOnGround textPairs[] = {{7, 0}, {7, 1}, {0, 7}};

struct PaletteCase {
    const char* name;
    Palette palette;
    double leastTextContrast;
};
constexpr PaletteCase paletteCases[] = {
    {"day", Palette::Day, 7},
    {"dusk", Palette::Dusk, 4.5},
    {"night", Palette::Night, 3},
};

TEST(Palette, EveryPaletteHasABlackGroundAndReadableText) {
    for (const PaletteCase& c : paletteCases) {
        const platform::PaletteRgb& rgb = platform::paletteColours(c.palette);
        EXPECT_EQ(luminance(rgb[0]), 0) << c.name;
        for (TextOnGround pair : textPairs)
            EXPECT_GE(contrast(rgb[pair.text], rgb[pair.ground]), c.leastTextContrast)
                << c.name << ": colour " << pair.text << " on " << pair.ground;
        // The bars and frames in blue stand apart from the black ground.
        EXPECT_GE(contrast(rgb[1], rgb[0]), 1.15) << c.name;
    }
}

TEST(Palette, DuskDimsTheDayHues) {
    const platform::PaletteRgb& day = platform::paletteColours(Palette::Day);
    const platform::PaletteRgb& dusk = platform::paletteColours(Palette::Dusk);
    for (int colour = 0; colour < 8; ++colour)
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_EQ(dusk[colour][channel] == 0, day[colour][channel] == 0) << "colour " << colour;
            EXPECT_LT(dusk[colour][channel], 200) << "colour " << colour;
        }
}

TEST(Palette, NightIsRedAloneAndKeepsTheOrderOfBrightness) {
    const platform::PaletteRgb& day = platform::paletteColours(Palette::Day);
    const platform::PaletteRgb& night = platform::paletteColours(Palette::Night);
    for (int colour = 0; colour < 8; ++colour) {
        EXPECT_EQ(night[colour][1], 0) << "colour " << colour;
        EXPECT_EQ(night[colour][2], 0) << "colour " << colour;
        // A dim red at most: no colour gives more than two thirds of a full red's light.
        EXPECT_LE(luminance(night[colour]), 0.2126 * 2 / 3) << "colour " << colour;
        for (int other = 0; other < 8; ++other) {
            if (luminance(day[colour]) < luminance(day[other])) {
                EXPECT_LT(night[colour][0], night[other][0]) << "colours " << colour << " and " << other;
            }
        }
    }
}

TEST(Palette, NamesAreTheThreePalettes) {
    EXPECT_EQ(platform::paletteNamed("day"), Palette::Day);
    EXPECT_EQ(platform::paletteNamed("dusk"), Palette::Dusk);
    EXPECT_EQ(platform::paletteNamed("night"), Palette::Night);
    for (const char* name : {"", "Night", "red", "night "}) EXPECT_EQ(platform::paletteNamed(name), std::nullopt) << name;
}

class PaletteKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::clearKeyQueue();
        platform::disableAllEvents();
        platform::graphicsReset();
        platform::textClear();
    }
    void TearDown() override {
        platform::usePalette(std::nullopt);
        platform::clearKeyQueue();
        platform::disableAllEvents();
    }
    static void pressF5() {
        platform::KeyPress press;
        press.isEvent = true;
        press.event = platform::EventKey::F5;
        platform::pushKeyPress(press);
    }
};

TEST_F(PaletteKeyTest, WithAPaletteChosenF5CyclesDayDuskNight) {
    platform::usePalette(Palette::Dusk);
    platform::enableEvent(platform::EventKey::F5, platform::Switch::On);
    EXPECT_EQ(platform::shownPalette(), Palette::Dusk);
    for (Palette next : {Palette::Night, Palette::Day, Palette::Dusk}) {
        pressF5();
        EXPECT_EQ(platform::shownPalette(), next);
        // The press is the host's: the program never sees it, even with the key's event on.
        EXPECT_TRUE(platform::keyQueueEmpty());
    }
}

TEST_F(PaletteKeyTest, WithoutAPaletteChosenF5StaysTheProgramsKey) {
    platform::usePalette(Palette::Night);
    platform::usePalette(std::nullopt);
    EXPECT_EQ(platform::shownPalette(), Palette::Day);
    platform::enableEvent(platform::EventKey::F5, platform::Switch::On);
    pressF5();
    EXPECT_EQ(platform::shownPalette(), Palette::Day);
    EXPECT_THROW(platform::stepBoundary(), platform::KeyEvent);
}

TEST_F(PaletteKeyTest, TheScreenShowsThePaletteAndAPageKeepsTheDayColours) {
    platform::usePalette(Palette::Day);
    platform::fillBox(0, 0, 9, 9, platform::colourBlue);
    platform::Image day = platform::composeScreen();
    const platform::ScreenGeneration seen = platform::screenGeneration();
    pressF5();
    pressF5();
    // Nothing was drawn since: the change of palette alone makes the screen new.
    platform::ScreenUpdate update = platform::updateScreen(seen);
    EXPECT_EQ(update.changedCount, platform::textRows);
    platform::Image night = platform::imageOfColours(*update.colours);
    const platform::PaletteRgb& nightRgb = platform::paletteColours(Palette::Night);
    EXPECT_TRUE(std::equal(nightRgb[1], nightRgb[1] + 3, &night.rgb[0]));
    EXPECT_TRUE(std::equal(nightRgb[0], nightRgb[0] + 3, &night.rgb[(20 * 640 + 20) * 3]));
    EXPECT_EQ(platform::composePage(0).rgb, day.rgb);
}

}  // namespace
