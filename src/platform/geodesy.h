// The earth's ellipsoid (WGS-84) for every figure that leaves the program for other instruments
// or is used for safety: the steering output's ranges, bearings and cross-track error, and the
// closest approaches of other vessels. What the program's own screen shows keeps the plane
// arithmetic of seconds of arc (core/position.h).
//
// Geodesics are worked out by GeographicLib to a few nanometres; the logic sees only these
// plain operations.
#pragma once

namespace platform {

constexpr double metresPerNauticalMile = 1852;

// A point on the earth, degrees north and east (south and west negative).
struct EarthPoint {
    double latitudeDegrees = 0;
    double longitudeDegrees = 0;  // east positive, -180 to 180
};

// The shortest way over the ellipsoid from one point to another (the geodesic, the ellipsoid's
// great circle): its length and its bearing, true and 0 to below 360, where it leaves and where it
// arrives.
struct Geodesic {
    double rangeNm = 0;
    double initialBearingDegrees = 0;
    double finalBearingDegrees = 0;
};
Geodesic geodesicBetween(EarthPoint from, EarthPoint to);

// The point `rangeNm` from `from` along the geodesic that leaves it at `bearingDegrees`.
EarthPoint pointAlongGeodesic(EarthPoint from, double bearingDegrees, double rangeNm);

// Where a point lies beside the whole geodesic through `origin` and `destination`, continued
// beyond both: its distance from the line (positive when the point is to the right of the line
// seen from the origin looking towards the destination) and how far along the line, from the
// origin, its foot lies (negative behind the origin, beyond the leg's length past the
// destination). A line of no length has no side: the point's distance from it is its range.
struct LineOffset {
    double crossTrackNm = 0;
    double alongTrackNm = 0;
};
LineOffset offsetFromGeodesicLine(EarthPoint origin, EarthPoint destination, EarthPoint point);

// The plane around a centre on which the other vessels' motions are worked out: the azimuthal
// equidistant projection, on which every point keeps its true range and bearing from the centre,
// in nautical miles east and north.
struct LocalPlanePoint {
    double eastNm = 0;
    double northNm = 0;
};
LocalPlanePoint onLocalPlane(EarthPoint centre, EarthPoint point);
EarthPoint offLocalPlane(EarthPoint centre, LocalPlanePoint point);

}  // namespace platform
