// The leg in use and its figures, for the steering output.
#include "figures.h"

#include <cmath>
#include <numbers>

#include "../../platform/geodesy.h"
#include "../../route/display.h"

namespace route {

namespace {

constexpr double perpendicularToleranceNm = 1e-6;

// A position of whole seconds of arc on the earth.
platform::EarthPoint onEarth(core::Position position) {
    return {position.latitude / 3600.0, position.longitude / 3600.0};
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
    const platform::EarthPoint origin = onEarth(leg.origin), destination = onEarth(leg.destination),
                               ship = onEarth(ownShip);
    const platform::Geodesic toDestination = platform::geodesicBetween(ship, destination);
    figures.bearingToDestination = toDestination.initialBearingDegrees;
    figures.rangeNm = toDestination.rangeNm;
    // The same test in the same single precision as the route step's, so the two never disagree.
    figures.arrivalCircleEntered = arrivalCircleEntered(ownShip, leg.destination);

    const platform::Geodesic track = platform::geodesicBetween(origin, destination);
    if (track.rangeNm > 0) {
        const platform::LineOffset offset = platform::offsetFromGeodesicLine(origin, destination, ship);
        figures.crossTrackNm = std::fabs(offset.crossTrackNm);
        // A ship to the right of the leg, seen from its origin, must turn left to get back.
        figures.steer = offset.crossTrackNm > 0 ? Steer::Left : Steer::Right;
        figures.trackBearing = track.initialBearingDegrees;
        // Past the destination's perpendicular the foot of the ship on the line lies beyond the
        // destination; within a few millimetres of it the ship is on it.
        figures.perpendicularPassed = offset.alongTrackNm >= track.rangeNm - perpendicularToleranceNm;
    } else {
        // A leg of no length has no line to be off: it is steered as a point.
        figures.trackBearing = figures.bearingToDestination;
    }

    if (courseDegrees) {
        const double offCourse = (*courseDegrees - figures.bearingToDestination) * std::numbers::pi / 180;
        figures.closingKnots = speedKnots * std::cos(offCourse);
    }
    return figures;
}

}  // namespace route
