// The graticule: which lines a span selects, where they fall and how they are labelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../../src/chart/grid.h"
#include "../../src/core/position.h"
#include "../../src/platform/graphics.h"
#include "../../src/platform/text.h"

namespace {

using chart::ChartView;
using chart::GridLine;

TEST(GridSelection, SpanChoosesStepAndLines) {
    struct Case {
        const char* name;
        float spanKm;
        std::int32_t step;
        std::vector<int> drawn;     // minute parts that get a line
        std::vector<int> notDrawn;  // minute parts that do not
    } cases[] = {
        {"1000 km: whole degrees", 1000, 600, {0}, {10, 20, 30, 40, 50}},
        {"300 km is the lower bound of whole degrees", 300, 600, {0}, {10, 20, 30, 40, 50}},
        {"299 km: 30 minutes", 299, 600, {0, 30, -30}, {10, 20, 40, 50, -20}},
        {"200 km is the lower bound of 30 minutes", 200, 600, {0, 30}, {10, 20, 40, 50}},
        {"199 km: 20 minutes", 199, 600, {0, 20, 40, -20, -40}, {10, 30, 50, -30}},
        {"100 km is the lower bound of 20 minutes", 100, 600, {0, 20, 40}, {10, 30, 50}},
        {"99 km: every ten minutes", 99, 600, {0, 10, 20, 30, 40, 50}, {}},
        {"50 km: every ten minutes", 50, 600, {0, 10, 20, 30, 40, 50}, {}},
        {"21 km: every ten minutes", 21, 600, {0, 10, 50}, {}},
        {"20 km selects one-minute lines", 20, 60, {0, 1, 31, 59}, {}},
        {"1 km: every minute", 1, 60, {0, 1, 2, 59}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chart::gridStepSeconds(c.spanKm), c.step) << c.name;
        for (int m : c.drawn) EXPECT_TRUE(chart::gridLineSelected(c.spanKm, m)) << c.name << ", m = " << m;
        for (int m : c.notDrawn) EXPECT_FALSE(chart::gridLineSelected(c.spanKm, m)) << c.name << ", m = " << m;
    }
}

TEST(GridLabels, MeridianColumnsAndParallelRows) {
    struct Case {
        const char* name;
        int dot;
        std::optional<int> place;
    };
    const Case meridians[] = {
        {"x = 0 is column 1", 0, 1},
        {"x = -1 is left of column 1", -1, std::nullopt},
        {"x = 4: 1.5 goes to 2", 4, 2},
        {"x = 12: 2.5 goes to the even 2", 12, 2},
        {"x = 20: 3.5 goes to 4", 20, 4},
        {"x = 83", 83, 11},
        {"x = 227", 227, 29},
        {"x = 371", 371, 47},
        {"x = 472 is column 60", 472, 60},
        {"x = 473 is past column 60", 473, std::nullopt},
        {"x = 500 is past column 60", 500, std::nullopt},
    };
    for (const auto& c : meridians) EXPECT_EQ(chart::meridianLabelColumn(c.dot), c.place) << c.name;
    const Case parallels[] = {
        {"y = 8: 0.5 is above row 1", 8, std::nullopt},
        {"y = 16 is row 1", 16, 1},
        {"y = 40: 2.5 goes to the even 2", 40, 2},
        {"y = 56: 3.5 goes to 4", 56, 4},
        {"y = 63", 63, 4},
        {"y = 200: 12.5 goes to the even 12", 200, 12},
        {"y = 207", 207, 13},
        {"y = 351", 351, 22},
        {"y = 384 is row 24", 384, 24},
        {"y = 392: 24.5 is below row 24", 392, std::nullopt},
        {"y = -16 is off the chart", -16, std::nullopt},
    };
    for (const auto& c : parallels) EXPECT_EQ(chart::parallelLabelRow(c.dot), c.place) << c.name;
}

TEST(GridLabels, DegreesOnWholeDegreesMinutesOtherwise) {
    struct Case {
        const char* name;
        std::int32_t seconds;
        std::string text;
    } cases[] = {
        {"135 degrees", 486000, platform::sjis(" 135ﾟ")},
        {"34 degrees", 122400, platform::sjis(" 34ﾟ")},
        {"135 degrees 30 minutes", 487800, " 30'"},
        {"34 degrees 50 minutes", 125400, " 50'"},
        {"one minute", 486060, " 1'"},
    };
    for (const auto& c : cases) EXPECT_EQ(chart::gridLabelText(c.seconds), c.text) << c.name;
}

// With the reader of receivers of today a line can lie south or west: its label shows the parts
// without their sign, as the panel shows a position with its letter. Otherwise a negative part
// keeps its minus sign.
TEST(GridLabels, SouthAndWestWithoutTheSignWhenHemispheresAreShown) {
    struct Case {
        const char* name;
        bool hemispheresShown;
        std::int32_t seconds;
        std::string text;
    } cases[] = {
        {"46 degrees south", true, -46 * 3600, platform::sjis(" 46ﾟ")},
        {"45 degrees 40 minutes south", true, -(45 * 3600 + 40 * 60), " 40'"},
        {"170 degrees west", true, -170 * 3600, platform::sjis(" 170ﾟ")},
        {"north stays as it is", true, 34 * 3600 + 50 * 60, " 50'"},
        {"the old rule keeps the sign", false, -(45 * 3600 + 40 * 60), "-40'"},
    };
    for (const auto& c : cases) {
        core::setHemispheresShown(c.hemispheresShown);
        EXPECT_EQ(chart::gridLabelText(c.seconds), c.text) << c.name;
    }
    core::setHemispheresShown(false);
}

// Around 135 31' 35" E, 34 40' 30" N at 50 km: three meridians and three parallels.
TEST(GridLines, WorkedExampleAt50Km) {
    const ChartView view{{487895, 124830}, 50};
    const std::vector<GridLine> meridians{{487800, 227}, {488400, 371}, {487200, 83}};
    const std::vector<GridLine> parallels{{124800, 207}, {125400, 63}, {124200, 351}};
    EXPECT_EQ(chart::gridMeridians(view), meridians);
    EXPECT_EQ(chart::gridParallels(view), parallels);
}

std::vector<std::int32_t> sortedSeconds(std::vector<GridLine> lines) {
    std::vector<std::int32_t> seconds;
    for (const auto& line : lines) seconds.push_back(line.seconds);
    std::sort(seconds.begin(), seconds.end());
    return seconds;
}

// Every span puts evenly spaced lines at round values across the whole window and no further.
TEST(GridLines, SpacingFollowsTheSpan) {
    struct Case {
        const char* name;
        float spanKm;
        std::int32_t spacing;
    } cases[] = {
        {"300 km: 1 degree", 300, 3600},
        {"200 km: 30 minutes", 200, 1800},
        {"100 km: 20 minutes", 100, 1200},
        {"50 km: 10 minutes", 50, 600},
        {"20 km: 1 minute", 20, 60},
    };
    for (const auto& c : cases) {
        const ChartView view{{487895, 124830}, c.spanKm};
        struct Axis {
            const char* name;
            std::vector<GridLine> lines;
            std::int32_t firstOff, lastOff;  // the coordinates just beyond the window
        } axes[] = {
            {"meridians", chart::gridMeridians(view), 0, 0},
            {"parallels", chart::gridParallels(view), 0, 0},
        };
        const float perDot = chart::secondsPerDot(view);
        axes[0].firstOff = view.centre.longitude - static_cast<std::int32_t>(250 * perDot);
        axes[0].lastOff = view.centre.longitude + static_cast<std::int32_t>(250 * perDot);
        axes[1].firstOff = view.centre.latitude - static_cast<std::int32_t>(200 * perDot);
        axes[1].lastOff = view.centre.latitude + static_cast<std::int32_t>(200 * perDot);
        for (const auto& axis : axes) {
            const auto seconds = sortedSeconds(axis.lines);
            ASSERT_GE(seconds.size(), 2u) << c.name << ", " << axis.name;
            for (std::size_t i = 0; i < seconds.size(); ++i) {
                EXPECT_EQ(seconds[i] % c.spacing, 0) << c.name << ", " << axis.name << " at " << seconds[i];
                if (i > 0) {
                    EXPECT_EQ(seconds[i] - seconds[i - 1], c.spacing) << c.name << ", " << axis.name;
                }
            }
            EXPECT_LT(seconds.front() - c.spacing, axis.firstOff) << c.name << ", " << axis.name;
            EXPECT_GT(seconds.back() + c.spacing, axis.lastOff) << c.name << ", " << axis.name;
        }
    }
}

// Meridians are kept up to x = 500 and parallels down to y = 400, one dot further ends the loop.
TEST(GridLines, WindowEdgesAreInclusive) {
    // At 12 km a dot is one second, so lines fall on exact dots.
    struct Case {
        const char* name;
        core::Position centre;
        int lastMeridianX;
        int lastParallelY;
    } cases[] = {
        {"lines on the edges are drawn", {487850, 124940}, 500, 400},
        {"lines one dot beyond are not", {487849, 124941}, 441, 341},
    };
    for (const auto& c : cases) {
        const ChartView view{c.centre, 12};
        int eastmost = -1, southmost = -1;
        for (const auto& line : chart::gridMeridians(view)) eastmost = std::max(eastmost, line.dot);
        for (const auto& line : chart::gridParallels(view)) southmost = std::max(southmost, line.dot);
        EXPECT_EQ(eastmost, c.lastMeridianX) << c.name;
        EXPECT_EQ(southmost, c.lastParallelY) << c.name;
    }
}

class DrawGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::graphicsReset();
        platform::textClear();
    }
    void TearDown() override {
        platform::graphicsReset();
        platform::textClear();
    }
};

TEST_F(DrawGridTest, ClearsTheChartButNotThePanel) {
    platform::setViewWholeScreen();
    platform::pset(10, 10, 4);
    platform::pset(600, 200, 4);
    platform::textWrite(5, 1, "OLD LABEL");
    platform::textWrite(5, 56, "OLD LABEL");
    platform::textWrite(5, 64, "PANEL");
    chart::drawGrid(ChartView{{487895, 124830}, 50});
    EXPECT_EQ(platform::pointColour(0, 10, 10), 0);
    EXPECT_EQ(platform::pointColour(0, 600, 200), 0) << "the whole view is cleared";
    EXPECT_EQ(platform::textRow(5), std::string(63, ' ') + "PANEL" + std::string(12, ' '));
    struct Dot {
        const char* name;
        int x, y;
    } frames[] = {
        {"panel frame bottom", 600, 384}, {"panel frame left", 500, 100}, {"screen frame top", 600, 0},
        {"screen frame right", 639, 200}, {"screen frame bottom", 300, 399}, {"screen frame left", 0, 150},
    };
    for (const auto& dot : frames) EXPECT_EQ(platform::pointColour(0, dot.x, dot.y), 7) << dot.name;
}

TEST_F(DrawGridTest, ChartWindowViewKeepsTheFramesLeftOfThePanel) {
    platform::setView(0, 0, 500, 399, platform::noBorder);
    chart::drawGrid(ChartView{{487895, 124830}, 50});
    EXPECT_EQ(platform::pointColour(0, 500, 100), 7);
    EXPECT_EQ(platform::pointColour(0, 600, 384), 0);
    EXPECT_EQ(platform::pointColour(0, 639, 200), 0);
}

// At 300 km whole degrees only: the parallel of 36 degrees falls at y = 9, above the first text
// row, and is drawn without a label; the one of 33 degrees would fall below y = 400.
TEST_F(DrawGridTest, WholeDegreesAt300Km) {
    chart::drawGrid(ChartView{{487895, 124830}, 300});
    struct Label {
        int row, column;
        const char* text;
    } labels[] = {
        {24, 5, " 134ﾟ"}, {24, 23, " 135ﾟ"}, {24, 41, " 136ﾟ"}, {24, 59, " 137ﾟ"},
        {19, 59, " 34ﾟ"}, {10, 59, " 35ﾟ"},
    };
    for (const auto& label : labels) {
        const std::string text = platform::sjis(label.text);
        EXPECT_EQ(platform::textRow(label.row).substr(label.column - 1, text.size()), text)
            << "row " << label.row << ", column " << label.column;
    }
    EXPECT_EQ(platform::textRow(1), std::string(80, ' '));
    EXPECT_EQ(platform::pointColour(0, 100, 9), 7) << "the parallel of 36 degrees";
    EXPECT_EQ(platform::pointColour(0, 174, 100), 7) << "the meridian of 135 degrees";
    EXPECT_EQ(platform::pointColour(0, 226, 100), 0) << "no line at 135 30'";
}

// At 20 km a line every minute, and the degrees on the whole degree (x = 244, column 31.5 -> 32);
// the label of the next minute, eastwards, is written over the degree sign.
TEST_F(DrawGridTest, EveryMinuteAt20Km) {
    chart::drawGrid(ChartView{{486010, 124830}, 20});
    const std::string row24 = platform::textRow(24);
    EXPECT_EQ(row24.substr(26, 4), " 59'");
    EXPECT_EQ(row24.substr(31, 4), " 135");
    EXPECT_EQ(row24.substr(35, 3), " 1'");
    EXPECT_EQ(platform::pointColour(0, 244, 100), 7);
    EXPECT_EQ(platform::pointColour(0, 280, 100), 7);
    EXPECT_EQ(platform::pointColour(0, 208, 100), 7);
}

// At 12 km a dot is a second: meridians every 60 dots from x = 0 to x = 480. The one at x = 480
// (column 61) is drawn but not labelled; the one at x = 0 is labelled from column 1.
TEST_F(DrawGridTest, MeridianPastColumn60IsNotLabelled) {
    chart::drawGrid(ChartView{{487630, 124830}, 12});
    EXPECT_EQ(platform::pointColour(0, 480, 100), 7);
    const std::string row24 = platform::textRow(24);
    EXPECT_EQ(row24.substr(0, 4), " 23'");
    EXPECT_EQ(row24.substr(53, 4), " 30'") << "x = 420: column 53.5 goes to the even 54";
    EXPECT_EQ(row24.substr(57, 6), "      ");
}

}  // namespace
