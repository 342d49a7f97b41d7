// The target table: what each report leaves in it, how targets age and make room, and when a
// dangerous target rings the bell.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../src/features/ais/targets.h"
#include "../../src/platform/geodesy.h"
#include "ais_test_support.h"

namespace {

constexpr double latitude = 50;

// The point `north` and `east` nautical miles from 50° N 0° on the plane the approaches are worked
// out on.
platform::EarthPoint offOrigin(double north, double east) { return platform::offLocalPlane({latitude, 0}, {east, north}); }

// A position `north` and `east` nautical miles from 50° N 0°, in 1/10000 minute.
ais::ReportedPosition near(double north, double east) {
    const platform::EarthPoint point = offOrigin(north, east);
    ais::ReportedPosition position;
    position.latitude = static_cast<std::int32_t>(std::lround(point.latitudeDegrees * 600000));
    position.longitude = static_cast<std::int32_t>(std::lround(point.longitudeDegrees * 600000));
    return position;
}

ais::Message positionReport(std::uint32_t mmsi, double north, double east, double knots, double course, int type = 1) {
    ais::Message message;
    message.type = type;
    message.mmsi = mmsi;
    message.position = near(north, east);
    ais::Movement movement;
    movement.speed = static_cast<int>(std::lround(knots * 10));
    movement.course = static_cast<int>(std::lround(course * 10));
    message.movement = movement;
    return message;
}

ais::Message named(int type, std::uint32_t mmsi, const std::string& name) {
    ais::Message message;
    message.type = type;
    message.mmsi = mmsi;
    message.particulars.name = name;
    return message;
}

// The own ship at 50° N 0°, north at `knots`.
void ownShipFix(double seconds, double knots = 10, double north = 0) {
    ais::takeOwnShipFix({offOrigin(north, 0), knots, 0.0, seconds});
}

class AisTargets : public ::testing::Test {
protected:
    void SetUp() override {
        ais::clearTargets();
        ais::setLimits({});
    }
    void TearDown() override { ais::clearTargets(); }
};

TEST_F(AisTargets, WhatTheReportsLeave) {
    ais::takeMessage(positionReport(211000001, 1, 1, 12.5, 45), 0);
    ais::takeMessage(named(5, 211000001, "NORTHERN STAR"), 1);
    ais::takeSentence(aistest::sentence(aistest::classBPosition(244000002, 55, 958, 3121768, 31482480)), 2);
    ais::takeMessage(named(24, 244000002, "CHABLEU"), 3);
    ais::takeMessage(named(21, 992440001, "BUOY 7"), 4);
    ais::Message own = positionReport(211000009, 0, 0, 5, 0);
    own.source = ais::Source::OwnShip;
    ais::takeMessage(own, 5);
    ais::takeMessage(positionReport(0, 1, 1, 5, 0), 6);
    ais::takeMessage(positionReport(2112725, 1, 1, 0, 0, 4), 7);

    EXPECT_EQ(ais::targetTable().size(), 3u) << "no own ship, no MMSI 0, no base station";
    const ais::Target* a = ais::findTarget(211000001);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->stationClass, ais::StationClass::A);
    EXPECT_EQ(a->particulars.name, "NORTHERN STAR");
    EXPECT_EQ(ais::targetSpeedKnots(*a), 12.5);
    EXPECT_EQ(ais::targetCourseDegrees(*a), 45);
    EXPECT_EQ(a->lastHeardSeconds, 1) << "the name came later";
    EXPECT_EQ(a->positionSeconds, 0);
    const ais::Target* b = ais::findTarget(244000002);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->stationClass, ais::StationClass::B);
    EXPECT_EQ(b->particulars.name, "CHABLEU");
    EXPECT_EQ(b->position.longitude, 3121768);
    EXPECT_NEAR(ais::targetPoint(*b)->latitudeDegrees, 31482480 / 600000.0, 1e-12);
    EXPECT_FALSE(ais::targetHeadingDegrees(*b)) << "heading 511";
    EXPECT_EQ(ais::findTarget(992440001)->stationClass, ais::StationClass::AidToNavigation);
    EXPECT_FALSE(ais::targetPoint(*ais::findTarget(992440001))) << "no position heard yet";
}

TEST_F(AisTargets, PositionsNotAvailableOrOffTheEarthAreNoPositions) {
    struct Case {
        const char* name;
        std::int32_t longitude, latitude;
        bool plotted;
    } cases[] = {
        {"on the earth", -180 * 600000, 90 * 600000, true},
        {"longitude not available", ais::longitudeNotAvailable, 0, false},
        {"latitude not available", 0, ais::latitudeNotAvailable, false},
        {"longitude beyond 180° W", -180 * 600000 - 1, 0, false},
        {"latitude beyond 90° S", 0, -90 * 600000 - 1, false},
    };
    ownShipFix(0);
    for (const Case& c : cases) {
        ais::Message message = positionReport(211000001, 0, 0, 5, 0);
        message.position->longitude = c.longitude;
        message.position->latitude = c.latitude;
        ais::takeMessage(message, 1);
        const ais::Target& target = *ais::findTarget(211000001);
        EXPECT_EQ(ais::targetPoint(target).has_value(), c.plotted) << c.name;
        EXPECT_EQ(target.fromOwnShip.has_value(), c.plotted) << c.name;
        EXPECT_EQ(target.approach.has_value(), c.plotted) << c.name;
    }
    // Speed and course not available: a range, no approach; speed 0 without a course is still.
    ais::Message message = positionReport(211000001, 1, 0, 0, 0);
    message.movement->speed = ais::speedNotAvailable;
    ais::takeMessage(message, 2);
    EXPECT_TRUE(ais::findTarget(211000001)->fromOwnShip);
    EXPECT_FALSE(ais::findTarget(211000001)->approach);
    message.movement->speed = 0;
    message.movement->course = ais::courseNotAvailable;
    ais::takeMessage(message, 3);
    ASSERT_TRUE(ais::findTarget(211000001)->approach);
    EXPECT_NEAR(ais::findTarget(211000001)->approach->cpaNm, 0, 1e-3) << "straight ahead, still";
}

TEST_F(AisTargets, LostAfterSixMinutesDroppedAfterTwenty) {
    ais::takeMessage(positionReport(211000001, 1, 0, 5, 0), 100);
    struct Step {
        double seconds;
        bool kept, lost;
    } steps[] = {{100 + 360, true, false}, {100 + 361, true, true}, {100 + 1200, true, true}, {100 + 1201, false, false}};
    for (const Step& step : steps) {
        ais::ageTargets(step.seconds);
        const ais::Target* target = ais::findTarget(211000001);
        ASSERT_EQ(target != nullptr, step.kept) << step.seconds;
        if (target) {
            EXPECT_EQ(target->lost, step.lost) << step.seconds;
        }
    }
    // A report brings a lost target back.
    ais::takeMessage(positionReport(211000002, 1, 0, 5, 0), 0);
    ais::ageTargets(400);
    ais::takeMessage(named(5, 211000002, "BACK"), 401);
    EXPECT_FALSE(ais::findTarget(211000002)->lost);
}

TEST_F(AisTargets, AFullTableDropsTheTargetHeardLongestAgo) {
    for (std::uint32_t i = 0; i < ais::targetCapacity; ++i)
        ais::takeMessage(positionReport(200000000 + i, 1, 0, 5, 0), 0.1 * ((i + 7) % ais::targetCapacity));
    EXPECT_EQ(ais::targetTable().size(), ais::targetCapacity);
    ais::takeMessage(positionReport(300000000, 1, 0, 5, 0), 1000);
    EXPECT_EQ(ais::targetTable().size(), ais::targetCapacity);
    EXPECT_FALSE(ais::findTarget(200000000 + ais::targetCapacity - 7)) << "heard at 0 s";
    EXPECT_TRUE(ais::findTarget(200000000));
    EXPECT_TRUE(ais::findTarget(300000000));
    // The index stays right for every target after the move.
    for (const ais::Target& target : ais::targetTable()) EXPECT_EQ(ais::findTarget(target.mmsi), &target);
}

// A target reported 2 NM ahead of where the own ship is at `seconds` (north at 10 kn), `east` NM
// to starboard, heading south at 10 kn: its CPA is `east` in 6 minutes.
void aheadPassingAt(double east, double seconds, std::uint32_t mmsi = 211000001) {
    ais::takeMessage(positionReport(mmsi, 2 + seconds / 3600 * 10, east, 10, 180), seconds);
}

TEST_F(AisTargets, ADangerousTargetRingsOnceUntilItIsSafeAgain) {
    ownShipFix(0);
    aheadPassingAt(0.1, 0);
    const ais::Target* target = ais::findTarget(211000001);
    ASSERT_TRUE(target->approach);
    EXPECT_NEAR(target->approach->cpaNm, 0.1, 1e-3);
    EXPECT_NEAR(target->approach->tcpaMinutes, 6, 1e-3);
    EXPECT_TRUE(target->dangerous);
    EXPECT_TRUE(ais::takeWarning());
    EXPECT_FALSE(ais::takeWarning()) << "once";
    // Reports and fixes go on as before: still dangerous, no second bell.
    for (double seconds = 10; seconds <= 60; seconds += 10) {
        ownShipFix(seconds, 10, seconds / 3600 * 10);
        aheadPassingAt(0.1, seconds);
        EXPECT_TRUE(ais::findTarget(211000001)->dangerous) << seconds;
        EXPECT_FALSE(ais::takeWarning()) << seconds;
    }
    // A CPA that wavers about the limit rings no more...
    for (double east : {0.55, 0.45, 0.58, 0.3}) {
        aheadPassingAt(east, 60);
        EXPECT_FALSE(ais::takeWarning()) << east;
    }
    // ...but once the target is clearly safe, it rings when it is dangerous again.
    aheadPassingAt(0.7, 60);
    EXPECT_FALSE(ais::findTarget(211000001)->dangerous);
    EXPECT_FALSE(ais::takeWarning());
    aheadPassingAt(0.2, 60);
    EXPECT_TRUE(ais::takeWarning());
    // Passed: the TCPA goes below zero, safe again.
    ownShipFix(60 + 10 * 60, 10, (60 + 10 * 60) / 3600.0 * 10);
    EXPECT_FALSE(ais::findTarget(211000001)->dangerous);
    EXPECT_LT(ais::findTarget(211000001)->approach->tcpaMinutes, 0);
}

TEST_F(AisTargets, EveryDangerousTargetIsMarked) {
    ownShipFix(0);
    aheadPassingAt(0.1, 0, 211000001);
    aheadPassingAt(-0.3, 0, 211000002);
    aheadPassingAt(1.5, 0, 211000003);
    EXPECT_TRUE(ais::findTarget(211000001)->dangerous);
    EXPECT_TRUE(ais::findTarget(211000002)->dangerous);
    EXPECT_FALSE(ais::findTarget(211000003)->dangerous);
    EXPECT_TRUE(ais::takeWarning());
}

TEST_F(AisTargets, TheDangerWindow) {
    struct Case {
        const char* name;
        double east, aheadNm;
        ais::Limits limits;
        bool dangerous;
    } cases[] = {
        {"CPA just under the limit", 0.49, 2, {}, true},
        {"CPA just over the limit", 0.51, 2, {}, false},
        // Closing at 20 knots.
        {"TCPA 11.7 minutes", 0, 20 * 11.7 / 60, {}, true},
        {"TCPA 12.3 minutes", 0, 20 * 12.3 / 60, {}, false},
        {"a wider CPA limit", 0.8, 2, {1.0, 12}, true},
        {"a shorter TCPA limit", 0, 2, {0.5, 5}, false},
    };
    for (const Case& c : cases) {
        ais::clearTargets();
        ais::setLimits(c.limits);
        ownShipFix(0);
        ais::takeMessage(positionReport(211000001, c.aheadNm, c.east, 10, 180), 0);
        EXPECT_EQ(ais::findTarget(211000001)->dangerous, c.dangerous) << c.name;
    }
    // Limits changed later apply at once.
    ais::setLimits({0.5, 12});
    EXPECT_TRUE(ais::findTarget(211000001)->dangerous);
}

TEST_F(AisTargets, MooredTheMarksStayAndTheBellKeepsQuiet) {
    ownShipFix(0, 0.4);
    ais::takeMessage(positionReport(211000001, 1, 0, 6, 180), 0);
    EXPECT_TRUE(ais::findTarget(211000001)->dangerous);
    EXPECT_FALSE(ais::takeWarning());
    // Casting off with the target still coming: the bell it was owed rings now.
    ownShipFix(1, 3);
    EXPECT_TRUE(ais::findTarget(211000001)->dangerous);
    EXPECT_TRUE(ais::takeWarning());
}

TEST_F(AisTargets, LostTargetsAndAidsAreNeverDangerous) {
    ownShipFix(0);
    aheadPassingAt(0, 0, 211000001);
    ais::Message aid = positionReport(992440001, 1, 0, 0, 0, 21);
    aid.movement.reset();
    ais::takeMessage(aid, 0);
    EXPECT_TRUE(ais::findTarget(211000001)->dangerous);
    EXPECT_FALSE(ais::findTarget(992440001)->dangerous);
    EXPECT_FALSE(ais::findTarget(992440001)->approach);
    EXPECT_NEAR(ais::findTarget(992440001)->fromOwnShip->rangeNm, 1, 1e-3);
    ais::ageTargets(ais::lostAfterSeconds + 1);
    EXPECT_TRUE(ais::findTarget(211000001)->lost);
    EXPECT_FALSE(ais::findTarget(211000001)->dangerous);
}

TEST_F(AisTargets, NearestFirst) {
    ais::takeMessage(positionReport(211000003, 3, 0, 0, 0), 0);
    ais::takeMessage(positionReport(211000001, 1, 0, 0, 0), 0);
    ais::takeMessage(named(5, 211000000, "NO POSITION"), 0);
    ais::takeMessage(positionReport(211000002, 0, -2, 0, 0), 0);
    ownShipFix(0);
    std::vector<std::uint32_t> order;
    for (const ais::Target* target : ais::targetsNearestFirst()) order.push_back(target->mmsi);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{211000001, 211000002, 211000003, 211000000}));
}

TEST_F(AisTargets, GarbledOwnShipFixesAreLeftOut) {
    ais::takeMessage(positionReport(211000001, 1, 0, 0, 0), 0);
    ais::takeOwnShipFix({{std::nan(""), 0}, 5.0, 0.0, 0});
    ais::takeOwnShipFix({{95, 0}, 5.0, 0.0, 0});
    EXPECT_FALSE(ais::findTarget(211000001)->fromOwnShip);
    // A speed beyond any vessel's is no speed: the own ship is taken as still.
    ais::takeOwnShipFix({{latitude, 0}, 1e30, 0.0, 0});
    ASSERT_TRUE(ais::findTarget(211000001)->approach);
    EXPECT_NEAR(ais::findTarget(211000001)->approach->cpaNm, 1, 1e-3);
}

}  // namespace
