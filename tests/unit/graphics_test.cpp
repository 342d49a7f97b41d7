// The graphics primitives, dot by dot: lines and their patterns, boxes, circles, flood fill,
// clipping to the view and its border, and turtle drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/keyqueue.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

namespace {

using Dot = std::pair<int, int>;
using Dots = std::set<Dot>;

// Draws through the platform's graphics functions and reads the pages back dot by dot with
// pointColour. Results are compared either as a set of lit dots, which shows shape and place, or
// as a count of one colour over a page, which also reveals stray dots. The pages, the view, the
// drawing page and the key events are global state, so SetUp restores them before each test, and
// tests that loop over cases call graphicsReset between them. The last test shows that a drawing
// call can also end by throwing a key event.
class GraphicsTest : public ::testing::Test {
protected:
    // A key press left in the queue while its event is enabled would be thrown out of the first
    // drawing call of the next test, so both are cleared before anything is drawn.
    void SetUp() override {
        platform::clearKeyQueue();
        platform::disableAllEvents();
        platform::graphicsReset();
    }
};

// Every dot of page 0 that is not black.
Dots litDots(int page = 0) {
    // A set forgets the order of drawing and counts a dot drawn twice once. It also drops the
    // colour, so tests that care about colour use countColour or pointColour.
    Dots dots;
    for (int y = 0; y < platform::screenHeight; ++y)
        for (int x = 0; x < platform::screenWidth; ++x)
            if (platform::pointColour(page, x, y) != 0) dots.insert({x, y});
    return dots;
}

// Covers the whole page, not just the view, so an exact count also proves that nothing of that
// colour landed elsewhere.
int countColour(int page, int colour) {
    int count = 0;
    for (int y = 0; y < platform::screenHeight; ++y)
        for (int x = 0; x < platform::screenWidth; ++x)
            if (platform::pointColour(page, x, y) == colour) ++count;
    return count;
}

Dots row(int y, std::vector<int> xs) {
    Dots dots;
    for (int x : xs) dots.insert({x, y});
    return dots;
}

// Shifts offsets given relative to a centre to screen positions, so that the circle tables can be
// written around (0, 0).
Dots around(int cx, int cy, const std::vector<Dot>& offsets) {
    Dots dots;
    for (auto [dx, dy] : offsets) dots.insert({cx + dx, cy + dy});
    return dots;
}

TEST_F(GraphicsTest, LinesTakeBresenhamDotsAndTheirPatternFromTheStartPoint) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        // Sixteen bits, used from the highest down, one for each step from the start point and
        // then over again. 0x9999 is 1001 repeated, which lights steps 0, 3, 4, 7, 8 and so on;
        // 0x8000 lights steps 0, 16 and 32.
        std::uint16_t pattern;
        Dots expected;
    };
    // The steps are counted from the start point, even off the screen and whatever the direction.
    // From x = -5 the first visible lit dot is step 7, at x = 2; drawn leftwards from x = 20,
    // steps 0, 3 and 4 fall on 20, 17 and 16.
    const std::vector<Case> cases = {
        {"solid shallow slope", 0, 0, 5, 2, 0xFFFF, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"solid steep slope drawn upwards", 3, 5, 1, 0, 0xFFFF, {{3, 5}, {3, 4}, {2, 3}, {2, 2}, {1, 1}, {1, 0}}},
        {"single dot", 7, 7, 7, 7, 0xFFFF, {{7, 7}}},
        {"dotted 0x9999 over 21 dots", 0, 10, 20, 10, 0x9999, row(10, {0, 3, 4, 7, 8, 11, 12, 15, 16, 19, 20})},
        {"dotted 0x9999 drawn leftwards", 20, 10, 0, 10, 0x9999, row(10, {20, 17, 16, 13, 12, 9, 8, 5, 4, 1, 0})},
        {"dotted line entering the screen keeps its phase", -5, 10, 20, 10, 0x9999,
         row(10, {2, 3, 6, 7, 10, 11, 14, 15, 18, 19})},
        {"pattern 0x8000 draws every sixteenth dot", 0, 3, 40, 3, 0x8000, row(3, {0, 16, 32})},
    };
    for (const auto& c : cases) {
        platform::graphicsReset();
        platform::line(c.x0, c.y0, c.x1, c.y1, 7, c.pattern);
        EXPECT_EQ(litDots(), c.expected) << c.name;
    }
}

TEST_F(GraphicsTest, LineFromFarOffTheScreenIsClippedNotWrapped) {
    platform::line(-100000, 5, 100000, 5, 6);
    // Exactly one full row: fewer would mean a clipping error at an end, more would mean dots
    // wrapped onto other rows.
    EXPECT_EQ(countColour(0, 6), platform::screenWidth);
    platform::graphicsReset();
    platform::line(600, 390, 700, 420, 6);  // leaves at the lower right corner
    // The line only runs right from x = 600, so a dot further left could come only from a
    // coordinate that wrapped round.
    for (const auto& [x, y] : litDots()) {
        EXPECT_GE(x, 600);
        EXPECT_LE(y, 399);
    }
    EXPECT_EQ(platform::pointColour(0, 0, 0), 0);
}

TEST_F(GraphicsTest, BoxIsAnOutlineAndFillBoxTakesCornersInAnyOrder) {
    // The corners are given lower right first. The outline from (10, 10) to (13, 12) has 10 dots,
    // and (11, 11) and (12, 11) inside it stay black.
    platform::box(13, 12, 10, 10, 7);
    EXPECT_EQ(litDots(), (Dots{{10, 10}, {11, 10}, {12, 10}, {13, 10}, {10, 11}, {13, 11},
                               {10, 12}, {11, 12}, {12, 12}, {13, 12}}));
    platform::graphicsReset();
    platform::fillBox(13, 10, 10, 12, 3);
    // Both corners belong to the box: 4 columns by 3 rows make 12 dots.
    EXPECT_EQ(countColour(0, 3), 12);
    EXPECT_EQ(platform::pointColour(0, 11, 11), 3);
    EXPECT_EQ(platform::pointColour(0, 14, 11), 0);
}

// A box drawn again where it stands is not drawn a second time; whatever has changed the page
// since (any drawing, a copy onto it, a reset), or another page or clip, must draw it again.
TEST_F(GraphicsTest, TheSameBoxAgainIsDrawnWhereverItsPageHasChanged) {
    struct Case {
        const char* between;
        void (*change)();
        // The page on which the second box must appear: 0, except after the drawing page has been
        // changed to 1.
        int page;
    };
    const Case cases[] = {
        {"a fill over it", [] { platform::fillBox(0, 0, 639, 399, 0); }, 0},
        {"a line across it", [] { platform::line(5, 11, 40, 11, 0); }, 0},
        {"a clear of the view", [] { platform::clearView(); }, 0},
        {"a copy of the blank page onto it", [] { platform::copyPage(1, 0); }, 0},
        {"the graphics reset", [] { platform::graphicsReset(); }, 0},
        {"a change of the drawing page", [] { platform::setDrawPage(1); }, 1},
    };
    for (const Case& c : cases) {
        platform::graphicsReset();
        // A dot on page 1 makes the pages differ, so that a copy has something to move.
        platform::setDrawPage(1);
        // Setting the dot and blacking it again leaves page 1 looking blank, as the copy case
        // needs, although it has been drawn on.
        platform::pset(600, 300, 2);
        platform::pset(600, 300, 0);
        platform::setDrawPage(0);
        platform::box(10, 10, 20, 12, 7);
        c.change();
        platform::box(10, 10, 20, 12, 7);
        // The outline is 11 dots wide and 3 high: two full rows of 11, plus one dot on each side
        // in the middle row.
        EXPECT_EQ(countColour(c.page, 7), 11 * 2 + 2) << "after " << c.between;
        platform::setDrawPage(0);
    }
    // A wider clip shows what a narrower one cut off.
    platform::graphicsReset();
    // The view ends at x = 15, so the first box shows only its columns 10 to 15. The second call
    // has the same corners and colour and must still add the columns up to 20.
    platform::setView(0, 0, 15, 399, platform::noBorder);
    platform::box(10, 10, 20, 12, 7);
    platform::setViewWholeScreen();
    platform::box(10, 10, 20, 12, 7);
    EXPECT_EQ(countColour(0, 7), 11 * 2 + 2) << "after a change of the clip";
}

TEST_F(GraphicsTest, CirclesHaveTheMidpointAlgorithmsDots) {
    struct Case {
        const char* name;
        int radius;
        // Eightfold symmetry turns one offset such as (4, 1) into eight dots. Offsets on an axis,
        // like (4, 0), or on a diagonal, like (3, 3), give only four.
        std::vector<Dot> offsets;
    };
    const std::vector<Case> cases = {
        {"radius 0", 0, {{0, 0}}},
        {"radius 2", 2, {{2, 0}, {-2, 0}, {0, 2}, {0, -2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1},
                         {1, 2}, {1, -2}, {-1, 2}, {-1, -2}}},
        {"radius 4", 4, {{4, 0}, {-4, 0}, {0, 4}, {0, -4},
                         {4, 1}, {4, -1}, {-4, 1}, {-4, -1}, {1, 4}, {1, -4}, {-1, 4}, {-1, -4},
                         {3, 2}, {3, -2}, {-3, 2}, {-3, -2}, {2, 3}, {2, -3}, {-2, 3}, {-2, -3},
                         {3, 3}, {3, -3}, {-3, 3}, {-3, -3}}},
    };
    for (const auto& c : cases) {
        platform::graphicsReset();
        platform::circle(50, 60, c.radius, 7);
        EXPECT_EQ(litDots(), around(50, 60, c.offsets)) << c.name;
    }
}

TEST_F(GraphicsTest, PaintFillsTheInsideOfACircleUpToIt) {
    platform::circle(100, 100, 4, 7);
    Dots outline = litDots();
    // Fill and border colour are the same here, so the result is one solid disc, outline included.
    platform::paint(100, 100, 7, 7);
    // The disc: on each row, every dot between the outline's leftmost and rightmost dots.
    Dots disc;
    for (int y = 96; y <= 104; ++y) {
        // These start values lie beyond either end of the columns in use, so the first outline dot
        // found on the row replaces both.
        int left = 1000, right = -1;
        for (auto [x, oy] : outline)
            if (oy == y) left = std::min(left, x), right = std::max(right, x);
        for (int x = left; x <= right; ++x) disc.insert({x, y});
    }
    EXPECT_EQ(litDots(), disc);
}

TEST_F(GraphicsTest, PaintDoesNothingWhenTheSeedHasTheBorderColour) {
    platform::circle(100, 100, 4, 7);
    Dots before = litDots();
    // (104, 100) is the rightmost dot of the circle itself, so the seed already has the border
    // colour 7. No dot of colour 2 may appear, neither on the outline nor on either side of it.
    platform::paint(104, 100, 2, 7);
    EXPECT_EQ(litDots(), before);
    EXPECT_EQ(countColour(0, 2), 0);
}

TEST_F(GraphicsTest, PaintCrossesDotsOfTheFillColourAndStopsAtTheView) {
    platform::box(10, 10, 30, 30, 7);
    platform::line(20, 11, 20, 29, 1);  // a line of the fill colour splitting the inside
    // Only the border colour stops the fill. Starting left of the line at x = 20, it must pass
    // through dots that already have its own colour to reach (25, 25) on the other side.
    platform::paint(15, 15, 1, 7);
    // The inside runs from 11 to 29 both ways, 19 by 19 dots, with the splitting line counted in.
    EXPECT_EQ(countColour(0, 1), 19 * 19);
    EXPECT_EQ(platform::pointColour(0, 25, 25), 1);

    platform::graphicsReset();
    platform::setView(100, 100, 109, 104, platform::noBorder);
    // No dot of the border colour exists here, so the edges of the view alone hold the fill: 10
    // columns by 5 rows, 50 dots.
    platform::paint(105, 102, 4, 7);
    EXPECT_EQ(countColour(0, 4), 50);
    EXPECT_EQ(platform::pointColour(0, 99, 102), 0);
}

TEST_F(GraphicsTest, PaintOfAScreenFilledWithAWindingCorridorDoesNotExhaustTheStack) {
    // Walls on every second row, open at alternate ends: the fill must walk the whole screen.
    for (int y = 1; y < platform::screenHeight; y += 2) {
        // Row 1 gives 1 / 2 = 0, so its gap is at the right end; row 3 gives 1, so its gap is at
        // the left. The turns alternate down the screen, and every corridor has to be crossed from
        // end to end.
        bool openLeft = (y / 2) % 2 == 1;
        platform::line(openLeft ? 1 : 0, y, openLeft ? 639 : 638, y, 7);
    }
    platform::paint(0, 0, 5, 7);
    // The 200 even rows are filled over their whole width, and each of the 200 walls adds the one
    // dot of its gap: 128,000 + 200.
    EXPECT_EQ(countColour(0, 5), platform::screenWidth * platform::screenHeight / 2 + platform::screenHeight / 2);
}

TEST_F(GraphicsTest, ViewClipsDrawingAndGetsItsBorderJustOutside) {
    platform::setView(10, 10, 20, 20, 2);
    // The view covers 11 by 11 dots, so the frame around it is 13 by 13 and has 4 * 12 = 48 dots.
    EXPECT_EQ(countColour(0, 2), 4 * 12);  // the frame (9, 9)-(21, 21)
    EXPECT_EQ(platform::pointColour(0, 9, 9), 2);
    EXPECT_EQ(platform::pointColour(0, 21, 15), 2);

    // All three shapes reach past the view, and this line also crosses the frame at x = 9, which
    // must keep its colour.
    platform::line(0, 15, 30, 15, 7);
    platform::circle(20, 20, 3, 7);
    platform::fillBox(0, 0, 15, 12, 6);
    for (const auto& [x, y] : litDots()) {
        int colour = platform::pointColour(0, x, y);
        if (colour == 2) continue;
        EXPECT_TRUE(x >= 10 && x <= 20 && y >= 10 && y <= 20) << x << "," << y << " colour " << colour;
    }
    EXPECT_EQ(platform::pointColour(0, 9, 15), 2);  // the border is not drawn over
    // Of the box from (0, 0) to (15, 12) only columns 10 to 15 and rows 10 to 12 lie in the view,
    // 6 * 3 dots.
    EXPECT_EQ(countColour(0, 6), 6 * 3);

    platform::clearView();
    // Clearing is limited to the view, and the frame lies just outside it, so the frame survives.
    EXPECT_EQ(countColour(0, 2), 4 * 12);
    EXPECT_EQ(countColour(0, 7) + countColour(0, 6), 0);
}

TEST_F(GraphicsTest, BorderOfAViewAtTheScreenEdgeShowsOnlyWhereItFallsOnTheScreen) {
    platform::setView(0, 0, 500, 399, 1);
    // The frame would stand at x = -1 and 501 and at y = -1 and 400. Only the column at 501 is on
    // the screen, which leaves one dot for each row.
    EXPECT_EQ(countColour(0, 1), platform::screenHeight);
    // ASSERT stops at the first wrong row instead of reporting hundreds of them.
    for (int y = 0; y < platform::screenHeight; ++y) ASSERT_EQ(platform::pointColour(0, 501, y), 1) << y;
    platform::setViewWholeScreen();
    auto v = platform::view();
    EXPECT_EQ(std::vector<int>({v.x0, v.y0, v.x1, v.y1}), std::vector<int>({0, 0, 639, 399}));
}

TEST_F(GraphicsTest, PagesAreDrawnShownAndCopiedApart) {
    platform::setDrawPage(1);
    platform::pset(5, 5, 3);
    EXPECT_EQ(platform::pointColour(1, 5, 5), 3);
    EXPECT_EQ(platform::pointColour(0, 5, 5), 0);
    platform::setView(100, 100, 110, 110, platform::noBorder);
    // The dot at (5, 5) lies outside the view set just above, so it can reach page 0 only if the
    // copy ignores the view.
    platform::copyPage(1, 0);  // the view does not limit a page copy
    EXPECT_EQ(platform::pointColour(0, 5, 5), 3);
    platform::setShowPage(1);
    EXPECT_EQ(platform::shownPage(), 1);
    EXPECT_EQ(platform::drawPage(), 1);
    // The pages are numbered 0 and 1; another number throws, whereas reading a dot off the screen
    // simply gives 0.
    EXPECT_THROW(platform::setDrawPage(2), std::out_of_range);
    EXPECT_EQ(platform::pointColour(0, -1, 5), 0);
    EXPECT_EQ(platform::pointColour(0, 640, 5), 0);
}

// A copy moves only the parts where the pages may differ; after any mix of drawing on both pages
// and copies either way, each copy must leave the pages equal everywhere.
TEST_F(GraphicsTest, EveryPageCopyLeavesThePagesEqual) {
    auto pagesEqual = [] {
        for (int y = 0; y < platform::screenHeight; ++y)
            for (int x = 0; x < platform::screenWidth; ++x)
                if (platform::pointColour(0, x, y) != platform::pointColour(1, x, y)) return false;
        return true;
    };
    struct Step {
        const char* name;
        int page;
        void (*draw)();
        // The page copied from; the other one, 1 - from, is overwritten. It need not be the page
        // just drawn on: the dot on page 1 is wiped out by a copy from page 0.
        int from;
    };
    // The steps build on one another without a reset, so their order matters: the flood fill on
    // page 0 is bounded by the circle of colour 5 that an earlier step drew on page 1 and copied
    // over.
    const std::vector<Step> steps = {
        {"a line on page 0 copied to 1", 0, [] { platform::line(0, 10, 639, 30, 7); }, 0},
        {"a circle on page 1 copied to 0", 1, [] { platform::circle(320, 200, 150, 5); }, 1},
        {"a filled box on page 0 copied to 1", 0, [] { platform::fillBox(10, 390, 600, 399, 2); }, 0},
        {"a dot on page 1 copied back over it from 0", 1, [] { platform::pset(300, 150, 6); }, 0},
        {"a flood fill on page 0 copied to 1", 0, [] { platform::paint(320, 200, 3, 5); }, 0},
        {"a clear of the view on page 1 copied to 0",
         1, [] {
             // Only this part of the page changes, and the whole screen is restored as the view
             // afterwards so that the next step is not clipped.
             platform::setView(50, 50, 200, 120, platform::noBorder);
             platform::clearView();
             platform::setViewWholeScreen();
         },
         1},
        {"a turtle string on page 0 copied to 1", 0, [] { platform::turtle("BM100,300S8TA45U5R5D5L5", 7); }, 0},
        {"nothing drawn since the last copy", 0, [] {}, 1},
    };
    for (const Step& step : steps) {
        platform::setDrawPage(step.page);
        step.draw();
        platform::copyPage(step.from, 1 - step.from);
        EXPECT_TRUE(pagesEqual()) << step.name;
    }
    // The copies went the right way: the fill of the circle's inside was drawn on page 0 only.
    EXPECT_EQ(platform::pointColour(1, 320, 200), 3);
}

TEST_F(GraphicsTest, TurtleDrawsTheOwnShipWithItsBowAlongTheTurn) {
    struct Case {
        const char* name;
        // TA turns anticlockwise while a course counts clockwise, so a course of 90 degrees is
        // written TA-90.
        const char* turn;
        Dot bow;
        Dots stern;
    };
    const std::vector<Case> cases = {
        {"course 0, bow up", "TA0", {100, 85}, row(105, {95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105})},
        {"course 90, bow east", "TA-90", {115, 100}, Dots{{95, 95}, {95, 100}, {95, 105}}},
        {"course 180, bow down", "TA-180", {100, 115}, row(95, {95, 100, 105})},
        {"course 270, bow west", "TA-270", {85, 100}, Dots{{105, 95}, {105, 100}, {105, 105}}},
        {"course 360 is course 0", "TA-360", {100, 85}, row(105, {95, 100, 105})},
    };
    for (const auto& c : cases) {
        platform::graphicsReset();
        // U15 runs from the centre (100, 100) to the bow, G5 D15 R10 U15 H5 trace the hull and
        // return there, and D5 G5 E5 F5 add the chevron. With course 0 the hull's lower corners
        // are (95, 105) and (105, 105), the ends of the stern.
        platform::turtle(std::string("S4 ") + c.turn + " BM 100,100 U15 G5 D15 R10 U15 H5 D5 G5 E5  F5  ", 7);
        Dots dots = litDots();
        EXPECT_TRUE(dots.count(c.bow)) << c.name;
        for (const Dot& d : c.stern) EXPECT_TRUE(dots.count(d)) << c.name << ": stern " << d.first << "," << d.second;
        // The bow is the dot farthest ahead: nothing lies beyond it.
        for (auto [x, y] : dots) {
            // The dot product of the bow's offset and this dot's offset, both from the centre. For
            // the bow itself it is 15 * 15 = 225, and a dot further ahead would exceed that.
            int ahead = (c.bow.first - 100) * (x - 100) + (c.bow.second - 100) * (y - 100);
            EXPECT_LE(ahead, 15 * 15) << c.name << ": " << x << "," << y;
        }
        // 16 + 5 + 15 + 10 + 15 + 4 + 0 + 4 + 0 + 4: corners are shared, the centre line and the
        // chevron's left arm are drawn twice, and the chevron's tips lie on the sides.
        EXPECT_EQ(dots.size(), 73u) << c.name;
    }
}

TEST_F(GraphicsTest, TurtleScalesMovesAbsolutelyAndClips) {
    struct Case {
        const char* name;
        const char* commands;
        Dots expected;
    };
    // S counts quarter dots a unit, so the length in dots is units * S / 4: R5 at S8 moves 10 dots
    // and R4 at S2 moves 2. The start dot is drawn too, which gives 11 and 3 dots.
    const std::vector<Case> cases = {
        {"S8 is two dots a unit", "S8 BM 10,10 R5", row(10, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20})},
        {"S2 is half a dot a unit", "S2BM10,10R4", row(10, {10, 11, 12})},
        {"diagonals move across and up", "BM 10,10 E2 F2", Dots{{10, 10}, {11, 9}, {12, 8}, {13, 9}, {14, 10}}},
        {"G and H", "BM 10,10 G1 H1", Dots{{10, 10}, {9, 11}, {8, 10}}},
        {"blanks anywhere between items", "S 4 TA 0 BM 10 , 10 L 2", row(10, {8, 9, 10})},
        {"negative start is clipped, never wrapped", "BM -10,50 R15", row(50, {0, 1, 2, 3, 4, 5})},
        {"BM draws nothing", "BM 10,10 BM 20,20", Dots{}},
        {"a move without a number is one unit", "BM 10,10 R", row(10, {10, 11})},
    };
    for (const auto& c : cases) {
        platform::graphicsReset();
        platform::turtle(c.commands, 7);
        EXPECT_EQ(litDots(), c.expected) << c.name;
    }
}

TEST_F(GraphicsTest, TurnedTurtlePathsDoNotDriftWithRoundingErrors) {
    // The four sides bring the pen back to its start, but at 33 degrees a side of 7 units does not
    // end on a whole dot.
    platform::turtle("S4 TA33 BM 300,200 U7 R7 D7 L7", 7);
    Dots once = litDots();
    platform::graphicsReset();
    std::string many = "S4 TA33 BM 300,200";
    // Thirty rounds make 120 moves. If each move started from a rounded position, the errors would
    // add up and light dots beside the first square.
    for (int i = 0; i < 30; ++i) many += " U7 R7 D7 L7";
    platform::turtle(many, 7);
    EXPECT_EQ(litDots(), once);
}

TEST_F(GraphicsTest, TurtleRejectsAStringItCannotRead) {
    // The three faults differ: no comma between the coordinates, an unknown command letter, and a
    // T not followed by A.
    EXPECT_THROW(platform::turtle("BM 10 10", 7), std::invalid_argument);
    EXPECT_THROW(platform::turtle("Q5", 7), std::invalid_argument);
    EXPECT_THROW(platform::turtle("TX5", 7), std::invalid_argument);
}

TEST_F(GraphicsTest, EveryDrawingOperationIsAStepBoundary) {
    // The event has to be enabled and its press queued before the drawing call, which then takes
    // it and throws it as a KeyEvent instead of drawing.
    platform::enableEvent(platform::EventKey::F3, platform::Switch::On);
    platform::KeyPress press;
    press.isEvent = true;
    press.event = platform::EventKey::F3;
    platform::pushKeyPress(press);
    try {
        platform::line(0, 0, 10, 0, 7);
        FAIL() << "the event was not taken";
    } catch (const platform::KeyEvent& event) {
        EXPECT_EQ(event.key, platform::EventKey::F3);
    }
    EXPECT_EQ(countColour(0, 7), 0);  // taken before the line, never inside it
    // The switch is global, so F3 would otherwise stay enabled after this test.
    platform::disableAllEvents();
}

}  // namespace
