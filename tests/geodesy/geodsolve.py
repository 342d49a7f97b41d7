"""The figures of a leg worked out by GeographicLib's own GeodSolve (geographiclib-tools) on
WGS-84, as the reference for what the steering output sends: ranges and bearings from its
inverse problem, and the cross-track error as the least distance from the point to the leg's whole
geodesic, found by sampling the line ever more finely with GeodSolve -L (no foot-of-perpendicular
rule of the navigator's own).

Points are (latitude, longitude) in degrees; ranges are in nautical miles.
"""
import math
import subprocess

METRES_PER_NM = 1852


def _run(arguments, lines):
    result = subprocess.run(["GeodSolve", "-p", "9"] + arguments, input="".join(l + "\n" for l in lines),
                            capture_output=True, text=True, check=True, timeout=120)
    return [[float(v) for v in line.split()] for line in result.stdout.splitlines()]


def inverse(pairs):
    """[(from, to)] -> [(range_nm, initial_bearing, final_bearing)], bearings 0 to 360."""
    if not pairs:
        return []
    rows = _run(["-i"], ["%.12f %.12f %.12f %.12f" % (a[0], a[1], b[0], b[1]) for a, b in pairs])
    return [(s12 / METRES_PER_NM, azi1 % 360, azi2 % 360) for azi1, azi2, s12 in rows]


def _along(origin, azimuth, distances):
    """The points of the geodesic leaving origin at azimuth, at each signed distance in metres:
    [(latitude, longitude, azimuth there)]."""
    return [tuple(r) for r in _run(["-L", "%.12f" % origin[0], "%.12f" % origin[1], "%.12f" % azimuth],
                                   ["%.9f" % d for d in distances])]


def cross_track(origin, destination, point):
    """The signed least distance in NM from point to the whole geodesic through origin and
    destination (positive to the right of it looking from origin to destination), and the
    distance in NM along the line from origin to the nearest point."""
    (length, azimuth, _), (reach, _, _) = inverse([(origin, destination), (origin, point)])
    half = reach * METRES_PER_NM * 1.05 + 100
    low, high = -half, half
    samples = 200
    best = None
    for _ in range(6):
        distances = [low + (high - low) * k / samples for k in range(samples + 1)]
        feet = _along(origin, azimuth, distances)
        ways = inverse([((f[0], f[1]), point) for f in feet])
        k = min(range(len(ways)), key=lambda i: ways[i][0])
        best = (distances[k], feet[k], ways[k])
        step = (high - low) / samples
        low, high = distances[k] - 2 * step, distances[k] + 2 * step
    along, foot, way = best
    side = math.sin(math.radians(way[1] - foot[2]))
    return (way[0] if side >= 0 else -way[0]), along / METRES_PER_NM


def leg_figures(origin, destination, ship):
    """What a leg's sentences must say, on the ellipsoid."""
    to_destination, track, from_destination = inverse([(ship, destination), (origin, destination), (destination, ship)])
    xte, along = cross_track(origin, destination, ship) if track[0] > 0 else (0.0, 0.0)
    # Past the destination's perpendicular the way from the destination to the ship leaves it
    # forward of the beam of the leg's own direction there.
    passed = track[0] > 0 and math.cos(math.radians(from_destination[1] - track[2])) >= 0
    return {"rangeNm": to_destination[0], "bearing": to_destination[1], "track": track[1], "xteNm": xte,
            "alongNm": along, "perpendicularPassed": passed}
