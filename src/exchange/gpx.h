// GPX 1.1 exchange with other programs: drive A:'s tracks, marks and destinations out as one
// document, a route in as a destination. The drive's files are read and written through the
// subsystems' own file operations; names go between the files' Shift-JIS and GPX's UTF-8.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "../core/position.h"

namespace exchange {

// Writes the GPX document (UTF-8) of drive A: to `stream` as the drive's files are read, so a track
// of any length takes little memory: every track file D... as a track, every mark of the mark
// files SP... as a waypoint named with its date and time, every destination MOKU1 to MOKU12 in
// use as a route. A file that cannot be read is left out (or ends where it could no longer be
// read) and the rest is written; the result names each such file and why, for the user. Throws
// std::runtime_error when the stream cannot be written.
std::vector<std::string> writeGpxOfDriveA(std::FILE* stream);
// The same document in memory, and the files it left out when asked.
std::string gpxOfDriveA(std::vector<std::string>* problems = nullptr);

struct GpxRoute {
    std::string name;  // UTF-8, as the file gives it (may be empty)
    std::vector<core::Position> points;
};

// The route of a GPX file (1.0 or 1.1): its first route that has points; without one, its
// waypoints in their order; without those, the points of its first track that has any. Its name is the route's or track's, else the
// document's, else the file's name without its extension. Throws std::runtime_error with a message for
// the user when the file cannot be read, is no GPX, or holds no point or a bad coordinate.
GpxRoute routeOfGpx(const std::string& path);
// The same of a file's bytes, read from PATH (which the messages name).
GpxRoute routeOfGpxText(const std::string& bytes, const std::string& path);

// Writes the route into the destination file of `slot` (1 to 12). Refuses, with std::runtime_error
// and nothing written, a route of no point or of more points than a destination holds.
void saveAsDestination(const GpxRoute& route, int slot);

// A text of the drive's files (Shift-JIS) as GPX text: UTF-8, what cannot be converted replaced,
// and the control characters that XML cannot hold replaced too.
std::string gpxText(std::string_view shiftJis);
// A name from GPX as a destination's name: Shift-JIS, what has no Shift-JIS form and the bytes
// the file's quoted item cannot hold replaced, cut to the name's 13 bytes without splitting a
// double-byte character and padded with blanks.
std::string destinationNameOf(std::string_view utf8);

// A position's axis in decimal degrees, as GPX writes it, and back to the nearest second.
std::string degreesText(std::int32_t seconds);
std::int32_t secondsOfDegrees(double degrees);

}  // namespace exchange
