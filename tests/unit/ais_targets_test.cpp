// The target table: what each report leaves in it, how targets age and make room, and when a
// dangerous target rings the bell.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../src/features/ais/targets.h"
#include "../../src/platform/geodesy.h"
#include "ais_test_support.h"

namespace {

// The tests work close to this point, where a mile to the north is a sixtieth of a degree of
// latitude; the expected alarm places are worked out from that.
constexpr double latitude = 50;

// The point `north` and `east` nautical miles from 50° N 0° on the plane the approaches are worked
// out on.
platform::EarthPoint offOrigin(double north, double east) { return platform::offLocalPlane({latitude, 0}, {east, north}); }

// A position `north` and `east` nautical miles from 50° N 0°, in 1/10000 minute.
ais::ReportedPosition near(double north, double east) {
    const platform::EarthPoint point = offOrigin(north, east);
    ais::ReportedPosition position;
    // A degree is 60 * 10000 = 600000 units, so 50° becomes 30000000, and even 180° fits in 32
    // bits. Rounding to whole units moves a point by a small fraction of a thousandth of a mile,
    // which is why distances are compared with a tolerance of 1e-3.
    position.latitude = static_cast<std::int32_t>(std::lround(point.latitudeDegrees * 600000));
    position.longitude = static_cast<std::int32_t>(std::lround(point.longitudeDegrees * 600000));
    return position;
}

// Builds a report as if already decoded, past the sentence and bit reading. The navigation status
// is left at its default; tests that need a status, or a speed or course not available, overwrite
// the field afterwards.
ais::Message positionReport(std::uint32_t mmsi, double north, double east, double knots, double course, int type = 1) {
    ais::Message message;
    message.type = type;
    message.mmsi = mmsi;
    message.position = near(north, east);
    ais::Movement movement;
    // Speed and course are held in tenths: 12.5 knots becomes 125 and 45 degrees becomes 450.
    movement.speed = static_cast<int>(std::lround(knots * 10));
    movement.course = static_cast<int>(std::lround(course * 10));
    message.movement = movement;
    return message;
}

// A report without position or movement, to show what a target keeps from its other reports when
// only the name arrives.
ais::Message named(int type, std::uint32_t mmsi, const std::string& name) {
    ais::Message message;
    message.type = type;
    message.mmsi = mmsi;
    message.particulars.name = name;
    return message;
}

// The own ship at 50° N 0°, north at `knots`.
void ownShipFix(double seconds, double knots = 10, double north = 0) {
    // The course is given as 0, north. The fix has to be repeated with a new `north` when a test
    // lets time pass and wants the own ship to have sailed on.
    ais::takeOwnShipFix({offOrigin(north, 0), knots, 0.0, seconds});
}

// A target reported 2 NM ahead of where the own ship is at `seconds` (north at 10 kn), `east` NM
// to starboard, heading south at 10 kn: its CPA is `east` in 6 minutes.
void aheadPassingAt(double east, double seconds, std::uint32_t mmsi = 211000001) {
    // The own ship's run since second 0 is added to the 2 miles: at 60 s that is 60 / 3600 * 10 =
    // 0.167 NM. The two close at 20 knots, so 2 miles take 6 minutes, whatever the second,
    // provided the own ship's fix is kept in step.
    ais::takeMessage(positionReport(mmsi, 2 + seconds / 3600 * 10, east, 10, 180), seconds);
}

// Targets, limits and alarms are kept by their modules and not by the fixture, so they would pass
// from one test to the next. They are cleared on both sides of each test; the limits go back to
// their defaults at the start of the next one.
class AisTargets : public ::testing::Test {
protected:
    void SetUp() override {
        ais::clearTargets();
        ais::setLimits({});
        alarms::resetState();
    }
    void TearDown() override {
        ais::clearTargets();
        alarms::resetState();
    }
};

// Reports of different types under one MMSI add up in one target, each leaving alone what it does
// not carry. The last three messages must leave nothing at all.
TEST_F(AisTargets, WhatTheReportsLeave) {
    ais::takeMessage(positionReport(211000001, 1, 1, 12.5, 45), 0);
    ais::takeMessage(named(5, 211000001, "NORTHERN STAR"), 1);
    // This one goes in as a sentence, so the path from the text of the line through decoding to
    // the table is run as well.
    ais::takeSentence(aistest::sentence(aistest::classBPosition(244000002, 55, 958, 3121768, 31482480)), 2);
    ais::takeMessage(named(24, 244000002, "CHABLEU"), 3);
    ais::takeMessage(named(21, 992440001, "BUOY 7"), 4);
    ais::Message own = positionReport(211000009, 0, 0, 5, 0);
    own.source = ais::Source::OwnShip;
    ais::takeMessage(own, 5);
    ais::takeMessage(positionReport(0, 1, 1, 5, 0), 6);
    ais::takeMessage(positionReport(2112725, 1, 1, 0, 0, 4), 7);

    EXPECT_EQ(ais::targetTable().size(), 3u) << "no own ship, no MMSI 0, no base station";
    // findTarget points at the element in the table itself, so the pointers are fetched after the
    // last message, when the table no longer changes.
    const ais::Target* a = ais::findTarget(211000001);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->stationClass, ais::StationClass::A);
    EXPECT_EQ(a->particulars.name, "NORTHERN STAR");
    EXPECT_EQ(ais::targetSpeedKnots(*a), 12.5);
    EXPECT_EQ(ais::targetCourseDegrees(*a), 45);
    // The two times are kept apart: hearing the name at 1 s shows that the target is alive, but
    // its position is still that of second 0.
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

// The limits themselves, 180° W and 90° N, still count as positions; one unit of 1/10000 minute
// beyond is refused. All cases use the same MMSI, so a report without a usable position must also
// take away the one plotted before it.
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
        // Speed and course are known here, so only the position decides whether there is a range
        // and an approach.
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
    // A speed of 0 needs no course to be worked with. The own ship runs north at 10 knots straight
    // at the target a mile ahead, hence the CPA of 0.
    message.movement->speed = 0;
    message.movement->course = ais::courseNotAvailable;
    ais::takeMessage(message, 3);
    ASSERT_TRUE(ais::findTarget(211000001)->approach);
    EXPECT_NEAR(ais::findTarget(211000001)->approach->cpaNm, 0, 1e-3) << "straight ahead, still";
}

TEST_F(AisTargets, LostAfterAboutThreeMissedReportsDroppedAfterTwentyMinutes) {
    // The seconds of silence after which a target is lost, by its class, speed and status.
    struct Case {
        const char* name;
        int type;
        double knots;
        int status;  // -1: none sent
        // For the moving targets this is three and a half reporting intervals: 10 s gives 35, 6 s
        // gives 21, 2 s gives 7 and 30 s gives 105. The anchored and the slow one have 360. The
        // moored one making 8 knots is judged by its speed and not by its status.
        double lostAfter;
    } cases[] = {
        {"class A under way, 5 kn", 1, 5, 0, 35},
        {"class A at 18 kn", 1, 18, 0, 21},
        {"class A at 30 kn", 3, 30, 0, 7},
        {"class A at anchor", 1, 0.2, 1, 360},
        {"class A moored but making 8 kn", 1, 8, 5, 35},
        {"class B at 6 kn", 18, 6, -1, 105},
        {"class B slow", 18, 1, -1, 360},
    };
    for (const Case& c : cases) {
        ais::clearTargets();
        ais::Message message = positionReport(211000001, 1, 0, c.knots, 0, c.type);
        if (c.status >= 0) message.movement->navigationStatus = c.status;
        ais::takeMessage(message, 100);
        EXPECT_EQ(ais::lostAfterSecondsOf(*ais::findTarget(211000001)), c.lostAfter) << c.name;
        // The limit itself is still in time: a target silent for exactly this long is kept, and
        // one second more makes it lost.
        ais::ageTargets(100 + c.lostAfter);
        EXPECT_FALSE(ais::findTarget(211000001)->lost) << c.name;
        ais::ageTargets(100 + c.lostAfter + 1);
        EXPECT_TRUE(ais::findTarget(211000001)->lost) << c.name;
    }
    // The table is not cleared after the last case, so this report falls on the same target and
    // sets its time of hearing back to 0. 1200 s is exactly twenty minutes, which is still kept.
    ais::takeMessage(positionReport(211000001, 1, 0, 0, 0, 21), 0);
    ais::ageTargets(1200);
    EXPECT_TRUE(ais::findTarget(211000001));
    ais::ageTargets(1201);
    EXPECT_FALSE(ais::findTarget(211000001)) << "dropped after 20 minutes";
    // A report brings a lost target back.
    ais::takeMessage(positionReport(211000002, 1, 0, 5, 0), 0);
    // Past the 35 s for class A at 5 knots but short of the twenty minutes, so the target is lost
    // and still in the table.
    ais::ageTargets(400);
    EXPECT_TRUE(ais::findTarget(211000002)->lost);
    // Any report counts as hearing the target, even one without a position.
    ais::takeMessage(named(5, 211000002, "BACK"), 401);
    EXPECT_FALSE(ais::findTarget(211000002)->lost);
}

// No own-ship fix is given, so there are no ranges to choose by, and at 30 s no target has passed
// the 35 s that would make it lost. That leaves the time of hearing. The times are shifted by
// seven against the order of arrival, so that the oldest is not simply the first in the table.
TEST_F(AisTargets, AFullTableDropsTheTargetHeardLongestAgo) {
    for (std::uint32_t i = 0; i < ais::targetCapacity; ++i)
        ais::takeMessage(positionReport(200000000 + i, 1, 0, 5, 0), 0.1 * ((i + 7) % ais::targetCapacity));
    EXPECT_EQ(ais::targetTable().size(), ais::targetCapacity);
    ais::takeMessage(positionReport(300000000, 1, 0, 5, 0), 30);
    EXPECT_EQ(ais::targetTable().size(), ais::targetCapacity);
    // For this index (i + 7) % targetCapacity is 0, which makes it the one heard at 0 s; the first
    // target was heard at 0.7 s.
    EXPECT_FALSE(ais::findTarget(200000000 + ais::targetCapacity - 7)) << "heard at 0 s";
    EXPECT_TRUE(ais::findTarget(200000000));
    EXPECT_TRUE(ais::findTarget(300000000));
    // The index stays right for every target after the move.
    for (const ais::Target& target : ais::targetTable()) EXPECT_EQ(ais::findTarget(target.mmsi), &target);
}

// With an own-ship fix the age alone no longer decides. By age the first four would go before all
// others; instead the dangerous and the near stay, and among the rest the range counts.
TEST_F(AisTargets, AFullTableKeepsTheDangerousAndTheNearForDistantNewcomers) {
    ownShipFix(0);
    aheadPassingAt(0.003, 0, 211000001);              // dangerous, CPA 0.003 NM
    // The own ship would pass it a mile off, so it is not dangerous. What protects it is its range
    // of about 1.8 NM.
    ais::takeMessage(positionReport(211000002, 1.5, 1, 0, 0), 0);  // near, still, within the alarm range
    ais::takeMessage(positionReport(211000003, 40, 0, 5, 0), 0);   // far, heard at once
    ais::takeMessage(positionReport(211000004, 20, 0, 5, 0), 0);
    ASSERT_TRUE(ais::findTarget(211000001)->dangerous);
    // 4,000 distant newcomers within 4 seconds, each heard once: the four above are heard
    // longest ago of all.
    for (std::uint32_t i = 0; i < 4000; ++i)
        ais::takeMessage(positionReport(300000000 + i, 30 + i % 7, 10, 5, 0), 0.001 * (i + 1));
    // The newcomers lie about 31.6 to 37.4 NM off, so the target at 40 NM is the farthest of all
    // and the first to go. All is over within 4 s, so none is lost.
    EXPECT_EQ(ais::targetTable().size(), ais::targetCapacity);
    EXPECT_TRUE(ais::findTarget(211000001)) << "the dangerous target stays";
    EXPECT_TRUE(ais::findTarget(211000001)->dangerous);
    EXPECT_TRUE(ais::findTarget(211000002)) << "the near target stays";
    EXPECT_TRUE(ais::findTarget(300000000 + 3999)) << "the newest came in";
    // Of the others the farthest went first: the target 40 NM off before the one 20 NM off.
    EXPECT_FALSE(ais::findTarget(211000003));
    // Comparing addresses and not only numbers shows that the index leads to the very element,
    // also after others have been moved into freed places.
    for (const ais::Target& target : ais::targetTable()) EXPECT_EQ(ais::findTarget(target.mmsi), &target);
}

TEST_F(AisTargets, AFullTableDropsTheLostBeforeTheFarthest) {
    ownShipFix(0);
    ais::takeMessage(positionReport(211000001, 10, 0, 5, 0), 0);   // lost by the time the table fills
    for (std::uint32_t i = 1; i < ais::targetCapacity; ++i)
        ais::takeMessage(positionReport(200000000 + i, 30, 0, 5, 0), 60);
    // Nothing here calls ageTargets: taking the messages at 60 s is enough to mark a target lost
    // that has been silent longer than its 35 s. With the others it fills the table exactly, so
    // the next newcomer needs a place.
    EXPECT_TRUE(ais::findTarget(211000001)->lost);
    ais::takeMessage(positionReport(300000000, 30, 0, 5, 0), 61);
    EXPECT_FALSE(ais::findTarget(211000001)) << "lost: the first to go, though nearer";
}

// The bell follows the change from safe to dangerous, not the state. The limit for becoming safe
// lies beyond the one for becoming dangerous, so small changes of the CPA do not make it ring
// again and again.
TEST_F(AisTargets, ADangerousTargetRingsOnceUntilItIsSafeAgain) {
    ownShipFix(0);
    aheadPassingAt(0.1, 0);
    const ais::Target* target = ais::findTarget(211000001);
    ASSERT_TRUE(target->approach);
    EXPECT_NEAR(target->approach->cpaNm, 0.1, 1e-3);
    EXPECT_NEAR(target->approach->tcpaMinutes, 6, 1e-3);
    EXPECT_TRUE(target->dangerous);
    EXPECT_TRUE(ais::takeWarning());
    // Taking the warning also clears it, so the second call finds nothing until another target, or
    // this one anew, becomes dangerous.
    EXPECT_FALSE(ais::takeWarning()) << "once";
    // Reports and fixes go on as before: still dangerous, no second bell.
    for (double seconds = 10; seconds <= 60; seconds += 10) {
        // The own ship is moved along at its 10 knots, so each round shows the same picture, a CPA
        // of 0.1 NM in 6 minutes.
        ownShipFix(seconds, 10, seconds / 3600 * 10);
        aheadPassingAt(0.1, seconds);
        EXPECT_TRUE(ais::findTarget(211000001)->dangerous) << seconds;
        EXPECT_FALSE(ais::takeWarning()) << seconds;
    }
    // A CPA that wavers about the limit rings no more...
    for (double east : {0.55, 0.45, 0.58, 0.3}) {
        // 0.55 and 0.58 are over the limit of 0.5 but not far enough to count as safe, so the
        // return to 0.45 or 0.3 is not a new danger.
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
    // Passing to port gives a negative `east`; the CPA is a distance, so the side makes no
    // difference.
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
    // The last case left this target safe under its shorter TCPA limit. No report or fix has come
    // since, so setting the limits must itself work out the danger again.
    EXPECT_TRUE(ais::findTarget(211000001)->dangerous);
}

// A stopped own ship does not silence the alarm: a target at 6 knots covers the mile in 10
// minutes, and in about 9.4 against 0.4 knots. A moored status does not count against a speed of 8
// knots, which with the own ship's 3 closes the mile in about 5.5 minutes.
TEST_F(AisTargets, AMovingTargetRingsWhateverTheOwnShipDoesAStillOneNever) {
    // A target a mile ahead of the own ship (north), coming straight at it or lying there.
    struct Case {
        const char* name;
        double ownKnots;
        double targetKnots;
        int status;
        bool dangerous;
    } cases[] = {
        {"own ship ghosting at 0.4 kn, target at 6 kn", 0.4, 6, 0, true},
        {"own ship stopped, target at 6 kn", 0, 6, 0, true},
        {"own ship at 3 kn, target moored", 3, 0, 5, false},
        {"own ship at 3 kn, target at anchor swinging at 0.8 kn", 3, 0.8, 1, false},
        {"own ship at 3 kn, target aground", 3, 0.3, 6, false},
        {"own ship at 3 kn, target still at 0.4 kn", 3, 0.4, 0, false},
        {"own ship at 3 kn, target moored by its status but making 8 kn", 3, 8, 5, true},
    };
    for (const Case& c : cases) {
        ais::clearTargets();
        // The cases share one MMSI, so an alarm left from the case before would be found again at
        // the end of this one.
        alarms::resetState();
        ownShipFix(0, c.ownKnots);
        // The own ship heads north; the target heads south, or lies a cable off its track.
        ais::Message message = positionReport(211000001, 1, c.targetKnots < 0.5 ? 0.05 : 0, c.targetKnots, 180);
        message.movement->navigationStatus = c.status;
        ais::takeMessage(message, 0);
        EXPECT_EQ(ais::findTarget(211000001)->dangerous, c.dangerous) << c.name;
        // Asked in every case, also where no warning is expected, because the call clears the
        // warning for the next case.
        EXPECT_EQ(ais::takeWarning(), c.dangerous) << c.name;
        EXPECT_EQ(alarms::find(alarms::Kind::Approach, 211000001u) != nullptr, c.dangerous) << c.name;
    }
}

TEST_F(AisTargets, TheApproachAlarmStandsUntilTheTargetIsClearlySafe) {
    ownShipFix(0);
    aheadPassingAt(0.1, 0);
    const alarms::Alarm* alarm = alarms::find(alarms::Kind::Approach, 211000001u);
    ASSERT_TRUE(alarm);
    // The text carries the MMSI, the CPA to two decimals and the time to it in whole minutes.
    EXPECT_EQ(alarm->text, "接近 211000001 CPA 0.10NM 6分後");
    ASSERT_TRUE(alarm->place);
    EXPECT_NEAR(alarm->place->latitudeDegrees, latitude + 2.0 / 60, 1e-4);
    // The alarm follows the same two limits as the bell: 0.55 NM would not raise it, but does not
    // end it either.
    aheadPassingAt(0.55, 0);
    EXPECT_TRUE(alarms::find(alarms::Kind::Approach, 211000001u)) << "wavering about the limit";
    aheadPassingAt(0.7, 0);
    EXPECT_FALSE(alarms::find(alarms::Kind::Approach, 211000001u)) << "clearly safe: gone";
    // A vessel that stops where it would pass close is no danger any more: its alarm goes.
    aheadPassingAt(0.1, 0);
    ASSERT_TRUE(alarms::find(alarms::Kind::Approach, 211000001u));
    // By the figures alone it would still be a danger: the own ship would pass 0.1 NM off in about
    // 2 / 10.2 * 60 = 11.8 minutes, inside both limits. The alarm goes because the target, at 0.2
    // knots, counts as lying still.
    ais::takeMessage(positionReport(211000001, 2, 0.1, 0.2, 180), 1);
    EXPECT_FALSE(ais::findTarget(211000001)->dangerous);
    EXPECT_FALSE(alarms::find(alarms::Kind::Approach, 211000001u)) << "at rest: gone";
}

TEST_F(AisTargets, ADangerousTargetThatFallsSilentRaisesItsOwnAlarm) {
    ownShipFix(0);
    aheadPassingAt(0, 0);
    // It is astern on the same course and slower, so it falls behind. At 5 knots it too is lost
    // after 35 s, which shows that being lost is not enough to raise the alarm.
    ais::takeMessage(positionReport(211000002, -1, 1.5, 5, 0), 0);  // not dangerous
    ASSERT_TRUE(ais::findTarget(211000001)->dangerous);
    // Class A at 10 kn reports every 10 s: lost after 35 s without one.
    ais::ageTargets(35);
    EXPECT_FALSE(alarms::find(alarms::Kind::LostTarget, 211000001u));
    ais::ageTargets(36);
    EXPECT_TRUE(ais::findTarget(211000001)->lost);
    EXPECT_FALSE(ais::findTarget(211000001)->dangerous);
    // The approach alarm is replaced and not joined by the lost one, as there is no longer a fresh
    // report to work out an approach from.
    EXPECT_FALSE(alarms::find(alarms::Kind::Approach, 211000001u));
    EXPECT_FALSE(alarms::find(alarms::Kind::LostTarget, 211000002u)) << "it was not dangerous";
    const alarms::Alarm* lost = alarms::find(alarms::Kind::LostTarget, 211000001u);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->state, alarms::State::New);
    ASSERT_TRUE(lost->place);
    ASSERT_TRUE(lost->reckonedPlace);
    EXPECT_NEAR(lost->place->latitudeDegrees, latitude + 2.0 / 60, 1e-4) << "where it was last heard";
    // 36 s south at 10 kn: 0.1 NM.
    EXPECT_NEAR(lost->reckonedPlace->latitudeDegrees, latitude + 1.9 / 60, 1e-4) << "where it is reckoned now";
    // At 10 knots a mile takes 360 s, so after 96 s the target is reckoned 0.267 NM south of its
    // last position. Aging moves the reckoned place of the alarm that already stands.
    ais::ageTargets(96);
    EXPECT_NEAR(alarms::find(alarms::Kind::LostTarget, 211000001u)->reckonedPlace->latitudeDegrees,
                latitude + (2 - 96 / 360.0) / 60, 1e-4);
    // Heard again: the lost alarm goes, the approach alarm is back.
    aheadPassingAt(0, 100);
    EXPECT_FALSE(alarms::find(alarms::Kind::LostTarget, 211000001u));
    EXPECT_TRUE(alarms::find(alarms::Kind::Approach, 211000001u));
}

// The target moves west and the own ship north at equal speeds, so the target crosses the own
// ship's plane at 45 degrees, and the CPA is 0.5 / √2 = 0.354 NM.
TEST_F(AisTargets, AnOwnShipWithoutACourseKeepsItsLastOneForAWhile) {
    // A target 0.5 NM east heading west at 10 kn; the own ship makes 10 kn north, then its
    // receiver leaves the course empty. Taken as stopped, the CPA would be 0; north, 0.354.
    ais::takeOwnShipFix({{latitude, 0}, 10.0, 0.0, 0});
    ais::takeMessage(positionReport(211000001, 0, 0.5, 10, 270), 0);
    EXPECT_NEAR(ais::findTarget(211000001)->approach->cpaNm, 0.354, 1e-3);
    // The last second of the time allowed still counts; one second more and the course is unknown.
    // The target is reported again at the same place so that only the age of the course differs.
    ais::takeOwnShipFix({{latitude, 0}, 10.0, std::nullopt, ais::ownCourseKeptSeconds});
    ais::takeMessage(positionReport(211000001, 0, 0.5, 10, 270), ais::ownCourseKeptSeconds);
    ASSERT_TRUE(ais::findTarget(211000001)->approach);
    EXPECT_NEAR(ais::findTarget(211000001)->approach->cpaNm, 0.354, 1e-3) << "the last course";
    ais::takeOwnShipFix({{latitude, 0}, 10.0, std::nullopt, ais::ownCourseKeptSeconds + 1});
    // A ship making 10 knots in an unknown direction allows no approach, and the old one must not
    // be left standing.
    EXPECT_FALSE(ais::findTarget(211000001)->approach) << "then unknown";
    EXPECT_TRUE(ais::findTarget(211000001)->fromOwnShip) << "the range stays";
    // Barely moving without a course is still.
    ais::takeOwnShipFix({{latitude, 0}, 0.2, std::nullopt, 300});
    ASSERT_TRUE(ais::findTarget(211000001)->approach);
}

// The MMSI makes a distress device: a vessel that sends the same text and status raises nothing. A
// safety text is added to the alarm's text, but one that tells of a test keeps the alarm from
// being raised.
TEST_F(AisTargets, DistressDevicesAreAlarmsOfTheirOwn) {
    struct Case {
        const char* name;
        std::uint32_t mmsi;
        const char* safetyText;  // null: none sent
        bool alarm;
        const char* text;
    } cases[] = {
        {"AIS-SART", 970123456, nullptr, true, "遭難信号 AIS-SART 970123456"},
        {"AIS-SART active", 970123456, "SART ACTIVE", true, "遭難信号 AIS-SART 970123456 SART ACTIVE"},
        {"AIS-SART in test", 970123456, "SART TEST", false, ""},
        {"AIS MOB", 972000011, "MOB ACTIVE", true, "遭難信号 AIS-MOB 972000011 MOB ACTIVE"},
        {"EPIRB-AIS", 974000022, nullptr, true, "遭難信号 EPIRB-AIS 974000022"},
        {"a vessel's safety text", 211000001, "SART ACTIVE", false, ""},
    };
    for (const Case& c : cases) {
        ais::clearTargets();
        alarms::resetState();
        ownShipFix(0);
        if (c.safetyText) {
            ais::Message text;
            // This 14 is the type of the message with the safety text, while the 14 given to the
            // report below is a navigation status. The text comes first, so that it is already
            // known when the position arrives.
            text.type = 14;
            text.mmsi = c.mmsi;
            text.safetyText = c.safetyText;
            ais::takeMessage(text, 0);
        }
        ais::Message report = positionReport(c.mmsi, 1, 1, 0, 0);
        report.movement->navigationStatus = 14;
        ais::takeMessage(report, 1);
        const alarms::Alarm* alarm = alarms::find(alarms::Kind::Sart, c.mmsi);
        ASSERT_EQ(alarm != nullptr, c.alarm) << c.name;
        // Without an alarm there is nothing more to look at, and the lines below read through the
        // pointer.
        if (!alarm) continue;
        EXPECT_EQ(alarm->text, c.text) << c.name;
        ASSERT_TRUE(alarm->place) << c.name;
        EXPECT_NEAR(alarm->place->latitudeDegrees, latitude + 1.0 / 60, 1e-4) << c.name;
        EXPECT_FALSE(ais::findTarget(c.mmsi)->dangerous) << c.name << ": still, so no approach alarm";
    }
    // Its alarm goes with it when it is dropped.
    ais::ageTargets(1 + ais::droppedAfterSeconds + 1);
    EXPECT_TRUE(alarms::standing().empty());
}

// A mile ahead and flying south at 120 knots, a vessel would be dangerous at once, with a CPA of 0
// in under half a minute. For an aircraft the range is worked out and the approach is not.
TEST_F(AisTargets, SearchAndRescueAircraftAreShownNeverDangerous) {
    ownShipFix(0);
    ais::Message aircraft = positionReport(111232511, 1, 0, 0, 180, 9);
    // Set directly, because positionReport would have multiplied the speed by ten for the tenths
    // of a knot that vessels send.
    aircraft.movement->speed = 120;  // knots, as an aircraft sends them
    ais::takeMessage(aircraft, 0);
    const ais::Target& target = *ais::findTarget(111232511);
    EXPECT_EQ(target.stationClass, ais::StationClass::SearchAndRescueAircraft);
    EXPECT_EQ(ais::targetSpeedKnots(target), 120);
    EXPECT_TRUE(target.fromOwnShip);
    EXPECT_FALSE(target.approach);
    EXPECT_FALSE(target.dangerous);
}

// The dangerous two go in with the larger CPA first, so the order of arrival cannot pass for the
// sorted one. The third target is nearer than both but lies still, so it has to follow them.
TEST_F(AisTargets, TheListShowsTheDangerousFirstByCpaThenTheRestByRange) {
    ownShipFix(0);
    aheadPassingAt(0.3, 0, 211000001);  // dangerous, CPA 0.3, 2 NM ahead
    aheadPassingAt(0.1, 0, 211000002);  // dangerous, CPA 0.1
    ais::takeMessage(positionReport(211000003, 0.5, 0, 0, 0), 0);  // still, nearest
    ais::takeMessage(positionReport(211000004, 3, 0, 0, 0), 0);
    std::vector<std::uint32_t> order;
    for (const ais::Target* target : ais::targetsDangerousFirst()) order.push_back(target->mmsi);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{211000002, 211000001, 211000003, 211000004}));
}

TEST_F(AisTargets, LostTargetsAndAidsAreNeverDangerous) {
    ownShipFix(0);
    aheadPassingAt(0, 0, 211000001);
    ais::Message aid = positionReport(992440001, 1, 0, 0, 0, 21);
    // An aid to navigation sends no speed or course, so what positionReport filled in is taken out
    // again. It lies dead ahead, yet gets only a range.
    aid.movement.reset();
    ais::takeMessage(aid, 0);
    EXPECT_TRUE(ais::findTarget(211000001)->dangerous);
    EXPECT_FALSE(ais::findTarget(992440001)->dangerous);
    EXPECT_FALSE(ais::findTarget(992440001)->approach);
    EXPECT_NEAR(ais::findTarget(992440001)->fromOwnShip->rangeNm, 1, 1e-3);
    ais::ageTargets(ais::longestLostAfterSeconds + 1);
    EXPECT_TRUE(ais::findTarget(211000001)->lost);
    EXPECT_FALSE(ais::findTarget(211000001)->dangerous);
}

TEST_F(AisTargets, NearestFirst) {
    ais::takeMessage(positionReport(211000003, 3, 0, 0, 0), 0);
    ais::takeMessage(positionReport(211000001, 1, 0, 0, 0), 0);
    // It has the lowest MMSI but no range, so it must come last and not first.
    ais::takeMessage(named(5, 211000000, "NO POSITION"), 0);
    ais::takeMessage(positionReport(211000002, 0, -2, 0, 0), 0);
    // The fix comes after the targets, so it has to give ranges to those already in the table.
    ownShipFix(0);
    std::vector<std::uint32_t> order;
    for (const ais::Target* target : ais::targetsNearestFirst()) order.push_back(target->mmsi);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{211000001, 211000002, 211000003, 211000000}));
}

// No usable fix may have come before, or the target would have a range from it. Neither a latitude
// that is not a number nor one beyond 90° may be taken as the own ship's place.
TEST_F(AisTargets, GarbledOwnShipFixesAreLeftOut) {
    ais::takeMessage(positionReport(211000001, 1, 0, 0, 0), 0);
    ais::takeOwnShipFix({{std::nan(""), 0}, 5.0, 0.0, 0});
    ais::takeOwnShipFix({{95, 0}, 5.0, 0.0, 0});
    EXPECT_FALSE(ais::findTarget(211000001)->fromOwnShip);
    // A speed beyond any vessel's is no speed: the own ship is taken as still.
    ais::takeOwnShipFix({{latitude, 0}, 1e30, 0.0, 0});
    ASSERT_TRUE(ais::findTarget(211000001)->approach);
    // With both lying still the distance does not change, so the CPA is the present range of a
    // mile.
    EXPECT_NEAR(ais::findTarget(211000001)->approach->cpaNm, 1, 1e-3);
}

}  // namespace
