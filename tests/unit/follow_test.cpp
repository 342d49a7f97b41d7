// The chart that follows the own ship: which dots of the chart window are near its edge.
#include <gtest/gtest.h>

#include "features/follow/follow.h"

namespace {

TEST(FollowOwnShip, ATenthOfTheWindowsWidthOrHeightFromItsEdgeIsNearIt) {
    struct Case {
        int x, y;
        bool near;
    };
    // The window is dots 0 to 500 across and 0 to 399 down: 50 dots and 40 dots from its edges.
    const Case cases[] = {
        {250, 200, false}, {50, 200, false},  {49, 200, true},  {450, 200, false}, {451, 200, true},
        {250, 40, false},  {250, 39, true},   {250, 359, false}, {250, 360, true},  {-3, 200, true},
        {700, 200, true},  {250, -1000, true}, {50, 40, false},  {450, 359, false},
    };
    for (const Case& c : cases) EXPECT_EQ(follow::nearChartEdge(c.x, c.y), c.near) << "(" << c.x << ", " << c.y << ")";
}

}  // namespace
