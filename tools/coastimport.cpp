// coastimport: makes a coastline file (MAP.HEX format) and its index record for a coastline floppy
// from coastline polylines: the multi-segment text that `gmt coast -M` writes, or ESRI shapefiles.
//
// A coastline file is a flat list of 12-byte records, one straight segment each: longitude and
// latitude of end A, then of end B, in whole seconds of arc, each as three base-100 digits (one
// byte per digit, most significant first). End A is the southern end and the records are sorted
// by its latitude, so the navigator can find the chart's latitude band by a binary search.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <iconv.h>
#include <unistd.h>

#include "coastimport/check.h"
#include "coastimport/floppyindex.h"

#ifdef HAVE_SHAPELIB
#include <shapefil.h>
#endif

namespace {

namespace fs = std::filesystem;

// Printed with fputs, not printf, so the text needs no percent escapes. The limits quoted here
// (999999 seconds, 26 and 100 records, 10 index records) are plain words not tied to any constant,
// so a change to such a limit must be made here by hand as well.
constexpr const char* usageText =
    "Usage: coastimport [OPTIONS] -o FILE INPUT...\n"
    "Makes a coastline file for a coastline floppy from coastline polylines.\n"
    "\n"
    "INPUT is the multi-segment text written by `gmt coast -M` (segment headers start with '>'),\n"
    "or an ESRI shapefile (NAME.shp, lines or polygons in geographic longitude/latitude), or '-'\n"
    "for text on standard input. For example, GSHHG at full resolution around Osaka Bay:\n"
    "    gmt coast -R135/135.6/34.3/34.8 -Df -W -M > osaka.txt\n"
    "    coastimport -R 135/135.6/34.3/34.8 -o OSAKA.HEX --index MAPINX.DAT --name 大阪湾 osaka.txt\n"
    "\n"
    "  -o, --output FILE   the coastline file to write (an MS-DOS name such as OSAKA.HEX)\n"
    "  -R, --area W/E/S/N  the chart area in degrees east and north; segments that do not reach into\n"
    "                      it are left out (default: the extent of the input)\n"
    "      --index FILE    add the area's record to this floppy index (MAPINX.DAT), or replace the\n"
    "                      record of the same file name\n"
    "      --name TEXT     the area's display name for the index (UTF-8; written as Shift-JIS)\n"
    "      --no-split      refuse an area whose file would draw short instead of splitting it\n"
    "      --check         check coastline files (INPUT... are MAP.HEX files) against the drawing's\n"
    "                      stop rules over the area of -R (default: each file's extent)\n"
    "  -q, --quiet         no progress and no report, only errors\n"
    "  -h, --help          show this help and exit\n"
    "\n"
    "Each pair of consecutive vertices becomes one segment, rounded to whole seconds of arc; zero-\n"
    "length and duplicate segments are dropped. With -R, so are segments that run along an edge of\n"
    "the area: gmt coast closes a shoreline it clipped to its region there, so give both the same\n"
    "region. Only north latitudes and east longitudes up to 999999 seconds (277.7775 degrees) can\n"
    "be stored; other input inside the area is refused.\n"
    "\n"
    "The navigator draws a coastline file outwards from the chart's centre latitude and stops a scan\n"
    "after 26 records past the window's edge or 100 records in a row that it does not draw, so in a\n"
    "wide area records far east or west of the window can end a scan early. coastimport tries the\n"
    "drawing at a grid of centres over the area, half a window apart, at spans of 1 to 1000 km; where\n"
    "a view would leave out coast, it splits the area in halves until every part draws whole and\n"
    "writes one file per part, numbered (JAPAN.HEX gives JAPAN01.HEX, JAPAN02.HEX, ...), each with\n"
    "its own index record. An area that cannot be split into parts that draw whole is refused.\n"
    "\n"
    "An index record has six quoted items on one CR LF line: the coastline file's name, the area's\n"
    "west and east longitude and south and north latitude in degrees (items 2 to 5; the navigator\n"
    "reads them but does not use them), and the display name. An index holds at most 10 records,\n"
    "of which the navigator offers the first 6.\n";

// Largest value three base-100 digits can hold: 99, 99, 99. In seconds of arc that is 999999 /
// 3600 = 277.7775 degrees, which caps east longitude; latitude meets its own limit of 90 degrees
// (324000 seconds) well before.
constexpr std::int32_t maxFieldValue = 999999;

// Carries a message for the user up to main, which prints it and ends with status 1. It does not
// derive from std::exception, so main needs a separate handler for it.
struct Error {
    std::string message;
};

using floppyindex::Area;
using floppyindex::degreesText;
using floppyindex::dosName;

// One straight piece of coast in whole seconds of arc. The defaulted comparison goes by longitude
// first, which is not the file's order; segmentsInArea therefore sorts with its own key and relies
// on this operator just for equality when it removes duplicates.
struct Segment {
    std::int32_t lonA, latA, lonB, latB;
    auto operator<=>(const Segment&) const = default;
};

// The parsed command line. An unset area means that the extent of the data is used and that edge
// pieces are not dropped; an unset name means that the index record falls back to the output
// file's stem.
struct Options {
    std::string output;
    std::optional<Area> area;
    std::string index;
    std::optional<std::string> name;
    bool quiet = false;
    bool split = true;
    bool checkOnly = false;
    std::vector<std::string> inputs;
};

// Tallies for the final report. Each pair of consecutive vertices ends up either kept or in
// exactly one of the last five fields but the two input counts, so the kept segments plus outside,
// alongEdge, zeroLength and duplicates add up to the vertices minus the polylines.
struct Counts {
    long polylines = 0;
    long vertices = 0;
    long zeroLength = 0;
    long duplicates = 0;
    long outside = 0;
    long alongEdge = 0;
};

// A polyline as read, vertices in degrees (longitude, latitude).
using Polyline = std::vector<std::pair<double, double>>;

// Reads W/E/S/N and nothing more; order and range are left to checkArea.
std::optional<Area> parseArea(const std::string& text) {
    Area area{};
    char tail = 0;
    // The final %c catches trailing text: "135/136/34/35" gives 4 conversions and passes, while
    // "135/136/34/35x" gives 5 and is refused, as is a text with fewer than four numbers.
    if (std::sscanf(text.c_str(), "%lf/%lf/%lf/%lf%c", &area.west, &area.east, &area.south, &area.north, &tail) != 4)
        return std::nullopt;
    return area;
}

// Rounds to the nearest second, halves away from zero, so 34.3 degrees becomes 123480 even if the
// product lands just beside it; a plain cast would cut that to 123479. The caller must have made
// sure that the result fits.
std::int32_t toSeconds(double degrees) { return static_cast<std::int32_t>(std::lround(degrees * 3600.0)); }

// Tests the rounded value, as that is what gets stored. A negative angle is refused even when it
// would round to zero, and NaN fails the first comparison.
bool fieldInRange(double degrees) { return degrees >= 0 && std::lround(degrees * 3600.0) <= maxFieldValue; }

// Used both for the area of -R and for an extent taken from the data; the second argument names
// which one in the message.
void checkArea(const Area& area, const std::string& what) {
    // Written as a negated "less than" so that NaN bounds are refused too; "west >= east" would
    // let them through.
    if (!(area.west < area.east) || !(area.south < area.north))
        throw Error{what + " must have west < east and south < north"};
    // North needs no fieldInRange test: it is above a south that is at least 0, and 90 degrees is
    // 324000 seconds, far below the field's limit.
    if (!fieldInRange(area.west) || !fieldInRange(area.east) || !fieldInRange(area.south) || area.north > 90)
        throw Error{what + " lies outside what a coastline file can hold: north latitudes 0 to 90 and "
                    "east longitudes 0 to 277.7775 degrees (999999 seconds)"};
}

// Shows how far a long read has come, on standard error.
struct Progress {
    std::string what;
    double total;
    bool shown;
    // Starting at -1 makes a terminal show 0% at once. In a log, -1 / 10 truncates to 0, the same
    // tenth as 0 to 9 percent, so the first line there comes at 10%.
    int lastPercent = -1;
    bool terminal = isatty(2);

    // Callers may call this often; it prints when the tenth changes, or on a terminal when the
    // percentage changes. In a log, going from 37 to 41 moves from tenth 3 to tenth 4 and prints
    // 40%. A total of zero returns early, which also avoids dividing by it.
    void update(double done) {
        if (!shown || total <= 0) return;
        const int percent = static_cast<int>(done * 100.0 / total);
        if (percent / 10 == lastPercent / 10 && !(terminal && percent != lastPercent)) return;
        lastPercent = percent;
        // On a terminal the figure is rewritten in place; in a log one line every tenth.
        std::fprintf(stderr, terminal ? "\rcoastimport: reading %s: %3d%%" : "coastimport: reading %s: %d%%\n",
                     what.c_str(), terminal ? percent : percent / 10 * 10);
    }
    // A terminal's line has been rewritten with \r and no newline, so it must be ended here before
    // other messages follow. Log lines already end with their own newline.
    void finish() {
        if (shown && terminal) std::fprintf(stderr, "\rcoastimport: reading %s: 100%%\n", what.c_str());
    }
};

// Text inputs of up to 1 MiB are read without progress output. Standard input is passed with size
// 0 and so stays below this as well.
constexpr double progressThresholdBytes = 1 << 20;

// Splits the text into polylines and hands each to the sink as soon as it ends. A line starting
// with '>' or a blank line ends the current polyline, while a '#' comment does not, so vertices on
// both sides of a comment stay joined.
template <typename Sink>
void readGmtText(std::istream& in, const std::string& label, double sizeBytes, bool quiet, Sink&& sink) {
    Progress progress{label, sizeBytes, !quiet && sizeBytes > progressThresholdBytes};
    Polyline current;
    std::string line;
    long lineNumber = 0;
    double bytes = 0;
    // The buffer is emptied right after the call, so a sink that wants to keep the polyline must
    // copy it. Headers in a row, or one at the very start, leave the buffer empty and pass nothing
    // on.
    auto flush = [&] {
        if (!current.empty()) sink(current);
        current.clear();
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        // getline drops the newline, so it is added back to keep the byte count in step with the
        // file size.
        bytes += static_cast<double>(line.size() + 1);
        // Updates progress once in 4096 lines, which keeps its cost out of the loop.
        if ((lineNumber & 0xFFF) == 0) progress.update(bytes);
        // The stream may be binary, so a CR LF file leaves the CR at the end of the line. Without
        // this step an otherwise blank line would not count as blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '>') {
            flush();
            continue;
        }
        if (line[first] == '#') continue;
        double lon = 0, lat = 0;
        std::istringstream fields(line);
        // For "135.2,34.5" the stream reads 135.2 and then fails at the comma, so the fallback
        // scans the whole line again and overwrites both values. Further columns after the first
        // two are ignored either way.
        if (!(fields >> lon >> lat)) {
            // GMT also writes columns separated by commas.
            if (std::sscanf(line.c_str(), " %lf , %lf", &lon, &lat) != 2)
                throw Error{label + ":" + std::to_string(lineNumber) + ": not a 'longitude latitude' line: " + line};
        }
        if (std::isnan(lon) || std::isnan(lat)) {
            flush();
            continue;
        }
        current.emplace_back(lon, lat);
    }
    // Reaching the end of the input also stops getline; bad() singles out a real read error, so
    // that a partly read file is not taken for a complete one.
    if (in.bad()) throw Error{label + ": read error: " + std::strerror(errno)};
    // The last polyline has no header after it to end it, so it is handed over here.
    flush();
    progress.finish();
}

// Gives the sink each part of each shape as a polyline of its own. Joining the parts would draw
// false coast from the end of one ring or line to the start of the next. Without HAVE_SHAPELIB the
// function just throws.
template <typename Sink>
void readShapefile(const std::string& path, bool quiet, Sink&& sink) {
#ifdef HAVE_SHAPELIB
    SHPHandle shapes = SHPOpen(path.c_str(), "rb");
    if (!shapes) throw Error{path + ": cannot open as a shapefile (its .shp and .shx files are needed)"};
    int count = 0, type = 0;
    double minBound[4], maxBound[4];
    SHPGetInfo(shapes, &count, &type, minBound, maxBound);
    // The plain, Z and M variants are all accepted, as only the x and y arrays are read.
    const bool lines = type == SHPT_ARC || type == SHPT_POLYGON || type == SHPT_ARCZ || type == SHPT_POLYGONZ ||
                       type == SHPT_ARCM || type == SHPT_POLYGONM;
    if (!lines) {
        // The handle is a plain C handle with no destructor, so every error exit here must close
        // it before throwing.
        SHPClose(shapes);
        throw Error{path + ": the shapefile holds " + SHPTypeName(type) + " shapes, not lines or polygons"};
    }
    // Progress is counted in shapes rather than bytes, and shown from 1001 shapes on.
    Progress progress{path, static_cast<double>(count), !quiet && count > 1000};
    for (int i = 0; i < count; ++i) {
        if ((i & 0xFF) == 0) progress.update(i);
        SHPObject* shape = SHPReadObject(shapes, i);
        if (!shape) {
            SHPClose(shapes);
            throw Error{path + ": shape " + std::to_string(i) + " cannot be read"};
        }
        for (int part = 0; part < shape->nParts; ++part) {
            // The library stores just where each part starts; a part ends where the next begins,
            // and the last one at the shape's vertex count. With 10 vertices and starts 0 and 6,
            // the parts are vertices 0 to 5 and 6 to 9.
            const int begin = shape->panPartStart[part];
            const int end = part + 1 < shape->nParts ? shape->panPartStart[part + 1] : shape->nVertices;
            Polyline polyline;
            for (int v = begin; v < end; ++v) polyline.emplace_back(shape->padfX[v], shape->padfY[v]);
            if (!polyline.empty()) sink(polyline);
        }
        SHPDestroyObject(shape);
    }
    SHPClose(shapes);
    progress.finish();
#else
    (void)quiet;
    (void)sink;
    throw Error{path + ": this coastimport was built without shapefile support (libshp)"};
#endif
}

// Decides by the extension alone, in all lower or all upper case; a name with any other extension
// is read as text.
bool isShapefile(const std::string& path) {
    const std::string extension = fs::path(path).extension().string();
    return extension == ".shp" || extension == ".SHP";
}

// Needs a value from 0 to 999999, which fieldInRange ensures for vertices. For 135.5 degrees the
// value is 487800 and the bytes are 48, 78 and 0. The brace list builds a string of exactly three
// characters, so a zero byte is kept and does not end it.
std::string encodeField(std::int32_t value) {
    return {static_cast<char>(value / 10000), static_cast<char>(value / 100 % 100), static_cast<char>(value % 100)};
}

// Writes beside the target and then renames over it, so a failed write leaves an existing file of
// that name untouched. The temporary shares the target's directory, which keeps the rename within
// one file system.
void writeFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test because closing flushes the buffer: a full disk may show up only
        // then. The same test also catches a failed open, since writing to an unopened stream sets
        // its error state.
        out.close();
        if (!out) throw Error{temporary + ": cannot write: " + std::strerror(errno)};
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) throw Error{path + ": cannot write: " + error.message()};
}

// Reads the options in order, a later one overriding an earlier one of the same kind, and then
// checks the combination. Problems are thrown as Error; help prints and exits on the spot.
Options parseCommandLine(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves the loop index past it, so the
        // loop does not see it again. A value is accepted even if it starts with '-'.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw Error{"option " + arg + " needs a value"};
            return argv[++i];
        };
        if (arg == "-h" || arg == "--help") {
            std::fputs(usageText, stdout);
            std::exit(0);
        } else if (arg == "-o" || arg == "--output") {
            options.output = value();
        } else if (arg == "-R" || arg == "--area") {
            const std::string text = value();
            options.area = parseArea(text);
            if (!options.area) throw Error{"the area '" + text + "' is not W/E/S/N in degrees, e.g. 135/135.6/34.3/34.8"};
        } else if (arg.rfind("-R", 0) == 0 && arg.size() > 2) {
            // The form with the value attached, as in -R135/135.6/34.3/34.8; the bare -R was
            // matched by the branch before, so at least one character follows here.
            options.area = parseArea(arg.substr(2));
            if (!options.area) throw Error{"the area '" + arg.substr(2) + "' is not W/E/S/N in degrees"};
        } else if (arg == "--index") {
            options.index = value();
        } else if (arg == "--name") {
            options.name = value();
        } else if (arg == "--no-split") {
            options.split = false;
        } else if (arg == "--check") {
            options.checkOnly = true;
        } else if (arg == "-q" || arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "-" || arg.empty() || arg[0] != '-') {
            // A lone "-" counts as an input, which readInputs takes as standard input, and not as
            // an unknown option.
            options.inputs.push_back(arg);
        } else {
            throw Error{"unknown option " + arg};
        }
    }
    if (options.checkOnly) {
        if (options.inputs.empty()) throw Error{"no coastline file given to check"};
        // Checking writes nothing, so it returns before the tests that demand an output file.
        return options;
    }
    if (options.output.empty()) throw Error{"no output file given (-o FILE)"};
    if (options.inputs.empty()) throw Error{"no input given"};
    if (options.name && options.index.empty()) throw Error{"--name is for the index record; give --index too"};
    return options;
}

// Concatenates the records in the order given, longitude before latitude and end A before end B.
// The sorting by latitude must have been done already.
std::string encodeRecords(const std::vector<chart::CoastSegment>& records) {
    std::string bytes;
    bytes.reserve(records.size() * 12);
    for (const auto& r : records)
        bytes += encodeField(r.a.longitude) + encodeField(r.a.latitude) + encodeField(r.b.longitude) +
                 encodeField(r.b.latitude);
    return bytes;
}

// Converts between the two area types: coastcheck works in whole seconds, the index and the
// messages in degrees.
Area degreesArea(const coastcheck::Area& area) {
    return {area.west / 3600.0, area.east / 3600.0, area.south / 3600.0, area.north / 3600.0};
}

std::string placeText(const core::Position& position) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f N %.4f E", position.latitude / 3600.0, position.longitude / 3600.0);
    return text;
}

std::string shortViewText(const coastcheck::ShortView& view) {
    // %g prints a span without needless zeros, so 1 km shows as "1" rather than "1.000000".
    char span[16];
    std::snprintf(span, sizeof span, "%g", view.view.spanKm);
    return std::string("at span ") + span + " km centred on " + placeText(view.view.centre) +
           " the drawing stops before " + std::to_string(view.missing) + " of the " +
           std::to_string(view.onWindow) + " segments on the window";
}

// Gives the bounds in the order W/E/S/N, the same form that -R takes.
std::string areaText(const coastcheck::Area& area) {
    const Area degrees = degreesArea(area);
    return degreesText(degrees.west) + "/" + degreesText(degrees.east) + "/" + degreesText(degrees.south) + "/" +
           degreesText(degrees.north);
}

// Below this side an area that still draws short is not split further: its coast is too dense
// for the drawing's stop rules (about 2 km).
constexpr std::int32_t minimumSideSeconds = 72;

// The areas to write, each of whose files draws whole: the area itself, or its parts.
std::vector<coastcheck::Tile> drawableTiles(const Options& options, const std::vector<chart::CoastSegment>& records,
                                            const coastcheck::Area& area) {
    // With --no-split the one area either draws whole and becomes a single tile, or the run ends
    // here. Otherwise splitUntilWhole returns the tiles, or a refused part together with the view
    // that failed in it. Both errors are thrown before any file is written.
    if (!options.split) {
        const coastcheck::CheckResult check = coastcheck::checkDrawing(records, area, true);
        if (check.shortView)
            throw Error{"the file would draw short: " + shortViewText(*check.shortView) +
                        "; without --no-split the area is split into files that draw whole"};
        return {{area, records, check.views}};
    }
    coastcheck::SplitResult split = coastcheck::splitUntilWhole(records, area, minimumSideSeconds);
    if (split.refused)
        throw Error{"the area cannot be made into files that draw completely: even in the part " +
                    areaText(split.refused->area) + ", " + shortViewText(*split.refusedView) +
                    " (the drawing stops a scan after 100 records in a row that it does not draw or 26 past "
                    "the window's edge); give a coarser resolution; nothing written"};
    return split.tiles;
}

// The name of part i of count: the output's own name for a single part, else its stem (cut so that
// an MS-DOS name stays 8.3) followed by the part's number.
std::string tileFileName(const std::string& output, std::size_t i, std::size_t count, bool dosNames) {
    if (count == 1) return output;
    const fs::path path(output);
    const std::string digits = std::to_string(count);
    // At least two digits, more when the count needs them: part 1 of 3 gets "01", part 1 of 120
    // gets "001". The fixed width keeps the names in order when sorted.
    char number[16];
    std::snprintf(number, sizeof number, "%0*zu", static_cast<int>(std::max<std::size_t>(2, digits.size())), i + 1);
    std::string stem = path.stem().string();
    // For 12 parts of COASTLINE-like long stems the number takes two characters and six remain:
    // JAPANSEA.HEX gives JAPANS01.HEX. Without an index the names need not be 8.3 and the stem
    // stays whole.
    if (dosNames) stem = stem.substr(0, 8 - std::min<std::size_t>(8, std::strlen(number)));
    return (path.parent_path() / (stem + number + path.extension().string())).string();
}

// --check: each coastline file against the drawing's stop rules; 0 when all draw whole.
int checkFiles(const Options& options) {
    // A file that draws short is reported and the loop goes on to the next. A file that cannot be
    // opened, has a broken length or is out of order throws and ends the whole run.
    int shortFiles = 0;
    for (const std::string& input : options.inputs) {
        std::ifstream in(input, std::ios::binary);
        if (!in) throw Error{input + ": cannot open: " + std::strerror(errno)};
        std::ostringstream content;
        content << in.rdbuf();
        const std::string bytes = content.str();
        if (bytes.size() % 12 != 0)
            throw Error{input + ": " + std::to_string(bytes.size()) + " bytes, not a whole number of 12-byte records"};
        std::vector<chart::CoastSegment> records;
        // Starts inside out, west and south at the maximum and east and north at 0, so that the
        // first record sets all four bounds.
        coastcheck::Area extent{maxFieldValue, 0, maxFieldValue, 0};
        // The inverse of encodeField: bytes 48, 78, 0 give 487800. The casts matter where char is
        // signed, as a byte above 127 would otherwise count as negative.
        auto field = [&](std::size_t at) {
            return static_cast<unsigned char>(bytes[at]) * 10000 + static_cast<unsigned char>(bytes[at + 1]) * 100 +
                   static_cast<unsigned char>(bytes[at + 2]);
        };
        for (std::size_t at = 0; at < bytes.size(); at += 12) {
            records.push_back({{field(at), field(at + 3)}, {field(at + 6), field(at + 9)}});
            const auto& r = records.back();
            // Equal latitudes are in order; just a step back is refused, since the navigator's
            // binary search needs sorted records. The number in the message counts from 1.
            if (records.size() > 1 && r.a.latitude < records[records.size() - 2].a.latitude)
                throw Error{input + ": record " + std::to_string(records.size()) +
                            " is out of order: the file is not sorted by the latitude of end A"};
            extent = {std::min({extent.west, r.a.longitude, r.b.longitude}),
                      std::max({extent.east, r.a.longitude, r.b.longitude}),
                      std::min({extent.south, r.a.latitude, r.b.latitude}),
                      std::max({extent.north, r.a.latitude, r.b.latitude})};
        }
        const coastcheck::Area area = options.area ? coastcheck::Area{toSeconds(options.area->west),
                                                                      toSeconds(options.area->east),
                                                                      toSeconds(options.area->south),
                                                                      toSeconds(options.area->north)}
                                                   : extent;
        const coastcheck::CheckResult check = coastcheck::checkDrawing(records, area, true);
        // A short file is reported even with --quiet, which silences only the good news below.
        if (check.shortView) {
            ++shortFiles;
            std::fprintf(stderr, "coastimport: %s draws short in %s: %s\n", input.c_str(), areaText(area).c_str(),
                         shortViewText(*check.shortView).c_str());
        } else if (!options.quiet) {
            std::fprintf(stderr, "coastimport: %s draws completely in %s: %ld views at spans 1 to 1000 km\n",
                         input.c_str(), areaText(area).c_str(), check.views);
        }
    }
    return shortFiles > 0 ? 1 : 0;
}

// The polylines of every input, counted as they come.
std::vector<Polyline> readInputs(const Options& options, Counts& counts) {
    std::vector<Polyline> polylines;
    // Copies the polyline, because the text reader reuses its buffer for the next one.
    auto keep = [&](const Polyline& polyline) {
        ++counts.polylines;
        counts.vertices += static_cast<long>(polyline.size());
        polylines.push_back(polyline);
    };
    for (const std::string& input : options.inputs) {
        if (input == "-") {
            // The size of standard input is not known; passing 0 turns progress off.
            readGmtText(std::cin, "standard input", 0, options.quiet, keep);
        } else if (isShapefile(input)) {
            readShapefile(input, options.quiet, keep);
        } else {
            std::ifstream in(input, std::ios::binary);
            if (!in) throw Error{input + ": cannot open: " + std::strerror(errno)};
            // With an error code file_size does not throw but returns a huge value on failure, so
            // the size is replaced by 0 below and the file is read without progress.
            std::error_code error;
            const double size = static_cast<double>(fs::file_size(input, error));
            readGmtText(in, input, error ? 0 : size, options.quiet, keep);
        }
    }
    // A polyline of one vertex makes no segment, so input made up of such points alone is refused
    // here.
    if (std::none_of(polylines.begin(), polylines.end(), [](const Polyline& p) { return p.size() >= 2; }))
        throw Error{"the input holds no coastline: no polyline of two or more vertices"};
    return polylines;
}

// The area given, or else the extent of the data.
Area areaOfInput(const Options& options, const std::vector<Polyline>& polylines) {
    if (options.area) return *options.area;
    // Starts inside out so that the first vertex sets every bound. readInputs has made sure that
    // there is a polyline to read.
    Area area{1e9, -1e9, 1e9, -1e9};
    for (const auto& polyline : polylines)
        for (const auto& [lon, lat] : polyline) {
            area.west = std::min(area.west, lon), area.east = std::max(area.east, lon);
            area.south = std::min(area.south, lat), area.north = std::max(area.north, lat);
        }
    // The extent has to pass the same test as a given area, so data reaching west of 0 or south of
    // the equator is refused here, as is a coast with no width or no height.
    checkArea(area, "the input (no area given, so its extent is the area)");
    return area;
}

// The segments of the polylines that reach into the area, end A first, sorted and without
// duplicates, as the coastline file holds them.
std::vector<Segment> segmentsInArea(const Options& options, const std::vector<Polyline>& polylines, const Area& area,
                                    Counts& counts) {
    // Which edges of the area a vertex lies on, one bit each.
    auto edgesOf = [&](double lon, double lat) {
        // In degrees; 1e-7 is about 0.0004 seconds of arc, far finer than the whole seconds
        // stored.
        constexpr double tolerance = 1e-7;
        return (std::fabs(lon - area.west) < tolerance ? 1 : 0) | (std::fabs(lon - area.east) < tolerance ? 2 : 0) |
               (std::fabs(lat - area.south) < tolerance ? 4 : 0) | (std::fabs(lat - area.north) < tolerance ? 8 : 0);
    };
    std::vector<Segment> segments;
    for (const auto& polyline : polylines) {
        for (std::size_t i = 1; i < polyline.size(); ++i) {
            const auto [lon0, lat0] = polyline[i - 1];
            const auto [lon1, lat1] = polyline[i];
            // Compares the segment's bounding box with the area, so a diagonal passing just
            // outside a corner may be kept. Segments are kept whole and not clipped. The small
            // margin lets one that just touches an edge count as inside.
            if (std::max(lon0, lon1) < area.west - 1e-9 || std::min(lon0, lon1) > area.east + 1e-9 ||
                std::max(lat0, lat1) < area.south - 1e-9 || std::min(lat0, lat1) > area.north + 1e-9) {
                ++counts.outside;
                continue;
            }
            // A shoreline clipped to a region (as gmt coast -R clips it) is closed along the region's
            // edge; those pieces are not coast. Without an area the edges are the data's own.
            if (options.area && (edgesOf(lon0, lat0) & edgesOf(lon1, lat1))) {
                ++counts.alongEdge;
                continue;
            }
            // Checked after the drops above, so coast that cannot be stored does no harm while it
            // stays outside the area. Both ends need the test, as a kept segment may stretch
            // beyond an area that is itself in range.
            for (const auto& [lon, lat] : {polyline[i - 1], polyline[i]}) {
                if (!fieldInRange(lon) || !fieldInRange(lat) || lat > 90) {
                    char where[96];
                    std::snprintf(where, sizeof where, "%.6f %.6f", lon, lat);
                    throw Error{std::string("the vertex ") + where +
                                " lies outside what a coastline file can hold (north latitudes and east longitudes "
                                "up to 999999 seconds)"};
                }
            }
            Segment segment{toSeconds(lon0), toSeconds(lat0), toSeconds(lon1), toSeconds(lat1)};
            // Compared after rounding: latitudes 34.30001 and 34.30005 on one meridian both become
            // 123480, leaving nothing to draw.
            if (segment.lonA == segment.lonB && segment.latA == segment.latB) {
                ++counts.zeroLength;
                continue;
            }
            // End A is the southern end (the western one when both lie on the same latitude).
            if (std::pair(segment.latB, segment.lonB) < std::pair(segment.latA, segment.lonA)) {
                // Longitude and latitude must be swapped together to keep each end intact. As all
                // segments then point the same way, a line given once in each direction becomes
                // two equal segments.
                std::swap(segment.lonA, segment.lonB);
                std::swap(segment.latA, segment.latB);
            }
            segments.push_back(segment);
        }
    }
    // The latitude of end A leads, as the file format demands. The other three fields settle ties,
    // which puts equal segments side by side, where std::unique can find them, and makes the
    // output independent of the input's order.
    std::sort(segments.begin(), segments.end(), [](const Segment& x, const Segment& y) {
        return std::tie(x.latA, x.lonA, x.latB, x.lonB) < std::tie(y.latA, y.lonA, y.latB, y.lonB);
    });
    const auto last = std::unique(segments.begin(), segments.end());
    // Counted before the erase, which moves the end.
    counts.duplicates = static_cast<long>(segments.end() - last);
    segments.erase(last, segments.end());
    if (segments.empty()) throw Error{"no segment of the input reaches into the area; nothing written"};
    return segments;
}

// The index records of the files to write, one a part.
std::vector<floppyindex::IndexEntry> indexEntries(const Options& options, const std::vector<coastcheck::Tile>& tiles,
                                                  const std::optional<std::string>& fileName) {
    std::vector<floppyindex::IndexEntry> entries;
    // The name falls back to the stem of the MS-DOS name, or to an empty text if the output has
    // none. run refuses that last case when an index is asked for, so it does not reach an index.
    const std::string displayName = options.name.value_or(fileName ? fs::path(*fileName).stem().string() : "");
    // Built even without an index, since writeTiles takes the areas for its report from here;
    // entry i must stay matched to tile i. With several parts the display name gets the part's
    // number, so a name 大阪湾 gives 大阪湾1 and 大阪湾2.
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const std::string path = tileFileName(options.output, i, tiles.size(), !options.index.empty());
        entries.push_back({path, degreesArea(tiles[i].area),
                           tiles.size() == 1 ? displayName : displayName + std::to_string(i + 1)});
    }
    return entries;
}

// The segment count is that of the whole area, taken before any split. Bounds are shown in degrees
// and in the rounded seconds used for the drawing check.
void reportRead(const Counts& counts, const Area& area, std::size_t segmentCount, std::size_t tileCount) {
    std::fprintf(stderr, "coastimport: read %ld polylines with %ld vertices\n", counts.polylines, counts.vertices);
    std::fprintf(stderr, "coastimport: area %s..%s E, %s..%s N (seconds %d..%d E, %d..%d N)\n",
                 degreesText(area.west).c_str(), degreesText(area.east).c_str(), degreesText(area.south).c_str(),
                 degreesText(area.north).c_str(), toSeconds(area.west), toSeconds(area.east),
                 toSeconds(area.south), toSeconds(area.north));
    std::fprintf(stderr,
                 "coastimport: kept %zu segments; dropped %ld outside the area, %ld along its edge, "
                 "%ld of zero length, %ld duplicates\n",
                 segmentCount, counts.outside, counts.alongEdge, counts.zeroLength, counts.duplicates);
    if (tileCount > 1)
        std::fprintf(stderr, "coastimport: the whole area would draw short; split it into %zu areas\n", tileCount);
}

void writeTiles(const Options& options, const std::vector<coastcheck::Tile>& tiles,
                const std::vector<floppyindex::IndexEntry>& entries) {
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // Worked out again with the same arguments as in indexEntries, because run may have cut
        // the names in the entries down to bare MS-DOS names without their directory.
        const std::string path = tileFileName(options.output, i, tiles.size(), !options.index.empty());
        writeFileAtomically(path, encodeRecords(tiles[i].records));
        if (!options.quiet) {
            const Area& part = entries[i].area;
            std::fprintf(stderr, "coastimport: wrote %s: %zu records, %zu bytes, area %s/%s/%s/%s; %ld views "
                         "at spans 1 to 1000 km draw completely\n",
                         path.c_str(), tiles[i].records.size(), tiles[i].records.size() * 12,
                         degreesText(part.west).c_str(), degreesText(part.east).c_str(),
                         degreesText(part.south).c_str(), degreesText(part.north).c_str(), tiles[i].views);
        }
    }
}

// Does the work in an order that puts every refusal it can foresee before the first write:
// options, names and area, then reading, splitting and preparing the index, and at last the files.
int run(int argc, char** argv) {
    const Options options = parseCommandLine(argc, argv);
    if (options.checkOnly) return checkFiles(options);
    // Left empty if the name is not 8.3, which is an error just when an index is to be written.
    const std::optional<std::string> fileName = dosName(fs::path(options.output).filename().string());
    if (!options.index.empty() && !fileName)
        throw Error{"the output's name '" + fs::path(options.output).filename().string() +
                    "' is not an MS-DOS name (8.3), which the index needs"};
    // Done before reading, so a wrong -R is refused at once and not after a long read.
    if (options.area) checkArea(*options.area, "the area");

    Counts counts;
    const std::vector<Polyline> polylines = readInputs(options, counts);
    const Area area = areaOfInput(options, polylines);
    const std::vector<Segment> segments = segmentsInArea(options, polylines, area, counts);

    std::vector<chart::CoastSegment> records;
    records.reserve(segments.size());
    for (const Segment& s : segments) records.push_back({{s.lonA, s.latA}, {s.lonB, s.latB}});
    const std::vector<coastcheck::Tile> tiles = drawableTiles(
        options, records, {toSeconds(area.west), toSeconds(area.east), toSeconds(area.south), toSeconds(area.north)});

    // The index is checked before anything is written, so a refused index leaves the files as they were.
    std::vector<floppyindex::IndexEntry> entries = indexEntries(options, tiles, fileName);
    std::optional<floppyindex::IndexUpdate> index;
    if (!options.index.empty()) {
        // The index holds bare file names. The result is used without a test: the output's name
        // was accepted above, and tileFileName cuts the stem to make room for the number, so each
        // part's name stays within 8.3.
        for (floppyindex::IndexEntry& entry : entries) entry.fileName = *dosName(fs::path(entry.fileName).filename().string());
        index = floppyindex::prepareIndex(options.index, entries);
    }

    if (!options.quiet) reportRead(counts, area, segments.size(), tiles.size());
    writeTiles(options, tiles, entries);
    if (index) {
        // Written last, so that if writing a coastline file fails, the old index stays and does
        // not name files that were not written.
        writeFileAtomically(options.index, index->bytes);
        if (!options.quiet) floppyindex::reportIndex(options.index, entries.size(), *index);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const Error& error) {
        std::fprintf(stderr, "coastimport: %s\n", error.message.c_str());
        // The hint is chosen by how the message begins, so the opening words of an Error are part
        // of the program's behaviour: rewording "option", "no" or "unknown" at the start changes
        // whether the hint appears.
        if (error.message.rfind("option", 0) == 0 || error.message.rfind("no ", 0) == 0 ||
            error.message.rfind("unknown", 0) == 0)
            std::fprintf(stderr, "Try 'coastimport --help'.\n");
        return 1;
    } catch (const std::exception& error) {
        // Catches what the standard library throws, such as running out of memory, so that the
        // program still ends with a message and status 1.
        std::fprintf(stderr, "coastimport: %s\n", error.what());
        return 1;
    }
}
