// The leg in use and its figures, for the steering output.
#include "figures.h"

#include <cmath>

#include "../../route/display.h"

namespace route {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double secondsPerNauticalMile = 60;
// On a sphere whose minute of arc of a great circle is a nautical mile.
constexpr double earthRadiusNm = 10800 / pi;

// A point of the plane, east and north in seconds of arc.
struct Vector {
    double east = 0;
    double north = 0;
};

Vector between(core::Position from, core::Position to) {
    return {static_cast<double>(to.longitude) - from.longitude, static_cast<double>(to.latitude) - from.latitude};
}

// Degrees clockwise from north, 0 to below 360.
double planeBearing(Vector v) {
    const double degrees = std::atan2(v.east, v.north) * 180 / pi;
    return degrees < 0 ? degrees + 360 : degrees;
}

double radiansOf(std::int32_t seconds) { return seconds / 3600.0 * pi / 180; }

// The initial bearing and the range of the great circle from `from` to `to`.
void greatCircle(core::Position from, core::Position to, double& bearing, double& rangeNm) {
    const double latitude1 = radiansOf(from.latitude), latitude2 = radiansOf(to.latitude);
    const double longitudeDifference = radiansOf(to.longitude) - radiansOf(from.longitude);
    const double sinHalfLatitude = std::sin((latitude2 - latitude1) / 2);
    const double sinHalfLongitude = std::sin(longitudeDifference / 2);
    // The haversine form keeps its precision over short legs.
    const double h = sinHalfLatitude * sinHalfLatitude +
                     std::cos(latitude1) * std::cos(latitude2) * sinHalfLongitude * sinHalfLongitude;
    rangeNm = 2 * earthRadiusNm * std::asin(std::sqrt(std::fmin(1.0, h)));
    const double y = std::sin(longitudeDifference) * std::cos(latitude2);
    const double x = std::cos(latitude1) * std::sin(latitude2) -
                     std::sin(latitude1) * std::cos(latitude2) * std::cos(longitudeDifference);
    const double degrees = std::atan2(y, x) * 180 / pi;
    bearing = degrees < 0 ? degrees + 360 : degrees;
}

std::string waypointId(int number) { return "WP" + std::to_string(number); }

}  // namespace

RouteSnapshot snapshotOf(const ActiveRoute& route, core::Position startPoint) {
    RouteSnapshot snapshot;
    snapshot.waypoints = route.waypoints;
    snapshot.count = route.count;
    snapshot.nextIndex = route.nextIndex;
    snapshot.nextTarget = route.nextTarget;
    snapshot.startPoint = startPoint;
    return snapshot;
}

std::optional<SteeringLeg> legInUse(const RouteSnapshot& route) {
    if (route.nextIndex < 1 || route.nextIndex > MAX_WAYPOINTS) return std::nullopt;
    SteeringLeg leg;
    leg.destination = route.nextTarget;
    leg.destinationId = waypointId(route.nextIndex);
    if (route.nextIndex == 1) {
        leg.origin = route.startPoint;
        leg.originId = "START";
    } else {
        leg.origin = route.waypoints[route.nextIndex - 1];
        leg.originId = waypointId(route.nextIndex - 1);
    }
    return leg;
}

LegFigures legFigures(const SteeringLeg& leg, core::Position ownShip, float speedKnots,
                      std::optional<float> courseDegrees) {
    LegFigures figures;
    const Vector track = between(leg.origin, leg.destination);
    const Vector fromOrigin = between(leg.origin, ownShip);
    const Vector toDestination = between(ownShip, leg.destination);
    const double trackLength = std::hypot(track.east, track.north);

    figures.bearingToDestination = planeBearing(toDestination);
    figures.rangeNm = std::hypot(toDestination.east, toDestination.north) / secondsPerNauticalMile;
    // The same test in the same single precision as the route step's, so the two never disagree.
    figures.arrivalCircleEntered = core::distanceKm(ownShip, leg.destination) <= arrivalKm;
    greatCircle(ownShip, leg.destination, figures.greatCircleBearing, figures.greatCircleRangeNm);

    if (trackLength > 0) {
        // The cross product is positive when the ship lies to the left of the leg, seen from its
        // origin: it must turn right to get back.
        const double cross = track.east * fromOrigin.north - track.north * fromOrigin.east;
        figures.crossTrackNm = std::fabs(cross) / trackLength / secondsPerNauticalMile;
        figures.steer = cross > 0 ? Steer::Right : Steer::Left;
        figures.trackBearing = planeBearing(track);
        // Past the destination's perpendicular the ship's way from the destination points along
        // the leg, not against it.
        figures.perpendicularPassed = -(toDestination.east * track.east + toDestination.north * track.north) >= 0;
    } else {
        // A leg of no length has no line to be off: it is steered as a point.
        figures.trackBearing = figures.bearingToDestination;
    }

    if (courseDegrees) {
        const double offCourse = (*courseDegrees - figures.bearingToDestination) * pi / 180;
        figures.closingKnots = speedKnots * std::cos(offCourse);
    }
    return figures;
}

}  // namespace route
