// The screen as a person sees it: glyphs of the Shinonome fonts at their cells over the shown
// page, transparent blanks, the function-key row, and the PNG file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/common/keyqueue.h"
#include "platform/screen/render.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/text.h"

namespace {

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::clearKeyQueue();
        platform::disableAllEvents();
        platform::graphicsReset();
        platform::textClear();
        platform::showKeyRow(platform::KeyRow::Hidden);
        for (int key = 1; key <= 10; ++key) platform::setKeyCaption(key, "");
    }
    void TearDown() override {
        platform::textClear();
        platform::showKeyRow(platform::KeyRow::Hidden);
    }
};

int colourAt(const platform::Image& image, int x, int y) {
    const std::uint8_t* rgb = &image.rgb[(y * image.width + x) * 3];
    for (int colour = 0; colour < 8; ++colour)
        if (rgb[0] == platform::paletteRgb[colour][0] && rgb[1] == platform::paletteRgb[colour][1] &&
            rgb[2] == platform::paletteRgb[colour][2])
            return colour;
    return -1;
}

// The cell's dots as rows of '#' (colour `ink`) and '.' (anything else).
std::vector<std::string> cellPicture(const platform::Image& image, int row, int column, int width, int ink) {
    std::vector<std::string> picture;
    for (int y = 0; y < 16; ++y) {
        std::string line;
        for (int x = 0; x < width; ++x)
            line += colourAt(image, (column - 1) * 8 + x, (row - 1) * 16 + y) == ink ? '#' : '.';
        picture.push_back(line);
    }
    return picture;
}

const std::vector<std::string> letterA = {
    "........", "...#....", "...#....", "..#.#...", "..#.#...", "..#.#...", ".#...#..", ".#...#..",
    ".#...#..", ".#####..", "#.....#.", "#.....#.", "#.....#.", "#.....#.", "........", "........",
};

const std::vector<std::string> kanjiRank = {
    ".....#....#.....", ".....#....#.....", ".....#....#.....", "....#.....#.....",
    "....#.#########.", "...##........#..", "...##........#..", "..#.#..#.....#..",
    ".#..#...#...#...", "....#...#...#...", "....#...#...#...", "....#...#..#....",
    "....#...#..#....", "....#.....#.....", "....############", "....#...........",
};

TEST_F(RenderTest, GlyphsStandAtTheirCellsInWhite) {
    platform::textWrite(1, 1, "A");
    platform::textWrite(2, 3, platform::sjis("位"));
    platform::textWrite(25, 80, "A");
    platform::Image image = platform::composeScreen();
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    EXPECT_EQ(cellPicture(image, 1, 1, 8, 7), letterA);
    EXPECT_EQ(cellPicture(image, 2, 3, 16, 7), kanjiRank);
    EXPECT_EQ(cellPicture(image, 25, 80, 8, 7), letterA);  // the hidden key row leaves row 25 to the text
}

// Writing over one half of a double-byte character leaves its other half on the screen.
TEST_F(RenderTest, AHalfOverwrittenDoubleByteCharacterKeepsItsOtherHalf) {
    platform::textWrite(2, 3, platform::sjis("位位"));
    platform::textWrite(2, 4, "A");  // over the right half of the first and
    platform::textWrite(2, 6, "A");  // the right half of the second
    platform::Image image = platform::composeScreen();
    std::vector<std::string> leftHalf;
    for (const std::string& line : kanjiRank) leftHalf.push_back(line.substr(0, 8));
    EXPECT_EQ(cellPicture(image, 2, 3, 8, 7), leftHalf);
    EXPECT_EQ(cellPicture(image, 2, 4, 8, 7), letterA);
    EXPECT_EQ(cellPicture(image, 2, 5, 8, 7), leftHalf);

    platform::textWrite(3, 1, platform::sjis("位位"));
    platform::textWrite(3, 2, platform::sjis("位"));  // a whole character across the two
    image = platform::composeScreen();
    std::vector<std::string> rightHalf;
    for (const std::string& line : kanjiRank) rightHalf.push_back(line.substr(8));
    EXPECT_EQ(cellPicture(image, 3, 1, 8, 7), leftHalf);
    EXPECT_EQ(cellPicture(image, 3, 2, 16, 7), kanjiRank);
    EXPECT_EQ(cellPicture(image, 3, 4, 8, 7), rightHalf);
}

TEST_F(RenderTest, BlankCellsAndTheSpacesOfAGlyphShowTheGraphics) {
    platform::fillBox(0, 0, 639, 399, 1);
    platform::textWrite(1, 1, "A ");
    platform::Image image = platform::composeScreen();
    EXPECT_EQ(colourAt(image, 0, 0), 1);    // inside A, not ink
    EXPECT_EQ(colourAt(image, 3, 1), 7);    // the apex of A
    EXPECT_EQ(colourAt(image, 12, 8), 1);   // the blank cell
    EXPECT_EQ(colourAt(image, 300, 200), 1);
}

TEST_F(RenderTest, TheShownPageIsComposedNotTheDrawingPage) {
    platform::setDrawPage(1);
    platform::pset(10, 10, 2);
    platform::Image shown = platform::composeScreen();
    EXPECT_EQ(colourAt(shown, 10, 10), 0);
    platform::setShowPage(1);
    EXPECT_EQ(colourAt(platform::composeScreen(), 10, 10), 2);
    EXPECT_EQ(colourAt(platform::composePage(1), 10, 10), 2);
    EXPECT_EQ(colourAt(platform::composePage(0), 10, 10), 0);
}

TEST_F(RenderTest, KeyRowShowsCaptionsInReverseVideoInPlaceOfRow25) {
    platform::setKeyCaption(1, "A");
    platform::textWrite(25, 1, std::string(80, 'A'));
    platform::showKeyRow(platform::KeyRow::Shown);
    platform::Image image = platform::composeScreen();
    // f1's field starts at column 4: a white field with the glyph in black, top and bottom dot
    // rows left to the graphics.
    std::vector<std::string> field = cellPicture(image, 25, 4, 8, 0);
    for (int y = 1; y < 15; ++y) EXPECT_EQ(field[y], letterA[y]) << "row " << y;
    EXPECT_EQ(colourAt(image, 24 + 20, 384 + 8), 7);  // inside the field, past the caption
    EXPECT_EQ(colourAt(image, 24, 384), 0);           // the top dot row stays graphics
    EXPECT_EQ(colourAt(image, 4, 390), 0);            // column 1 of the text row is not shown
    // f6's field lies right of the middle of the row.
    EXPECT_EQ(colourAt(image, 43 * 8 + 4, 392), 7);
    EXPECT_EQ(colourAt(image, 38 * 8 + 4, 392), 0);
}

// The window composes only what changed since its last frame. After each of these changes the
// picture must be the one a fresh composition makes, and every dot that differs from the picture
// before must lie in one of the boxes reported as changed.
TEST_F(RenderTest, AnUpdateShowsWhatAFreshCompositionShowsAndReportsEveryChangedDot) {
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"text", [] { platform::textWrite(2, 10, platform::sjis("位置 ABC")); }},
        {"text overwritten by blanks", [] { platform::textWrite(2, 10, "   "); }},
        {"half of a double-byte character", [] { platform::textWrite(2, 14, "x"); }},
        {"the same text again", [] { platform::textWrite(2, 14, "x"); }},
        {"a line across bands", [] { platform::line(0, 5, 639, 90, 7); }},
        {"a box drawn again in its colour", [] { platform::box(10, 142, 380, 161, 7); platform::box(10, 142, 380, 161, 7); }},
        {"a fill", [] { platform::fillBox(100, 100, 300, 250, 1); }},
        {"a circle reaching off the screen", [] { platform::circle(320, 390, 50, 2); }},
        {"drawing on the hidden page", [] { platform::setDrawPage(1); platform::line(0, 300, 639, 300, 5); }},
        {"the hidden page shown", [] { platform::setShowPage(1); }},
        {"the first page copied onto the shown one", [] { platform::copyPage(0, 1); }},
        {"back to the first page", [] { platform::setDrawPage(0); platform::setShowPage(0); }},
        {"the view cleared", [] { platform::setView(50, 50, 200, 200, 3); platform::clearView(); platform::setViewWholeScreen(); }},
        {"a paint", [] { platform::box(400, 300, 450, 350, 7); platform::paint(420, 320, 6, 7); }},
        {"the key row shown", [] { platform::setKeyCaption(1, "ABC"); platform::showKeyRow(platform::KeyRow::Shown); }},
        {"a caption changed", [] { platform::setKeyCaption(3, platform::sjis("終了")); }},
        {"text under the key row", [] { platform::textWrite(25, 1, "hidden"); }},
        {"the key row hidden", [] { platform::showKeyRow(platform::KeyRow::Hidden); }},
        {"the text cleared", [] { platform::textClear(); }},
        {"the graphics reset", [] { platform::graphicsReset(); }},
    };
    const platform::ScreenUpdate first = platform::updateScreen(0);
    platform::Image before = platform::imageOfColours(*first.colours);
    platform::ScreenGeneration seen = first.generation;
    for (const Step& step : steps) {
        step.change();
        platform::ScreenUpdate update = platform::updateScreen(seen);
        seen = update.generation;
        platform::Image after = platform::imageOfColours(*update.colours);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x) {
                if (colourAt(after, x, y) == colourAt(before, x, y)) continue;
                bool reported = false;
                for (int i = 0; i < update.changedCount; ++i) {
                    const platform::ChangedBox& box = update.changed[i];
                    reported = reported || (x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1);
                }
                ASSERT_TRUE(reported) << step.what << ": dot " << x << "," << y << " changed unreported";
            }
        platform::forgetComposedScreen();
        EXPECT_EQ(after.rgb, platform::imageOfColours(*platform::updateScreen(seen).colours).rgb) << step.what;
        before = after;
    }
}

// Every caller is told the same: what the record says may have changed since its own picture. A
// figure drawn again where it was (the targets at every fix) is told as a change, though its dots
// came out as they were.
TEST_F(RenderTest, EveryCallerIsToldWhatMayHaveChangedSinceItsPicture) {
    platform::line(100, 120, 300, 130, 7);
    const platform::ScreenGeneration older = platform::updateScreen(0).generation;
    const platform::ScreenGeneration window = platform::updateScreen(older).generation;
    platform::line(100, 120, 300, 130, 0);
    platform::line(100, 120, 300, 130, 7);
    platform::textWrite(3, 70, "AB");
    const platform::ScreenUpdate update = platform::updateScreen(window);
    ASSERT_EQ(update.changedCount, 3) << "the text and the line's two bands";
    EXPECT_EQ(update.changed[0].x0, 69 * 8);
    EXPECT_EQ(update.changed[0].x1, 71 * 8 - 1);
    EXPECT_EQ(platform::updateScreen(older).changedCount, 3) << "the same for a caller that asks again";
    EXPECT_EQ(platform::updateScreen(update.generation).changedCount, 0) << "nothing since the latest picture";
}

TEST_F(RenderTest, SeparatorCharactersAreDrawnAsRules) {
    platform::textWrite(4, 64, std::string("\x86\xA2\x86\xA2", 4));
    platform::Image image = platform::composeScreen();
    int lit = 0;
    for (int x = 63 * 8; x < 67 * 8; ++x) lit += colourAt(image, x, 3 * 16 + 7) == 7;
    EXPECT_EQ(lit, 32);
}

TEST_F(RenderTest, AMissingFontNamesItsFileAndTheDebianPackageAndKeepsTheFontsLoaded) {
    platform::loadScreenFonts();
    try {
        platform::loadScreenFontsFrom("/nonexistent-font-directory");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        std::string message = error.what();
        EXPECT_NE(message.find("/nonexistent-font-directory/shnm8x16r.pcf.gz"), std::string::npos) << message;
        EXPECT_NE(message.find("install the Debian package xfonts-shinonome"), std::string::npos) << message;
    }
    platform::textWrite(1, 1, "A");
    EXPECT_EQ(cellPicture(platform::composeScreen(), 1, 1, 8, 7), letterA);
}

TEST_F(RenderTest, PngFileIsWrittenAndAnUnwritablePathFails) {
    platform::pset(0, 0, 7);
    char directory[] = "/tmp/render_testXXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    std::string path = std::string(directory) + "/screen.png";
    platform::writePng(path, platform::composeScreen());
    std::ifstream file(path, std::ios::binary);
    std::string signature(8, '\0');
    file.read(signature.data(), 8);
    EXPECT_EQ(signature, std::string("\x89PNG\r\n\x1a\n", 8));
    std::remove(path.c_str());
    rmdir(directory);
    EXPECT_THROW(platform::writePng(std::string(directory) + "/missing/screen.png", platform::composePage(0)),
                 std::runtime_error);
}

}  // namespace
