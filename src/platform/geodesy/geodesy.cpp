// The earth's ellipsoid through GeographicLib.
#include "../geodesy.h"

#include <GeographicLib/AzimuthalEquidistant.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <GeographicLib/Math.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

const GeographicLib::Geodesic& wgs84() { return GeographicLib::Geodesic::WGS84(); }

// Bearings are sent as 0 to below 360; GeographicLib gives -180 to 180.
double bearingOf(double azimuth) {
    const double bearing = std::fmod(azimuth, 360.0);
    return bearing < 0 ? bearing + 360 : bearing;
}

double longitudeOf(double longitude) { return GeographicLib::Math::AngNormalize(longitude); }

// Enough to bring the foot of a point as far as 60 NM off the line to within a micrometre of
// where it belongs; each round costs a geodesic and a point of the line.
constexpr int footRounds = 30;
constexpr double footToleranceMetres = 1e-6;
// The sphere of the same mean radius, whose rule for the move along the line makes the rounds
// converge at once for points near the line and steadily for those far from it.
constexpr double meanRadiusMetres = 6371008.8;

}  // namespace

Geodesic geodesicBetween(EarthPoint from, EarthPoint to) {
    double metres = 0, azimuth1 = 0, azimuth2 = 0;
    wgs84().Inverse(from.latitudeDegrees, from.longitudeDegrees, to.latitudeDegrees, to.longitudeDegrees, metres,
                    azimuth1, azimuth2);
    return {metres / metresPerNauticalMile, bearingOf(azimuth1), bearingOf(azimuth2)};
}

EarthPoint pointAlongGeodesic(EarthPoint from, double bearingDegrees, double rangeNm) {
    EarthPoint to;
    wgs84().Direct(from.latitudeDegrees, from.longitudeDegrees, bearingDegrees, rangeNm * metresPerNauticalMile,
                   to.latitudeDegrees, to.longitudeDegrees);
    to.longitudeDegrees = longitudeOf(to.longitudeDegrees);
    return to;
}

LineOffset offsetFromGeodesicLine(EarthPoint origin, EarthPoint destination, EarthPoint point) {
    const GeographicLib::GeodesicLine line = wgs84().InverseLine(
        origin.latitudeDegrees, origin.longitudeDegrees, destination.latitudeDegrees, destination.longitudeDegrees);
    if (!(line.Distance() > 0)) return {geodesicBetween(origin, point).rangeNm, 0};
    // The foot of the perpendicular from the point to the line is where the geodesic from the
    // foot to the point leaves the line at right angles. From a first foot at the origin, each
    // round moves the foot along the line by what the angle at the present foot says is left.
    double along = 0, offset = 0;
    for (int round = 0; round < footRounds; ++round) {
        double footLatitude = 0, footLongitude = 0, lineAzimuth = 0;
        line.Position(along, footLatitude, footLongitude, lineAzimuth);
        double metres = 0, azimuth = 0, arrival = 0;
        wgs84().Inverse(footLatitude, footLongitude, point.latitudeDegrees, point.longitudeDegrees, metres, azimuth,
                        arrival);
        const double angle = (azimuth - lineAzimuth) * std::numbers::pi / 180;
        offset = std::sin(angle) >= 0 ? metres : -metres;
        // Held short of a quarter of the earth, where the rule's tangent would turn over.
        const double arc = std::min(metres / meanRadiusMetres, 1.5);
        const double move = meanRadiusMetres * std::atan(std::tan(arc) * std::cos(angle));
        along += move;
        if (std::fabs(move) < footToleranceMetres) break;
    }
    return {offset / metresPerNauticalMile, along / metresPerNauticalMile};
}

LocalPlanePoint onLocalPlane(EarthPoint centre, EarthPoint point) {
    static const GeographicLib::AzimuthalEquidistant projection(wgs84());
    double east = 0, north = 0, azimuth = 0, scale = 0;
    projection.Forward(centre.latitudeDegrees, centre.longitudeDegrees, point.latitudeDegrees, point.longitudeDegrees,
                       east, north, azimuth, scale);
    return {east / metresPerNauticalMile, north / metresPerNauticalMile};
}

EarthPoint offLocalPlane(EarthPoint centre, LocalPlanePoint point) {
    static const GeographicLib::AzimuthalEquidistant projection(wgs84());
    EarthPoint reached;
    double azimuth = 0, scale = 0;
    projection.Reverse(centre.latitudeDegrees, centre.longitudeDegrees, point.eastNm * metresPerNauticalMile,
                       point.northNm * metresPerNauticalMile, reached.latitudeDegrees, reached.longitudeDegrees,
                       azimuth, scale);
    reached.longitudeDegrees = longitudeOf(reached.longitudeDegrees);
    return reached;
}

}  // namespace platform
