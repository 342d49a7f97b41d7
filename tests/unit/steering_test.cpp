// The steering output's arithmetic and sentences: the leg in use, the cross-track error and the
// side to steer, the arrival circle and the perpendicular, great-circle bearing and range, the
// fields as NMEA wants them, the void status of an old or invalid fix, and the burst of an arrival.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../src/features/steering/sentences.h"
#include "../../src/gps/sentence.h"

namespace {

using route::Arrival;
using route::FixValidity;
using route::OwnShipReport;
using route::RouteSnapshot;
using route::Steer;

// The fields of a sentence after checking its frame: "$", the checksum of everything between
// "$" and "*" in two upper-case hex digits, and a length within NMEA's 82 characters with CR LF.
std::vector<std::string> fieldsOf(const std::string& sentence) {
    // The string comes without its line end, so two bytes are added for CR LF.
    EXPECT_LE(sentence.size() + 2, 82u) << sentence;
    EXPECT_EQ(sentence.front(), '$') << sentence;
    const std::size_t star = sentence.find('*');
    // The star third from the end leaves exactly two characters for the checksum. A sentence
    // without a star fails here too, as npos is not that place.
    EXPECT_EQ(star, sentence.size() - 3) << sentence;
    const std::string body = sentence.substr(1, star - 1);
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", gps::sentenceChecksum(body));
    EXPECT_EQ(sentence.substr(star + 1), sum) << sentence;
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Splits at the commas and keeps empty fields, so the index in the result is the field's
    // number in the sentence, with the address as 0. After the last comma find gives npos; the
    // length is then far too long and substr stops at the end of the body.
    for (;;) {
        const std::size_t comma = body.find(',', start);
        fields.push_back(body.substr(start, comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

// A route of three waypoints near Osaka bay, the start point west of the first.
RouteSnapshot threeWaypoints(int nextIndex) {
    // Positions are {longitude, latitude} in seconds of arc. WP1 to WP2 runs due east and WP2 to
    // WP3 due north, so the side to steer can change at the turn.
    RouteSnapshot route;
    route.count = 3;
    route.waypoints[1] = {487000, 124000};
    route.waypoints[2] = {487600, 124000};
    route.waypoints[3] = {487600, 124600};
    route.startPoint = {486400, 124000};
    route.nextIndex = nextIndex;
    // The index is held to 1..3 for this lookup only: with 0, no route in use, the target is still
    // a real waypoint while nextIndex stays 0.
    route.nextTarget = route.waypoints[nextIndex < 1 ? 1 : nextIndex > 3 ? 3 : nextIndex];
    return route;
}

// A fresh report that each test then spoils in one respect. The validity is left at its default,
// which the tests below expect to count as valid.
OwnShipReport shipAt(core::Position position) {
    OwnShipReport report;
    report.position = position;
    report.speedKnots = 6;
    report.courseDegrees = 90;
    // Time and date are two separate readings, each with the other half zero, because a receiver
    // may know one without the other. This one is written 000507.25.
    report.utcTime = platform::ClockReading{0, 0, 0, 0, 5, 7, 25};
    // Year, month, day here, but day first in the sentence: 201226.
    report.utcDate = platform::ClockReading{2026, 12, 20, 0, 0, 0, 0};
    report.modeLetter = 'A';
    report.fixAgeSeconds = 1;
    return report;
}

TEST(SteeringLeg, FromTheWaypointBeforeTheNextTargetOrTheStartPoint) {
    const struct {
        const char* name;
        int nextIndex;
        bool inUse;
        const char *origin, *destination;
        core::Position originPosition, destinationPosition;
    } cases[] = {
        {"no route in use", 0, false, "", "", {}, {}},
        {"the first leg starts at the start point", 1, true, "START", "WP1", {486400, 124000}, {487000, 124000}},
        {"a later leg starts at the waypoint before", 2, true, "WP1", "WP2", {487000, 124000}, {487600, 124000}},
        {"the final destination", 3, true, "WP2", "WP3", {487600, 124000}, {487600, 124600}},
    };
    for (const auto& c : cases) {
        const auto leg = route::legInUse(threeWaypoints(c.nextIndex));
        // Presence is asserted first; the case without a route then has nothing more to compare
        // and is skipped below.
        ASSERT_EQ(leg.has_value(), c.inUse) << c.name;
        if (!leg) continue;
        EXPECT_EQ(leg->originId, c.origin) << c.name;
        EXPECT_EQ(leg->destinationId, c.destination) << c.name;
        EXPECT_EQ(leg->origin, c.originPosition) << c.name;
        EXPECT_EQ(leg->destination, c.destinationPosition) << c.name;
    }
    // Only the names matter here, so the positions stay at their defaults: the waypoint numbers
    // must not be cut or padded when they reach two digits.
    RouteSnapshot ten;
    ten.count = 10;
    ten.nextIndex = 10;
    EXPECT_EQ(route::legInUse(ten)->originId, "WP9");
    EXPECT_EQ(route::legInUse(ten)->destinationId, "WP10");
}

// The figures below are GeographicLib's GeodSolve's (geographiclib-tools) for the same points on
// WGS-84: ranges and bearings from `GeodSolve -i`, cross-track errors as the least distance to
// the line sampled by `GeodSolve -L` (tests/geodesy/geodsolve.py).
TEST(SteeringFigures, CrossTrackErrorSideArrivalAndPerpendicular) {
    // A leg due east along the equator of 600 seconds (10.02 NM).
    const route::SteeringLeg east{{0, 0}, {600, 0}, "START", "WP1"};
    // A leg due north.
    const route::SteeringLeg north{{0, 0}, {0, 600}, "START", "WP1"};
    // leg is a reference to one of the two legs above, which therefore have to outlive the table.
    // crossTrackNm has no sign; the side is carried by steer alone. The circle and the
    // perpendicular are independent: 40 seconds past the destination the perpendicular is passed
    // and the circle is not entered.
    const struct {
        const char* name;
        const route::SteeringLeg& leg;
        core::Position ship;
        double crossTrackNm;
        Steer steer;
        bool circle, perpendicular;
        double bearing, rangeNm;
    } cases[] = {
        {"north of an eastbound leg: steer right", east, {300, 60}, 0.995089, Steer::Right, false, false, 101.236144, 5.106863},
        {"south of it: steer left", east, {300, -60}, 0.995089, Steer::Left, false, false, 78.763856, 5.106863},
        {"on the line", east, {300, 0}, 0.0, Steer::Left, false, false, 90, 5.008976},
        {"east of a northbound leg: steer left", north, {30, 300}, 0.500897, Steer::Left, false, false, 354.251200, 5.000595},
        {"west of it: steer right", north, {-30, 300}, 0.500897, Steer::Right, false, false, 5.748800, 5.000595},
        // The arrival circle is the route step's own: 16 seconds are 0.494 km in its
        // arithmetic, inside its 0.5 km; 17 seconds are 0.525 km.
        {"16 s short: in the circle", east, {584, 0}, 0.0, Steer::Left, true, false, 90, 0.267145},
        {"17 s short: not yet", east, {583, 0}, 0.0, Steer::Left, false, false, 90, 0.283842},
        {"beyond the destination, off the circle", east, {640, 30}, 0.497544, Steer::Right, false, true, 233.314656, 0.832822},
        {"on the destination's perpendicular", east, {600, 120}, 1.990178, Steer::Right, false, true, 180, 1.990178},
        {"behind the origin", east, {-60, 0}, 0.0, Steer::Left, false, false, 90, 11.019748},
    };
    for (const auto& c : cases) {
        // No course is given, so no closing speed can be worked out; the last check of the loop
        // expects it empty rather than 0.
        const route::LegFigures f = route::legFigures(c.leg, c.ship, 0, std::nullopt);
        EXPECT_NEAR(f.crossTrackNm, c.crossTrackNm, 1e-6) << c.name;
        // On the line there is no side to be on, and the Left in those rows is a filler that is
        // not compared.
        if (c.crossTrackNm > 0) {
            EXPECT_EQ(f.steer, c.steer) << c.name;
        }
        EXPECT_EQ(f.arrivalCircleEntered, c.circle) << c.name;
        EXPECT_EQ(f.perpendicularPassed, c.perpendicular) << c.name;
        EXPECT_NEAR(f.bearingToDestination, c.bearing, 1e-5) << c.name;
        EXPECT_NEAR(f.rangeNm, c.rangeNm, 1e-6) << c.name;
        EXPECT_FALSE(f.closingKnots) << c.name;
    }
    // The track bearing belongs to the leg and is taken with the ship at its origin: 90 for the
    // leg along the equator, 0 for the one up the meridian.
    EXPECT_NEAR(route::legFigures(east, {0, 0}, 0, {}).trackBearing, 90, 1e-9);
    EXPECT_NEAR(route::legFigures(north, {0, 0}, 0, {}).trackBearing, 0, 1e-9);
}

// Two waypoints at the same place give no line to be off and no perpendicular to pass. The ship
// lies 60 seconds due south of the point, so both bearings are 0 and the range is the 0.995 NM of
// those 60 seconds.
TEST(SteeringFigures, ALegOfNoLengthIsSteeredAsAPoint) {
    const route::SteeringLeg point{{1000, 1000}, {1000, 1000}, "WP1", "WP2"};
    const route::LegFigures f = route::legFigures(point, {1000, 940}, 0, {});
    EXPECT_EQ(f.crossTrackNm, 0);
    EXPECT_FALSE(f.perpendicularPassed);
    EXPECT_NEAR(f.trackBearing, 0, 1e-9);
    EXPECT_NEAR(f.bearingToDestination, 0, 1e-9);
    EXPECT_NEAR(f.rangeNm, 0.995089, 1e-6);
}

TEST(SteeringFigures, GeodesicBearingAndRange) {
    const struct {
        const char* name;
        core::Position from, to;
        double bearing, rangeNm;
    } cases[] = {
        {"a degree north on the equator's meridian", {0, 0}, {0, 3600}, 0, 59.705393},
        {"a degree east along the equator", {0, 0}, {3600, 0}, 90, 60.107716},
        {"a degree west", {0, 0}, {-3600, 0}, 270, 60.107716},
        {"a degree south", {0, 0}, {0, -3600}, 180, 59.705393},
        // At 60 degrees north a degree of longitude is about half as long; the great circle
        // leaves a little north of east.
        {"a degree east at 60 N", {0, 216000}, {3600, 216000}, 89.566985, 30.129304},
        {"across the antimeridian", {648000 - 1800, 0}, {-648000 + 1800, 0}, 90, 60.107716},
        {"south-west, south of the equator", {-140000, -120000}, {-143600, -123600}, 219.568450, 78.006061},
    };
    for (const auto& c : cases) {
        // With the ship at the leg's origin, the bearing to the destination and the track bearing
        // are the same angle, so one expected figure checks both. In the antimeridian case the
        // longitudes are 179.5 E and 179.5 W: the way is one degree to the east, not 359 to the
        // west.
        const route::LegFigures f = route::legFigures({c.from, c.to, "START", "WP1"}, c.from, 0, {});
        EXPECT_NEAR(f.bearingToDestination, c.bearing, 1e-5) << c.name;
        EXPECT_NEAR(f.trackBearing, c.bearing, 1e-5) << c.name;
        EXPECT_NEAR(f.rangeNm, c.rangeNm, 1e-6) << c.name;
    }
}

// The closing speed is the speed times the cosine of the angle between course and bearing. The
// destination bears 90, so at 10 knots a course of 150 is 60 degrees off and closes at 5, and a
// course of 270 opens the distance at 10, given as -10.
TEST(SteeringFigures, ClosingVelocityFollowsTheCourse) {
    const route::SteeringLeg east{{0, 0}, {600, 0}, "START", "WP1"};
    const struct {
        const char* name;
        float course;
        double closing;
    } cases[] = {
        {"straight at it", 90, 10},
        {"at right angles", 0, 0},
        {"60 degrees off", 150, 5},
        {"away from it", 270, -10},
    };
    for (const auto& c : cases) {
        const route::LegFigures f = route::legFigures(east, {0, 0}, 10, c.course);
        // The value is read through the optional next, so a missing one has to stop the test here.
        ASSERT_TRUE(f.closingKnots) << c.name;
        EXPECT_NEAR(*f.closingKnots, c.closing, 1e-4) << c.name;
    }
}

// Whole sentences are compared, checksum included, so a change to a single character of the format
// shows up here.
TEST(SteeringSentences, TheFieldsOfEachSentence) {
    const RouteSnapshot route = threeWaypoints(2);
    const auto leg = *route::legInUse(route);
    // Half a nautical mile north of the leg WP1 -> WP2 (due east), half way along it.
    const OwnShipReport report = shipAt({487300, 124030});
    // The ship steers 90 while WP2 bears 96.9, so it closes at 6 times the cosine of 6.9 degrees,
    // 5.96 knots, written as 6.0.
    const route::LegFigures f = route::legFigures(leg, report.position, report.speedKnots, report.courseDegrees);
    const std::string talker(route::chartTalker);
    // The position in this sentence is the destination's, not the ship's: 124000 seconds are 34
    // degrees and 1600 seconds, or 26.6667 minutes, hence 3426.6667.
    EXPECT_EQ(route::rmbSentence(talker, leg, f, report, Arrival::AsFigured),
              "$ECRMB,A,0.50,R,WP1,WP2,3426.6667,N,13526.6667,E,4.17,096.9,6.0,V,A*60");
    // Gives both bearings: 090.0 is that of the leg from its origin, 096.9 the one from the ship,
    // which appears twice.
    EXPECT_EQ(route::apbSentence(talker, leg, f, report, Arrival::AsFigured),
              "$ECAPB,A,A,0.50,R,N,V,V,090.0,T,WP2,096.9,T,096.9,T,A*79");
    EXPECT_EQ(route::xteSentence(talker, f, report), "$ECXTE,A,A,0.50,R,N,A*09");
    // The magnetic bearing and its distance from true are not worked out; the field before the M
    // stays empty.
    EXPECT_EQ(route::bwcSentence(talker, leg, f, report),
              "$ECBWC,000507.25,3426.6667,N,13526.6667,E,096.9,T,,M,4.17,N,WP2,A*7B");
    // Here the position is the ship's own: 30 seconds further north than the leg, 3427.1667
    // against 3426.6667.
    EXPECT_EQ(route::rmcSentence(talker, report), "$ECRMC,000507.25,A,3427.1667,N,13521.6667,E,6.0,090.0,201226,,,A*41");
    // Each of them parses as what it is.
    for (const std::string& s : route::steeringSentences(route, route, report)) fieldsOf(s);
}

// The limits apply to the figure as it is written. 603 seconds of latitude are 10.0007 NM and are
// held at 9.99, while 602 are 9.984 and go out as 9.98. A bearing has to wrap after rounding:
// 359.96 to one decimal is 360.0, which must appear as 000.0.
TEST(SteeringSentences, FiguresRoundedAndHeldAsTheFieldsExpect) {
    const struct {
        const char* name;
        core::Position ship;
        float course;
        int field;  // of the RMB, 0 being the address
        const char* expected;
    } cases[] = {
        // The leg runs east from (0, 0) to (600, 0).
        {"a cross-track error past 9.99 NM is sent as 9.99", {300, 740}, 90, 2, "9.99"},
        // A second of latitude on the equator is 0.016585 NM.
        {"10.00 NM too", {300, 603}, 90, 2, "9.99"},
        {"rounded to the hundredth", {300, 602}, 90, 2, "9.98"},
        {"two decimals", {300, -1}, 90, 2, "0.02"},
        {"a bearing of 359.96 is 000.0", {601, -1432}, 90, 11, "000.0"},
        {"a range of 0.00 NM on the point", {600, 0}, 90, 10, "0.00"},
        {"a range to the hundredth", {300, 0}, 90, 10, "5.01"},
        {"no negative zero for a closing speed", {300, 0}, 0, 12, "0.0"},
        {"a negative closing speed when sailing away", {300, 0}, 270, 12, "-6.0"},
    };
    const route::SteeringLeg east{{0, 0}, {600, 0}, "START", "WP1"};
    for (const auto& c : cases) {
        OwnShipReport report = shipAt(c.ship);
        // Only the closing speed depends on the course. At right angles to the bearing the cosine
        // is a tiny remainder instead of 0, which could otherwise print as "-0.0".
        report.courseDegrees = c.course;
        const route::LegFigures f = route::legFigures(east, c.ship, report.speedKnots, report.courseDegrees);
        const auto fields = fieldsOf(route::rmbSentence("EC", east, f, report, Arrival::AsFigured));
        // The RMB has its address and fourteen fields; asserted because the next line indexes into
        // them.
        ASSERT_EQ(fields.size(), 15u) << c.name;
        EXPECT_EQ(fields[c.field], c.expected) << c.name;
    }
}

// Time, date and variation are filled or left empty one by one. The variation loses its sign to
// the letter behind it: -7.04 becomes 7.0 and W, and when it is unknown the letter is empty too.
TEST(SteeringSentences, TheReceiversTimeDateAndVariationPassOnEachAsItCame) {
    const route::SteeringLeg east{{0, 0}, {600, 0}, "START", "WP1"};
    const struct {
        const char* name;
        bool timed, dated;
        std::optional<float> variationDegrees;
        const char *time, *date, *variation, *side;
    } cases[] = {
        {"all of them, a variation west", true, true, -7.04f, "000507.25", "201226", "7.0", "W"},
        {"east", true, true, 3.15f, "000507.25", "201226", "3.2", "E"},
        // A receiver that sends its time before it knows the date: BWC and RMC carry the time.
        {"a time without a date", true, false, std::nullopt, "000507.25", "", "", ""},
        {"none of them", false, false, std::nullopt, "", "", "", ""},
    };
    for (const auto& c : cases) {
        OwnShipReport report = shipAt({300, 30});
        // Cleared separately, so that the case with a time and no date is a real one and not all
        // or nothing.
        if (!c.timed) report.utcTime.reset();
        if (!c.dated) report.utcDate.reset();
        report.variationDegrees = c.variationDegrees;
        const route::LegFigures f = route::legFigures(east, report.position, report.speedKnots, report.courseDegrees);
        const auto rmc = fieldsOf(route::rmcSentence("EC", report));
        const auto bwc = fieldsOf(route::bwcSentence("EC", east, f, report));
        // RMC and BWC both carry the time in field 1; of the two, the date and the variation are
        // checked in the RMC.
        EXPECT_EQ(rmc[1], c.time) << c.name;
        EXPECT_EQ(bwc[1], c.time) << c.name;
        EXPECT_EQ(rmc[9], c.date) << c.name;
        EXPECT_EQ(rmc[10], c.variation) << c.name;
        EXPECT_EQ(rmc[11], c.side) << c.name;
    }
}

// Degrees and minutes are written from the absolute value, with the sign as a letter, and 0 counts
// as north and east. 486059 seconds are 135 degrees and 59 seconds, or 0.9833 minutes: 13500.9833.
// Exactly 90 and 180 degrees are still positions; beyond them the numbers and the letters are all
// left empty.
TEST(SteeringSentences, PositionsAreSignedWithTheirHemispheres) {
    const struct {
        const char* name;
        core::Position position;
        const char *latitude, *north, *longitude, *east;
    } cases[] = {
        {"north and east", {486059, 126740}, "3512.3333", "N", "13500.9833", "E"},
        {"south and west", {-486059, -126740}, "3512.3333", "S", "13500.9833", "W"},
        {"the origin", {0, 0}, "0000.0000", "N", "00000.0000", "E"},
        {"a second short of a whole degree", {3599, 3599}, "0059.9833", "N", "00059.9833", "E"},
        {"the pole and the antimeridian", {-648000, 324000}, "9000.0000", "N", "18000.0000", "W"},
        {"past them: no position", {700000, 400000}, "", "", "", ""},
    };
    for (const auto& c : cases) {
        const auto fields = fieldsOf(route::rmcSentence("EC", shipAt(c.position)));
        EXPECT_EQ(fields[3], c.latitude) << c.name;
        EXPECT_EQ(fields[4], c.north) << c.name;
        EXPECT_EQ(fields[5], c.longitude) << c.name;
        EXPECT_EQ(fields[6], c.east) << c.name;
    }
}

// The status and the mode field have to agree: each void case shows V together with N, whether the
// cause is the age, the validity or the receiver's own mode N. An age of exactly 3 seconds still
// passes. A mode that is missing or is no letter becomes A, so that it can't break the sentence.
TEST(SteeringSentences, AnOldOrInvalidFixMakesEverySentenceVoid) {
    const struct {
        const char* name;
        FixValidity validity;
        double ageSeconds;
        char mode;
        const char *status, *modeField;
    } cases[] = {
        {"a fresh fix", FixValidity::Valid, 0, 'A', "A", "A"},
        {"3 s old is still fresh", FixValidity::Valid, 3, 'A', "A", "A"},
        {"older than 3 s", FixValidity::Valid, 3.01, 'A', "V", "N"},
        {"not valid", FixValidity::NotValid, 0, 'A', "V", "N"},
        {"the receiver's mode letter", FixValidity::Valid, 1, 'D', "A", "D"},
        {"no mode letter: A", FixValidity::Valid, 1, 0, "A", "A"},
        {"a stray character for a mode: A", FixValidity::Valid, 1, '*', "A", "A"},
        {"the receiver's own not-valid mode", FixValidity::Valid, 1, 'N', "V", "N"},
    };
    // WP1 is 300 seconds away, well outside the arrival circle, and the same snapshot serves as
    // before and after, so one plain set of five sentences goes out.
    const RouteSnapshot route = threeWaypoints(1);
    for (const auto& c : cases) {
        OwnShipReport report = shipAt({486700, 124010});
        report.validity = c.validity;
        report.fixAgeSeconds = c.ageSeconds;
        report.modeLetter = c.mode;
        const auto sentences = route::steeringSentences(route, route, report);
        ASSERT_EQ(sentences.size(), 5u) << c.name;
        // The order of the set is fixed: RMB, RMC, APB, XTE, BWC. Other tests index into it in the
        // same way.
        const auto rmb = fieldsOf(sentences[0]), rmc = fieldsOf(sentences[1]), apb = fieldsOf(sentences[2]),
                   xte = fieldsOf(sentences[3]), bwc = fieldsOf(sentences[4]);
        EXPECT_EQ(rmb[1], c.status) << c.name;
        EXPECT_EQ(rmb[14], c.modeField) << c.name;
        EXPECT_EQ(rmc[2], c.status) << c.name;
        EXPECT_EQ(rmc[12], c.modeField) << c.name;
        EXPECT_EQ(apb[1], c.status) << c.name;
        // APB and XTE have two status fields each, and both must turn void together.
        EXPECT_EQ(apb[2], c.status) << c.name;
        EXPECT_EQ(apb[15], c.modeField) << c.name;
        EXPECT_EQ(xte[1], c.status) << c.name;
        EXPECT_EQ(xte[2], c.status) << c.name;
        EXPECT_EQ(xte[6], c.modeField) << c.name;
        // Of the five, BWC alone has no status checked here: its mode field is what tells that the
        // fix is void.
        EXPECT_EQ(bwc[13], c.modeField) << c.name;
    }
}

// Pushes each figure to its widest at once: three-digit degrees, both hemispheres, two-digit
// waypoint numbers and a speed and course far out of range. The length itself is checked in
// fieldsOf, against the 82 characters.
TEST(SteeringSentences, EverySentenceFitsEvenWithTheWidestFigures) {
    RouteSnapshot route;
    route.count = 10;
    route.nextIndex = 10;
    route.waypoints[9] = {-648000, -324000};
    // One assignment for both, as the next target has to be the same position as waypoint 10.
    route.nextTarget = route.waypoints[10] = {-647999, 323999};
    OwnShipReport report = shipAt({647999, -323999});
    report.speedKnots = 1e30f;
    report.courseDegrees = -1e30f;
    report.utcTime = platform::ClockReading{0, 0, 0, 23, 59, 59, 99};
    report.utcDate = platform::ClockReading{2099, 12, 31, 0, 0, 0, 0};
    // Rounds up to 180.0, the widest a variation can get.
    report.variationDegrees = -179.96f;
    // A snapshot one waypoint earlier makes this an arrival at WP9, so the sentences of the old
    // leg are measured along with those of the new one.
    RouteSnapshot before = route;
    before.nextIndex = 9;
    before.nextTarget = route.waypoints[9];
    for (const std::string& s : route::steeringSentences(before, route, report)) {
        const auto fields = fieldsOf(s);
        // The shortest of them, XTE, has seven fields with its address.
        EXPECT_GT(fields.size(), 6u) << s;
    }
    // And with no time, date or course known the fields stay empty.
    report.utcTime.reset();
    report.utcDate.reset();
    report.variationDegrees.reset();
    // Without a course the RMC's field 8 must be empty, not 000.0, which would mean north.
    report.courseDegrees.reset();
    const auto rmc = fieldsOf(route::rmcSentence("EC", report));
    EXPECT_EQ(rmc[1], "");
    EXPECT_EQ(rmc[8], "");
    EXPECT_EQ(rmc[9], "");
    // The speed is not optional: 1e30 knots are held at 999.9, the most that the field takes.
    EXPECT_EQ(rmc[7], "999.9");
}

// The type, the destination and the arrival flag of each RMB; the type alone of the others.
std::vector<std::string> summary(const std::vector<std::string>& sentences) {
    std::vector<std::string> out;
    for (const std::string& s : sentences) {
        const auto fields = fieldsOf(s);
        std::string line = fields[0];
        // Field 3 is the side to steer and 13 the arrival flag, so a line reads like "ECRMB
        // START->WP1 R V".
        if (fields[0] == "ECRMB") line += " " + fields[4] + "->" + fields[5] + " " + fields[3] + " " + fields[13];
        // Field 4 is the side; 6 and 7 are the arrival circle and the perpendicular, written
        // together: "VA" is past the destination but outside its circle.
        if (fields[0] == "ECAPB") line += " " + fields[4] + " " + fields[6] + fields[7];
        out.push_back(line);
    }
    return out;
}

TEST(SteeringSentences, WhatOneFixSends) {
    using Lines = std::vector<std::string>;
    // before and after are the next waypoint ahead of the route step and behind it. Equal numbers
    // give one set for the leg in use; 1 and then 2 give the old leg's arrival first, without an
    // RMC, and then a full set for the new leg; 0 afterwards leaves the RMC alone.
    const struct {
        const char* name;
        int before, after;
        core::Position ship;
        Lines expected;
    } cases[] = {
        {"no route in use: the fix alone", 0, 0, {486700, 124000}, {"ECRMC"}},
        {"a route in use cleared by its step? the fix alone", 2, 0, {486700, 124000}, {"ECRMC"}},
        {"on the first leg, north of it",
         1,
         1,
         {486700, 124030},
         {"ECRMB START->WP1 R V", "ECRMC", "ECAPB R VV", "ECXTE", "ECBWC"}},
        // The ship has come within 0.5 km of WP1 south of the leg: the route step has moved on.
        {"the switch to WP2: the arrival, then at once the new leg",
         1,
         2,
         {486990, 123990},
         {"ECRMB START->WP1 L A", "ECAPB L AV", "ECXTE", "ECBWC", "ECRMB WP1->WP2 L V", "ECRMC", "ECAPB L VV",
          "ECXTE", "ECBWC"}},
        {"at the final destination the arrival at every fix",
         3,
         3,
         {487610, 124590},
         {"ECRMB WP2->WP3 L A", "ECRMC", "ECAPB L AV", "ECXTE", "ECBWC"}},
        {"past the final destination, out of its circle",
         3,
         3,
         {487600, 124700},
         {"ECRMB WP2->WP3 L V", "ECRMC", "ECAPB L VA", "ECXTE", "ECBWC"}},
    };
    for (const auto& c : cases) {
        // The last case lies 100 seconds beyond WP3 and exactly on the line, where the side comes
        // out as L. Its RMB says V although the destination is behind the ship: that flag follows
        // the circle, and only the APB reports the perpendicular.
        const Lines got = summary(route::steeringSentences(threeWaypoints(c.before), threeWaypoints(c.after), shipAt(c.ship)));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(SteeringSentences, TheNewLegSteersRightFromItsFirstSentence) {
    // The ship arrives at WP2 of a route that turns north there; it lies east of the new leg
    // (WP2 -> WP3, due north), so the new leg says left while the old one (due east) said right.
    const core::Position ship{487610, 124010};
    const auto sentences = route::steeringSentences(threeWaypoints(2), threeWaypoints(3), shipAt(ship));
    // Four sentences for the arrival and five for the new leg. Asserted because the indexes below
    // reach up to 7.
    ASSERT_EQ(sentences.size(), 9u);
    // The old leg ran east and the ship is 10 seconds north of it, so it still says right, with
    // the arrival flag set.
    EXPECT_EQ(fieldsOf(sentences[0])[3], "R");
    EXPECT_EQ(fieldsOf(sentences[0])[13], "A");
    // The new leg's set starts at index 4; its RMC is at 5, the APB at 6 and the XTE at 7.
    EXPECT_EQ(fieldsOf(sentences[4])[3], "L");
    EXPECT_EQ(fieldsOf(sentences[4])[5], "WP3");
    // APB and XTE must change sides together with the RMB; a pilot that listens to only one of
    // them would otherwise steer by the old leg.
    EXPECT_EQ(fieldsOf(sentences[6])[4], "L");
    EXPECT_EQ(fieldsOf(sentences[7])[4], "L");
}

}  // namespace
