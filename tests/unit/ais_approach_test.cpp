// The closest point of approach on the own ship's plane of the ellipsoid: the textbook encounters, the other
// vessel reckoned to the own ship's instant, and the plane's scale away from the equator.
#include <gtest/gtest.h>

#include <cmath>

#include "../../src/features/ais/approach.h"
#include "../../src/platform/geodesy.h"

namespace {

using ais::GeoPoint;
using ais::Track;

constexpr double nmPerDegree = 60;
constexpr double pi = 3.14159265358979323846;

double degrees(double radians) { return radians * 180 / pi; }

// A point `north` and `east` nautical miles from 50° N 0°, on the own ship's plane there.
GeoPoint near(double north, double east, double latitude = 50) {
    return platform::offLocalPlane({latitude, 0}, {east, north});
}

Track moving(GeoPoint point, double knots, double course, double atSeconds = 0) { return {point, knots, course, atSeconds}; }

TEST(AisApproach, Encounters) {
    struct Case {
        const char* name;
        Track own, other;
        double cpaNm, tcpaMinutes, rangeNm, bearing;
    } cases[] = {
        {"head on", moving(near(0, 0), 10, 0), moving(near(2, 0), 10, 180), 0, 6, 2, 0},
        {"crossing from starboard", moving(near(0, 0), 10, 0), moving(near(0, 2), 10, 270), std::sqrt(2.0), 6, 2, 90},
        {"overtaken from astern", moving(near(0, 0), 5, 0), moving(near(-1, 0.1), 10, 0), 0.1, 12, std::hypot(1, 0.1),
         180 - degrees(std::atan(0.1))},
        {"passed, going away", moving(near(0, 0), 10, 0), moving(near(-1, 0.5), 10, 180), 0.5, -3, std::hypot(1, 0.5),
         180 - degrees(std::atan(0.5))},
        {"the same course and speed: the range never changes", moving(near(0, 0), 8, 45), moving(near(0.3, 0.4), 8, 45), 0.5, 0,
         0.5, degrees(std::atan2(0.4, 0.3))},
        {"the own ship without speed is still", Track{near(0, 0), std::nullopt, 90.0, 0}, moving(near(0, -3), 6, 90), 0, 30, 3, 270},
        {"the own ship without course is still", Track{near(0, 0), 12.0, std::nullopt, 0}, moving(near(1, 1), 0, 0), std::sqrt(2.0), 0,
         std::sqrt(2.0), 45},
        {"the other reckoned on to the own ship's fix", moving(near(0, 0), 0, 0, 600), moving(near(-2, 1), 12, 0, 0), 1, 0, 1, 90},
        {"and back from a report after the fix", moving(near(0, 0), 0, 0, 0), moving(near(1, 1), 6, 0, 600), 1, 0, 1, 90},
    };
    for (const Case& c : cases) {
        const ais::Approach approach = ais::closestApproach(c.own, c.other);
        EXPECT_NEAR(approach.cpaNm, c.cpaNm, 1e-6) << c.name;
        EXPECT_NEAR(approach.tcpaMinutes, c.tcpaMinutes, 1e-6) << c.name;
        EXPECT_NEAR(approach.now.rangeNm, c.rangeNm, 1e-6) << c.name;
        EXPECT_NEAR(approach.now.bearingDegrees, c.bearing, 1e-6) << c.name;
    }
}

TEST(AisApproach, PointsOfClosestApproach) {
    // Crossing: the own ship north at 10 kn, the other 2 NM east heading west at 10 kn. In 6
    // minutes each has run a mile: the own ship is 1 NM north of its start, the other 1 NM east
    // of it.
    const ais::Approach approach = ais::closestApproach(moving(near(0, 0), 10, 0), moving(near(0, 2), 10, 270));
    const GeoPoint own = near(1, 0), other = near(0, 1);
    EXPECT_NEAR(approach.ownShipAtCpa.latitudeDegrees, own.latitudeDegrees, 1e-9);
    EXPECT_NEAR(approach.ownShipAtCpa.longitudeDegrees, own.longitudeDegrees, 1e-9);
    EXPECT_NEAR(approach.otherAtCpa.latitudeDegrees, other.latitudeDegrees, 1e-9);
    EXPECT_NEAR(approach.otherAtCpa.longitudeDegrees, other.longitudeDegrees, 1e-9);
}

TEST(AisApproach, RangesAwayFromTheEquatorAndAcrossTheDateLine) {
    struct Case {
        const char* name;
        GeoPoint from, to;
        double rangeNm, bearing;
    } cases[] = {
        // GeodSolve's figures (geographiclib-tools, `GeodSolve -i`) on WGS-84.
        {"a minute of longitude at 60° N is about half a mile", {60, 10}, {60, 10 + 1.0 / 60}, 0.502160, 89.992783},
        {"a minute of latitude there is a little more than a mile", {60, 10}, {60 - 1.0 / 60, 10}, 1.002629, 180},
        {"across the date line the short way", {-17, 179.99}, {-17, -179.99}, 1.149955, 90.002924},
        {"and back", {-17, -179.99}, {-17, 179.99}, 1.149955, 269.997076},
    };
    for (const Case& c : cases) {
        const ais::RangeAndBearing result = ais::rangeAndBearing(c.from, c.to);
        EXPECT_NEAR(result.rangeNm, c.rangeNm, 1e-6) << c.name;
        EXPECT_NEAR(result.bearingDegrees, c.bearing, 1e-6) << c.name;
    }
    // Reckoned across the date line, the longitude stays in -180 to 180: 12 NM east along the
    // equator are 0.20036° (GeodSolve: `echo "0 179.9 90 22224" | GeodSolve`).
    const GeoPoint east = ais::reckonedPoint(moving({0, 179.9}, 60, 90), 3600 * 0.2);
    EXPECT_NEAR(east.longitudeDegrees, -179.900358411, 1e-9);
}

// How far the plane may be from the sphere at the ranges AIS reaches: the great-circle distance
// of 20 NM north-east at 60° N.
TEST(AisApproach, ThePlaneIsCloseToTheSphereAtAisRanges) {
    const GeoPoint from{60, 5};
    const ais::RangeAndBearing onPlane = ais::rangeAndBearing(from, ais::reckonedPoint(moving(from, 20, 45), 3600));
    EXPECT_NEAR(onPlane.rangeNm, 20, 1e-9);
    // Haversine on a sphere of a minute a mile.
    const GeoPoint to = ais::reckonedPoint(moving(from, 20, 45), 3600);
    const double radiansPerDegree = pi / 180;
    const double dLat = (to.latitudeDegrees - from.latitudeDegrees) * radiansPerDegree;
    const double dLon = (to.longitudeDegrees - from.longitudeDegrees) * radiansPerDegree;
    const double a = std::pow(std::sin(dLat / 2), 2) + std::cos(from.latitudeDegrees * radiansPerDegree) *
                                                           std::cos(to.latitudeDegrees * radiansPerDegree) * std::pow(std::sin(dLon / 2), 2);
    const double sphereNm = 2 * std::asin(std::sqrt(a)) / radiansPerDegree * nmPerDegree;
    EXPECT_NEAR(sphereNm, 20, 0.1) << "within a cable";
}

}  // namespace
