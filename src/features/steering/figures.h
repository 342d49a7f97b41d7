// The leg in use as an autopilot steers by it: which points it joins, how far the own ship is off
// it and to which side, whether the ship has arrived at its end or passed it, and the bearing and
// range to that end.
//
// Range, bearings and the cross-track error are worked out on the earth's ellipsoid along great
// circles (the ellipsoid's geodesics): an autopilot steers by them, and the plane arithmetic of
// the panel is degrees off at the latitudes boats sail. The cross-track error is the distance from
// the leg's whole line through its origin and destination. Only the arrival circle is the
// route step's own test, so that the sentences say "arrived" at the fix where the panel moves on.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "../../core/position.h"
#include "../../route/destination.h"

namespace route {

// The route in use at one moment, as much of it as the steering output needs.
struct RouteSnapshot {
    std::array<Waypoint, MAX_WAYPOINTS + 1> waypoints{};  // entries 1 to 10
    int count = 0;
    int nextIndex = 0;
    core::Position nextTarget;
    core::Position startPoint;
};

RouteSnapshot snapshotOf(const ActiveRoute& route, core::Position startPoint);

// The leg the own ship sails now: from the waypoint before the next target (the start point
// before the first waypoint) to the next target. Ids are "WP1" ... "WP10" and "START".
struct SteeringLeg {
    core::Position origin;
    core::Position destination;
    std::string originId;
    std::string destinationId;
};

// The leg of a route whose next target is a waypoint; nothing when no route is in use.
std::optional<SteeringLeg> legInUse(const RouteSnapshot& route);

// Which way to turn to get back onto the leg.
enum class Steer { Left, Right };

struct LegFigures {
    double crossTrackNm = 0;  // distance from the great circle through origin and destination, never negative
    Steer steer = Steer::Right;
    bool arrivalCircleEntered = false;  // within the route step's arrival distance
    bool perpendicularPassed = false;   // across the great circle through the destination square to the leg
    double trackBearing = 0;            // origin -> destination, as it leaves the origin, degrees true, 0 to below 360
    double bearingToDestination = 0;    // own ship -> destination, as it leaves the own ship
    double rangeNm = 0;
    std::optional<double> closingKnots;  // speed made good towards the destination, when the course is known
};

LegFigures legFigures(const SteeringLeg& leg, core::Position ownShip, float speedKnots,
                      std::optional<float> courseDegrees);

}  // namespace route
