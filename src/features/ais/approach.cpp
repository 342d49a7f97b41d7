// Relative motion on the own ship's local plane of the earth's ellipsoid.
#include "approach.h"

#include <cmath>
#include <numbers>

namespace ais {

namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// The own ship's plane of the earth's ellipsoid, in nautical miles east and north.
using PlanePoint = platform::LocalPlanePoint;

PlanePoint onPlane(GeoPoint origin, GeoPoint point) { return platform::onLocalPlane(origin, point); }

GeoPoint offPlane(GeoPoint origin, PlanePoint point) { return platform::offLocalPlane(origin, point); }

// Knots east and north.
PlanePoint velocity(const Track& track) {
    // The empty result is a zero vector, so moved() leaves the point where it is however many
    // hours pass.
    if (!track.speedKnots || !track.courseDegrees) return {};
    const double course = radians(*track.courseDegrees);
    return {*track.speedKnots * std::sin(course), *track.speedKnots * std::cos(course)};
}

PlanePoint moved(PlanePoint point, PlanePoint knots, double hours) {
    return {point.eastNm + knots.eastNm * hours, point.northNm + knots.northNm * hours};
}

RangeAndBearing polar(PlanePoint point) {
    // East goes first, so the angle runs clockwise from north: 1 east and 0 north gives 90.
    double bearing = std::atan2(point.eastNm, point.northNm) * 180 / std::numbers::pi;
    // atan2 gives west as negative: due west comes out as -90 and becomes 270.
    if (bearing < 0) bearing += 360;
    return {std::hypot(point.eastNm, point.northNm), bearing};
}

}  // namespace

GeoPoint reckonedPoint(const Track& track, double seconds) {
    // The plane is centred on the track's own point, so the run starts from zero; negative seconds
    // reckon backwards.
    return offPlane(track.point, moved({}, velocity(track), seconds / 3600));
}

RangeAndBearing rangeAndBearing(GeoPoint from, GeoPoint to) {
    const platform::Geodesic way = platform::geodesicBetween(from, to);
    return {way.rangeNm, way.initialBearingDegrees};
}

Approach closestApproach(const Track& ownShip, const Track& other) {
    const GeoPoint origin = ownShip.point;
    const PlanePoint ownVelocity = velocity(ownShip), otherVelocity = velocity(other);
    // The other vessel where it is at the own ship's instant.
    const PlanePoint otherNow =
        moved(onPlane(origin, other.point), otherVelocity, (ownShip.atSeconds - other.atSeconds) / 3600);
    // With the own ship held still at the origin, the other vessel moves at the difference of the
    // two velocities.
    const PlanePoint relativeVelocity{otherVelocity.eastNm - ownVelocity.eastNm, otherVelocity.northNm - ownVelocity.northNm};
    const double relativeSpeedSquared =
        relativeVelocity.eastNm * relativeVelocity.eastNm + relativeVelocity.northNm * relativeVelocity.northNm;
    double hours = 0;
    // Below a millionth of a knot the division would blow up, so hours stays 0. Otherwise this is
    // when the relative path passes nearest the origin: 10 miles north and closing at 20 knots
    // gives -(10 * -20) / 400 = 0.5 hours.
    if (relativeSpeedSquared > 1e-12)
        hours = -(otherNow.eastNm * relativeVelocity.eastNm + otherNow.northNm * relativeVelocity.northNm) / relativeSpeedSquared;
    Approach approach;
    approach.now = polar(otherNow);
    approach.cpaNm = polar(moved(otherNow, relativeVelocity, hours)).rangeNm;
    approach.tcpaMinutes = hours * 60;
    // Both places need each vessel's own velocity, not the relative one, which serves only for
    // time and distance. Negative hours give places already passed.
    approach.ownShipAtCpa = offPlane(origin, moved({}, ownVelocity, hours));
    approach.otherAtCpa = offPlane(origin, moved(otherNow, otherVelocity, hours));
    return approach;
}

}  // namespace ais
