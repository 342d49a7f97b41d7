// The cursor's offsets and positions: an offset in dots from the reference dot turns into the
// position under it, and a position back into its offset.
#include <gtest/gtest.h>

#include "../../src/chart/chartview.h"
#include "../../src/chart/cursor.h"

namespace {

struct OffsetCase {
    const char* name;
    float spanKm;
    core::Position centre;
    chart::CursorOffset offset;
    core::Position position;
};

const OffsetCase offsetCases[] = {
    {"no offset keeps the centre", 50, {486000, 126000}, {0, 0}, {486000, 126000}},
    {"eight right arrows at span 50", 50, {486000, 126000}, {40, 0}, {486167, 126000}},
    {"three dots right, 12.5 s, rounds to even", 50, {486000, 126000}, {3, 0}, {486012, 126000}},
    {"dots down are south", 50, {486000, 126000}, {0, 15}, {486000, 125938}},
    {"dots up and left", 50, {486000, 126000}, {-10, -10}, {485958, 126042}},
    {"span 12 is a second a dot", 12, {1000, 2000}, {-250, 200}, {750, 1800}},
    {"west of Greenwich and south of the equator", 50, {0, 0}, {-24, 24}, {-100, -100}},
};

class CursorOffsets : public ::testing::Test {
protected:
    void TearDown() override {
        chart::setCentre({0, 0});
        chart::setSpanKm(50);
    }
};

TEST_F(CursorOffsets, PositionUnderAnOffset) {
    for (const OffsetCase& c : offsetCases) {
        chart::setSpanKm(c.spanKm);
        chart::setCentre(c.centre);
        const core::Position got = chart::positionAtOffset(c.offset);
        EXPECT_EQ(got.longitude, c.position.longitude) << c.name;
        EXPECT_EQ(got.latitude, c.position.latitude) << c.name;
    }
}

TEST_F(CursorOffsets, OffsetOfAPositionIsItsDotLessTheReferenceDot) {
    chart::setSpanKm(12);
    chart::setCentre({1000, 2000});
    EXPECT_EQ(chart::offsetOfPosition({750, 1800}), (chart::CursorOffset{-250, 200}));
    EXPECT_EQ(chart::offsetOfPosition({1000, 2000}), (chart::CursorOffset{0, 0}));
    // A position and the position under its offset agree wherever a dot is whole seconds wide.
    const core::Position waypoint{1234, 1987};
    EXPECT_EQ(chart::positionAtOffset(chart::offsetOfPosition(waypoint)), waypoint);
}

}  // namespace
