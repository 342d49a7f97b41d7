// The route step at each fix: arrival within 0.5 km (in kilometres whatever the display unit), the
// alert of ten bells, the move to the next waypoint, and the final destination that stays the
// target and rings again at every later arrival.
#include <gtest/gtest.h>

#include "../../src/chart/ownship.h"
#include "../../src/platform/graphics.h"
#include "../../src/route/route.h"
#include "../support/fake_backend.h"

namespace {

// Each test steers the one route that activeRoute() hands out, so the fixture keeps a copy in
// SetUp and puts it back in TearDown. The fake backend counts the bells.
class RouteStep : public ::testing::Test {
protected:
    testsupport::FakeBackend backend;
    route::ActiveRoute saved;

    void SetUp() override {
        platform::installBackend(&backend);
        platform::graphicsReset();
        // Copied before the next line overwrites the route; the other way round, TearDown would
        // restore the test's own waypoints.
        saved = route::activeRoute();
        threeWaypointsHeadingForTheFirst();
    }
    void TearDown() override {
        route::editActiveRoute() = saved;
        chart::resetOwnShip();
        platform::installBackend(nullptr);
    }

    // Waypoints count from 1, as {longitude, latitude} in seconds of arc. nextTarget is a copy of
    // the waypoint, not a reference, so it has to be set along with nextIndex.
    static void threeWaypointsHeadingForTheFirst() {
        route::ActiveRoute& r = route::editActiveRoute();
        r = route::ActiveRoute{};
        r.count = 3;
        r.waypoints[1] = {487000, 124000};
        r.waypoints[2] = {487600, 124000};
        r.waypoints[3] = {487600, 124600};
        r.finalDestination = r.waypoints[3];
        r.nextIndex = 1;
        r.nextTarget = r.waypoints[1];
    }

    // The position goes in first, because the step is to judge this fix and not the one before.
    void fixAt(core::Position position) {
        chart::setFixPosition(position);
        route::routeStep();
    }
};

TEST_F(RouteStep, ArrivalIsWithinHalfAKilometre) {
    const struct {
        const char* name;
        core::Position fix;
        int bells, nextIndex;
    } cases[] = {
        // 16 seconds are 0.494 km, 17 seconds 0.525 km.
        {"16 s north is an arrival", {487000, 124016}, 10, 2},
        {"17 s north is not", {487000, 124017}, 0, 1},
        {"on the waypoint", {487000, 124000}, 10, 2},
        {"far away", {480000, 120000}, 0, 1},
    };
    // An arrival moves nextIndex on and the bells add up, so both are set back for each case.
    for (const auto& c : cases) {
        threeWaypointsHeadingForTheFirst();
        backend.bells = 0;
        fixAt(c.fix);
        EXPECT_EQ(backend.bells, c.bells) << c.name;
        EXPECT_EQ(route::activeRoute().nextIndex, c.nextIndex) << c.name;
        EXPECT_EQ(route::activeRoute().nextTarget, route::activeRoute().waypoints[c.nextIndex]) << c.name;
    }
}

TEST_F(RouteStep, TheFinalDestinationStaysTheTargetAndRingsAgain) {
    fixAt({487000, 124000});
    fixAt({487600, 124000});
    EXPECT_EQ(route::activeRoute().nextIndex, 3);
    EXPECT_EQ(backend.bells, 20);
    fixAt({487600, 124600});
    EXPECT_EQ(backend.bells, 30);
    EXPECT_EQ(route::activeRoute().nextIndex, 3);
    EXPECT_EQ(route::activeRoute().nextTarget, (core::Position{487600, 124600}));
    // Five seconds east of WP3 is still inside the circle: ten more bells, 30 to 40.
    fixAt({487605, 124600});
    EXPECT_EQ(backend.bells, 40);
    EXPECT_EQ(route::activeRoute().nextIndex, 3);
}

TEST_F(RouteStep, NoRouteInUseDoesNothing) {
    // Index 0 alone means no route in use; the waypoints stay filled and the fix lies right on
    // WP1.
    route::editActiveRoute().nextIndex = 0;
    // Marker values: a step that measured the leg anyway would overwrite the 7 and the 45.
    route::setMeasuredLeg(7, 45);
    fixAt({487000, 124000});
    EXPECT_EQ(backend.bells, 0);
    EXPECT_EQ(route::leg().legDistance, 7);
    EXPECT_EQ(route::leg().legBearing, 45);
}

}  // namespace
