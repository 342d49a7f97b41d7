// The own-ship symbol's turtle string, drawn by the platform's turtle: where its bow and stern go.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "../../src/chart/ownship.h"
#include "../../src/platform/graphics.h"

namespace {

class SymbolTest : public ::testing::Test {
protected:
    void SetUp() override { platform::graphicsReset(); }
    void TearDown() override { platform::graphicsReset(); }
};

// Lit at (x, y) or at a dot next to it: how a move of a fractional number of dots is rounded is
// the turtle's affair.
bool litNear(int x, int y) {
    for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        if (platform::pointColour(0, x + dx, y + dy) != 0) return true;
    return false;
}

// The bow is 15 units ahead of the position, the stern 5 units behind, turned clockwise by the
// course; one unit is scale / 4 dots.
TEST_F(SymbolTest, BowPointsAlongTheCourse) {
    struct Case {
        const char* name;
        int scale;
        float course;
        int bowX, bowY;        // lit
        int beyondX, beyondY;  // past the bow, dark
        int sternX, sternY;    // lit
    } cases[] = {
        {"north", 4, 0, 250, 185, 250, 184, 250, 205},
        {"east", 4, 90, 265, 200, 266, 200, 245, 200},
        {"south", 4, 180, 250, 215, 250, 216, 250, 195},
        {"west", 4, 270, 235, 200, 234, 200, 255, 200},
        {"a full turn is north again", 4, 360, 250, 185, 250, 184, 250, 205},
        {"size 25 west: 6.25 dots a unit", 25, 270, 157, 200, 154, 200, 281, 200},
        {"size 50 north: 12.5 dots a unit", 50, 0, 250, 13, 250, 10, 250, 263},
    };
    for (const auto& c : cases) {
        platform::graphicsReset();
        platform::turtle(chart::symbolTurtle(c.scale, c.course, 250, 200), platform::colourWhite);
        EXPECT_TRUE(litNear(c.bowX, c.bowY)) << c.name << ": bow";
        EXPECT_EQ(platform::pointColour(0, c.beyondX, c.beyondY), 0) << c.name << ": past the bow";
        EXPECT_TRUE(litNear(c.sternX, c.sternY)) << c.name << ": stern";
    }
}

TEST_F(SymbolTest, CourseZeroAndFullTurnDrawTheSamePicture) {
    platform::turtle(chart::symbolTurtle(4, 0, 250, 200), platform::colourWhite);
    const std::basic_string<std::uint8_t> zero(platform::pageDots(0), platform::screenWidth * platform::screenHeight);
    platform::graphicsReset();
    platform::turtle(chart::symbolTurtle(4, 360, 250, 200), platform::colourWhite);
    const std::basic_string<std::uint8_t> fullTurn(platform::pageDots(0),
                                                   platform::screenWidth * platform::screenHeight);
    EXPECT_TRUE(zero == fullTurn);
}

}  // namespace
