// The chart projection: seconds of arc to dots, rounding halves to even, clamped far off the chart.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "../../src/chart/chartview.h"

namespace {

using chart::ChartView;

// Checks the projection from seconds of arc to dots on the chart, mostly from tables. A span and a
// centre make a view, the centre falls on dot (250, 200), and one dot covers span / 12 seconds.
// Longitude grows to the right, while y grows southwards. Results are compared both as 32-bit dots
// and narrowed to 16 bits. The last test works on the shared view instead and puts it back
// afterwards.
struct ProjectionCase {
    const char* name;
    float spanKm;
    core::Position centre;
    core::Position position;
    std::int32_t x32, y32;  // without narrowing
    std::int16_t x, y;      // after narrowing
};

// The last two rows use these limits as positions and as results. Their difference, 4,294,967,295
// seconds, does not fit in 32 bits, so the projection must not subtract in that width.
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();

// Positions give longitude first. At span 50 a dot is 4.1667 seconds: 1000 seconds east is 240
// dots, so x is 490, and 834 seconds north is 200.16 dots, so y rounds to 0.
const ProjectionCase projectionCases[] = {
    {"centre at the reference dot", 50, {486000, 126000}, {486000, 126000}, 250, 200, 250, 200},
    {"1000 s east and north", 50, {486000, 126000}, {487000, 126834}, 490, 0, 490, 0},
    {"1000 s west and south", 50, {486000, 126000}, {485000, 125166}, 10, 400, 10, 400},
    {"right edge of the window", 50, {486000, 126000}, {487042, 126000}, 500, 200, 500, 200},
    {"just past the right edge", 50, {486000, 126000}, {487044, 126000}, 501, 200, 501, 200},
    // 2 seconds a dot: one second off the centre falls exactly half-way between two dots.
    {"half a dot east rounds to even 250", 24, {0, 0}, {1, -1}, 250, 200, 250, 200},
    {"one and a half dots east rounds to even 252", 24, {0, 0}, {3, -3}, 252, 202, 252, 202},
    {"half a dot west rounds to even 250", 24, {0, 0}, {-1, 1}, 250, 200, 250, 200},
    {"two and a half dots west rounds to even 248", 24, {0, 0}, {-5, 5}, 248, 198, 248, 198},
    {"span 1, 30000 s east and south clamps", 1, {0, 0}, {30000, -30000}, 360250, 360200, 32767,
     32767},
    {"span 1, 30000 s west and north clamps", 1, {0, 0}, {-30000, 30000}, -359750, -359800, -32768,
     -32768},
    {"just inside 16 bits", 12, {0, 0}, {32517, -32567}, 32767, 32767, 32767, 32767},
    {"just outside 16 bits", 12, {0, 0}, {32518, -32568}, 32768, 32768, 32767, 32767},
    {"extreme positions do not overflow", 1, {int32Min, int32Max}, {int32Max, int32Min}, int32Max,
     int32Max, 32767, 32767},
    {"extreme positions the other way", 1, {int32Max, int32Min}, {int32Min, int32Max}, int32Min,
     int32Min, -32768, -32768},
};

TEST(Projection, MapsPositionsToDots) {
    for (const auto& c : projectionCases) {
        const ChartView view{c.centre, c.spanKm};
        EXPECT_EQ(chart::chartX32(view, c.position.longitude), c.x32) << c.name;
        EXPECT_EQ(chart::chartY32(view, c.position.latitude), c.y32) << c.name;
        // Narrowing has to clamp. If 32768 wrapped round to -32768, a point far to the east would
        // be drawn far to the west.
        EXPECT_EQ(chart::chartX(view, c.position.longitude), c.x) << c.name;
        EXPECT_EQ(chart::chartY(view, c.position.latitude), c.y) << c.name;
    }
}

TEST(Projection, SecondsPerDotFollowsTheSpan) {
    struct Case {
        float spanKm;
        float secondsPerDot;
    } cases[] = {{1, 0.0833333f}, {50, 4.16667f}, {1000, 83.3333f}};
    // The centre is left at its default because the scale depends on the span alone.
    for (const auto& c : cases)
        EXPECT_NEAR(chart::secondsPerDot(ChartView{{}, c.spanKm}), c.secondsPerDot, 1e-4) << c.spanKm;
}

TEST(Projection, GlobalViewIsUsedByTheShortForms) {
    // The view is shared by the whole program, so it is saved here and restored at the end. The
    // checks between are EXPECTs, which let the test run on to the restoring lines after a
    // failure.
    const ChartView saved = chart::chartView();
    chart::setCentre({486000, 126000});
    chart::setSpanKm(50);
    // 1044 seconds east is 250.56 dots, so x is 500.56 and rounds to 501.
    EXPECT_EQ(chart::chartX(487044), 501);
    EXPECT_EQ(chart::chartY(125166), 400);
    EXPECT_NEAR(chart::secondsPerDot(), 4.16667f, 1e-4);
    // A span of 1000 km covers about 11 degrees 34 minutes across the 500-dot window.
    chart::setSpanKm(1000);
    // 500 dots of 83.333 seconds are 41,667 seconds, or 694.4 minutes.
    EXPECT_NEAR(500 * chart::secondsPerDot() / 60, 694.4, 0.1);
    chart::setCentre(saved.centre);
    chart::setSpanKm(saved.spanKm);
}

}  // namespace
