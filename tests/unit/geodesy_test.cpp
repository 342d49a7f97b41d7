// The earth's ellipsoid as the platform gives it: geodesics, the offset of a point from a
// geodesic's whole line, and the own ship's local plane. The figures are those of GeographicLib's
// GeodSolve (geographiclib-tools) for the same points; the cross-track ones are the least distance
// to the line sampled by `GeodSolve -L` (tests/geodesy/geodsolve.py), not a foot-of-perpendicular
// rule.
#include <gtest/gtest.h>

#include "../../src/platform/geodesy.h"

namespace {

using platform::EarthPoint;

TEST(Geodesy, OffsetFromTheWholeLineOfALongLeg) {
    const struct {
        const char* name;
        EarthPoint origin, destination, point;
        double crossTrackNm, alongTrackNm;
    } cases[] = {
        // A leg of 137.85 NM north-east across the German Bight.
        {"left of the leg", {54, 7}, {55.5, 10}, {54.8, 8}, -12.620262, 58.157736},
        {"right of it", {54, 7}, {55.5, 10}, {54.5, 9.2}, 28.343255, 78.067804},
        {"past the destination, on the line continued", {54, 7}, {55.5, 10}, {56, 11.5}, 8.635273, 196.292183},
        {"behind the origin", {54, 7}, {55.5, 10}, {53.5, 6}, -1.879125, -46.562814},
        {"south and west", {-33.9, -70.5}, {-36, -73}, {-35, -71.5}, -10.073038, 81.863158},
    };
    for (const auto& c : cases) {
        const platform::LineOffset offset = platform::offsetFromGeodesicLine(c.origin, c.destination, c.point);
        EXPECT_NEAR(offset.crossTrackNm, c.crossTrackNm, 1e-5) << c.name;
        // The distance changes only with the square of a move along the line near its foot, so
        // the sampled foot is a few centimetres less sure than the distance.
        EXPECT_NEAR(offset.alongTrackNm, c.alongTrackNm, 1e-4) << c.name;
    }
    // A line of no length: the point's range, and no side.
    const platform::LineOffset none = platform::offsetFromGeodesicLine({54, 7}, {54, 7}, {55.5, 10});
    EXPECT_NEAR(none.crossTrackNm, 137.850249, 1e-5);
    EXPECT_EQ(none.alongTrackNm, 0);
}

TEST(Geodesy, GeodesicsBothWays) {
    const platform::Geodesic way = platform::geodesicBetween({54, 7}, {55.5, 10});
    EXPECT_NEAR(way.rangeNm, 137.850249, 1e-6);
    EXPECT_NEAR(way.initialBearingDegrees, 47.942207, 1e-6);
    EXPECT_NEAR(way.finalBearingDegrees, 50.392529, 1e-6);
    const EarthPoint back = platform::pointAlongGeodesic({54, 7}, way.initialBearingDegrees, way.rangeNm);
    EXPECT_NEAR(back.latitudeDegrees, 55.5, 1e-9);
    EXPECT_NEAR(back.longitudeDegrees, 10, 1e-9);
    // West is 270, not -90.
    EXPECT_NEAR(platform::geodesicBetween({0, 0}, {0, -1}).initialBearingDegrees, 270, 1e-9);
}

TEST(Geodesy, TheLocalPlaneKeepsRangeAndBearingFromItsCentre) {
    const EarthPoint centre{60, -1};
    const EarthPoint point = platform::offLocalPlane(centre, {3, 4});
    const platform::Geodesic way = platform::geodesicBetween(centre, point);
    EXPECT_NEAR(way.rangeNm, 5, 1e-9);
    EXPECT_NEAR(way.initialBearingDegrees, 36.869898, 1e-6);
    const platform::LocalPlanePoint again = platform::onLocalPlane(centre, point);
    EXPECT_NEAR(again.eastNm, 3, 1e-9);
    EXPECT_NEAR(again.northNm, 4, 1e-9);
    // Across the date line the longitude stays within -180 to 180.
    EXPECT_NEAR(platform::offLocalPlane({0, 179.9}, {12, 0}).longitudeDegrees, -179.900358411, 1e-9);
}

}  // namespace
