// The making of coastline files from coastline polylines, shared by the coastimport tool and the
// navigator's floppy mode: the reading of `gmt coast -M` text, the segments of an area sorted as
// the drawing's binary search needs them, and the split of an area into parts whose files draw
// whole under the drawing's stop rules.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../chart/coastscan.h"
#include "coastcheck.h"
#include "floppyindex.h"

namespace coastbuild {

// Input that cannot be made into a coastline file, with the reason.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using floppyindex::Area;

// A polyline as read, vertices in degrees (longitude, latitude).
using Polyline = std::vector<std::pair<double, double>>;

// What the reading and the cutting to the area kept and dropped.
struct Counts {
    long polylines = 0;
    long vertices = 0;
    long zeroLength = 0;
    long duplicates = 0;
    long outside = 0;
    long alongEdge = 0;
};

std::int32_t toSeconds(double degrees);
// Whether degrees fit a field of the coastline file (either side of zero).
bool fieldInRange(double degrees);
// Refuses an area that is inside out or that a coastline file cannot hold; what names it.
void checkArea(const Area& area, const std::string& what);
coastcheck::Area secondsArea(const Area& area);
Area degreesArea(const coastcheck::Area& area);
std::string areaText(const coastcheck::Area& area);
std::string shortViewText(const coastcheck::ShortView& view);

// The polylines of `gmt coast -M` text (segment headers start with '>'), each handed to sink. A
// read of more than a MiB shows its progress on standard error under the program's name, unless
// quiet.
void readGmtText(std::istream& in, const std::string& label, double sizeBytes, bool quiet, const char* program,
                 const std::function<void(const Polyline&)>& sink);

// The segments of the polylines that reach into the area, end A the southern end, sorted by the
// signed latitude of end A and without duplicates. With clippedToArea, segments that run along an
// edge of the area are dropped (gmt coast closes a shoreline it clipped to its region there).
std::vector<chart::CoastSegment> segmentsInArea(const std::vector<Polyline>& polylines, const Area& area,
                                                bool clippedToArea, Counts& counts);

// The parts to write, each of whose files draws whole: the area itself, or (with split) the
// halves and quarters the split came to. Refuses when no split draws whole.
std::vector<coastcheck::Tile> drawableTiles(const std::vector<chart::CoastSegment>& records,
                                            const coastcheck::Area& area, bool split);

// The name of part i of count: the output's own name for a single part, else its stem (cut so
// that an MS-DOS name stays 8.3) followed by the part's number.
std::string tileFileName(const std::string& output, std::size_t i, std::size_t count, bool dosNames);

std::string encodeRecords(const std::vector<chart::CoastSegment>& records);
// The file is written beside its place and then takes it, so a reader sees the old file or the
// new one, never a part.
void writeFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace coastbuild
