// Relative motion on the own ship's local plane.
#include "approach.h"

#include <algorithm>
#include <cmath>

namespace ais {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double minutesPerDegree = 60;  // a nautical mile is a minute of latitude
// Near a pole the east-west scale would vanish; no vessel the program serves sails there.
constexpr double leastCosine = 0.01;

double radians(double degrees) { return degrees * pi / 180; }

// A point on the plane around an origin, in nautical miles east and north.
struct PlanePoint {
    double east = 0, north = 0;
};

// The difference of two longitudes the short way round, -180 to 180.
double longitudeDifference(double to, double from) {
    double difference = std::fmod(to - from, 360.0);
    if (difference > 180) difference -= 360;
    if (difference < -180) difference += 360;
    return difference;
}

double normalLongitude(double longitude) { return longitudeDifference(longitude, 0); }

double eastWestScale(double latitudeDegrees) { return std::max(std::cos(radians(latitudeDegrees)), leastCosine); }

PlanePoint onPlane(GeoPoint origin, GeoPoint point) {
    return {longitudeDifference(point.longitudeDegrees, origin.longitudeDegrees) * minutesPerDegree *
                eastWestScale(origin.latitudeDegrees),
            (point.latitudeDegrees - origin.latitudeDegrees) * minutesPerDegree};
}

GeoPoint offPlane(GeoPoint origin, PlanePoint point) {
    return {std::clamp(origin.latitudeDegrees + point.north / minutesPerDegree, -90.0, 90.0),
            normalLongitude(origin.longitudeDegrees +
                            point.east / (minutesPerDegree * eastWestScale(origin.latitudeDegrees)))};
}

// Knots east and north.
PlanePoint velocity(const Track& track) {
    if (!track.speedKnots || !track.courseDegrees) return {};
    const double course = radians(*track.courseDegrees);
    return {*track.speedKnots * std::sin(course), *track.speedKnots * std::cos(course)};
}

PlanePoint moved(PlanePoint point, PlanePoint knots, double hours) {
    return {point.east + knots.east * hours, point.north + knots.north * hours};
}

RangeAndBearing polar(PlanePoint point) {
    double bearing = std::atan2(point.east, point.north) * 180 / pi;
    if (bearing < 0) bearing += 360;
    return {std::hypot(point.east, point.north), bearing};
}

}  // namespace

GeoPoint reckonedPoint(const Track& track, double seconds) {
    return offPlane(track.point, moved({}, velocity(track), seconds / 3600));
}

RangeAndBearing rangeAndBearing(GeoPoint from, GeoPoint to) { return polar(onPlane(from, to)); }

Approach closestApproach(const Track& ownShip, const Track& other) {
    const GeoPoint origin = ownShip.point;
    const PlanePoint ownVelocity = velocity(ownShip), otherVelocity = velocity(other);
    // The other vessel where it is at the own ship's instant.
    const PlanePoint otherNow =
        moved(onPlane(origin, other.point), otherVelocity, (ownShip.atSeconds - other.atSeconds) / 3600);
    const PlanePoint relativeVelocity{otherVelocity.east - ownVelocity.east, otherVelocity.north - ownVelocity.north};
    const double relativeSpeedSquared =
        relativeVelocity.east * relativeVelocity.east + relativeVelocity.north * relativeVelocity.north;
    double hours = 0;
    if (relativeSpeedSquared > 1e-12)
        hours = -(otherNow.east * relativeVelocity.east + otherNow.north * relativeVelocity.north) / relativeSpeedSquared;
    Approach approach;
    approach.now = polar(otherNow);
    approach.cpaNm = polar(moved(otherNow, relativeVelocity, hours)).rangeNm;
    approach.tcpaMinutes = hours * 60;
    approach.ownShipAtCpa = offPlane(origin, moved({}, ownVelocity, hours));
    approach.otherAtCpa = offPlane(origin, moved(otherNow, otherVelocity, hours));
    return approach;
}

}  // namespace ais
