// The closest point of approach between the own ship and another vessel, on a local plane of the
// earth's ellipsoid around the own ship (the azimuthal equidistant projection, on which every
// point keeps its true range and bearing from the own ship): at the ranges that AIS reaches (a
// few tens of nautical miles) its straight courses stray from the geodesics by far less than a
// cable.
#pragma once

#include <optional>

#include "../../platform/geodesy.h"

namespace ais {

using GeoPoint = platform::EarthPoint;

// A vessel at an instant, moving on a straight course at a steady speed. Without both a speed
// and a course it is taken as still.
struct Track {
    GeoPoint point;
    std::optional<double> speedKnots;
    std::optional<double> courseDegrees;
    double atSeconds = 0;  // on the clock the program keeps for its fixes and reports
};

struct RangeAndBearing {
    double rangeNm = 0;
    double bearingDegrees = 0;  // true, 0 to 360
};

struct Approach {
    RangeAndBearing now;       // from the own ship to the other vessel at the own ship's instant
    double cpaNm = 0;          // the distance at the closest point of approach
    double tcpaMinutes = 0;    // how long until then; below zero when it has passed
    GeoPoint ownShipAtCpa;     // where each will be then
    GeoPoint otherAtCpa;
};

// Where a vessel on its track is `seconds` after its instant.
GeoPoint reckonedPoint(const Track& track, double seconds);

// The range and bearing from one point to another.
RangeAndBearing rangeAndBearing(GeoPoint from, GeoPoint to);

// The approach of another vessel to the own ship: the other reckoned from its instant to the own
// ship's, then both moving on as they do. When they move alike (the distance never changes) the
// closest point is now, at the present distance.
Approach closestApproach(const Track& ownShip, const Track& other);

}  // namespace ais
