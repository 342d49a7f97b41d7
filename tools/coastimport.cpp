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
#include <functional>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <iconv.h>
#include <unistd.h>

#include "exchange/coastbuild.h"
#include "chart/coastline.h"

#ifdef HAVE_SHAPELIB
#include <shapefil.h>
#endif

namespace {

namespace fs = std::filesystem;

// Printed on standard output by -h. The limits quoted in it are plain text, so a change to the
// spans, stop rules or field size must be repeated here by hand. The 999999 seconds are the most
// that three base-100 digits hold (99, 99, 99), and 999999 / 3600 gives the 277.7775 degrees.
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
    "  -R, --area W/E/S/N  the chart area in signed degrees (east and north positive); segments that\n"
    "                      do not reach into it are left out (default: the extent of the input)\n"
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
    "region. Latitudes and longitudes up to 999999 seconds (277.7775 degrees) either side of zero\n"
    "can be stored (south and west as negative degrees); other input inside the area is refused.\n"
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

// Thrown for failures found in this program itself. It does not derive from std::exception, so
// main needs a separate catch clause for it. main puts the program's name in front of the message,
// and the message's first word decides whether the hint about --help follows.
struct Error {
    std::string message;
};

using coastbuild::Area;
using coastbuild::Counts;
using coastbuild::Polyline;
using coastbuild::toSeconds;
using floppyindex::degreesText;
using floppyindex::dosName;

struct Options {
    // Empty means not given; parseCommandLine refuses that unless --check is set.
    std::string output;
    // Whether this is set matters beyond its values: without it the extent of the data is the
    // area, and run tells segmentsInArea so.
    std::optional<Area> area;
    std::string index;
    // Optional rather than an empty string, so that an explicitly empty name stays distinct from
    // no name, which falls back to the file name's stem.
    std::optional<std::string> name;
    bool quiet = false;
    bool split = true;
    bool checkOnly = false;
    std::vector<std::string> inputs;
};

// Judges only the form of the text, not the range or order of the numbers; for a conversion, run
// passes the result to checkArea.
std::optional<Area> parseArea(const std::string& text) {
    Area area{};
    char tail = 0;
    // The trailing %c catches leftovers: 135/135.6/34.3/34.8 converts four items, the same text
    // with an x or a space after it converts five, and a missing field gives three or fewer. Only
    // exactly four is accepted.
    if (std::sscanf(text.c_str(), "%lf/%lf/%lf/%lf%c", &area.west, &area.east, &area.south, &area.north, &tail) != 4)
        return std::nullopt;
    return area;
}

// Passes each part of each shape to sink as a polyline of its own, in file order. Only x and y are
// used, so the Z and M variants read like the plain ones. Built without HAVE_SHAPELIB, it throws
// for every path.
void readShapefile(const std::string& path, bool quiet, const std::function<void(const Polyline&)>& sink) {
#ifdef HAVE_SHAPELIB
    SHPHandle shapes = SHPOpen(path.c_str(), "rb");
    if (!shapes) throw Error{path + ": cannot open as a shapefile (its .shp and .shx files are needed)"};
    int count = 0, type = 0;
    double minBound[4], maxBound[4];
    SHPGetInfo(shapes, &count, &type, minBound, maxBound);
    const bool lines = type == SHPT_ARC || type == SHPT_POLYGON || type == SHPT_ARCZ || type == SHPT_POLYGONZ ||
                       type == SHPT_ARCM || type == SHPT_POLYGONM;
    if (!lines) {
        // The handle is a plain C resource that no destructor releases, so it is closed by hand
        // before each throw here.
        SHPClose(shapes);
        throw Error{path + ": the shapefile holds " + SHPTypeName(type) + " shapes, not lines or polygons"};
    }
    // The progress line is redrawn with carriage returns, so it is shown only when standard error
    // (descriptor 2) is a terminal, and only for files of more than 1000 shapes. That bound also
    // keeps the division by count below from meeting zero.
    const bool progress = !quiet && count > 1000 && isatty(2);
    for (int i = 0; i < count; ++i) {
        // The mask lets through every 256th shape: 0, 256, 512 and so on.
        if (progress && (i & 0xFF) == 0) std::fprintf(stderr, "\rcoastimport: reading %s: %3d%%", path.c_str(), i * 100 / count);
        SHPObject* shape = SHPReadObject(shapes, i);
        if (!shape) {
            SHPClose(shapes);
            throw Error{path + ": shape " + std::to_string(i) + " cannot be read"};
        }
        for (int part = 0; part < shape->nParts; ++part) {
            const int begin = shape->panPartStart[part];
            // panPartStart holds only the first vertex of each part, so a part ends where the next
            // begins and the last one ends at nVertices. With 10 vertices and starts 0 and 6, the
            // parts are vertices 0 to 5 and 6 to 9.
            const int end = part + 1 < shape->nParts ? shape->panPartStart[part + 1] : shape->nVertices;
            // A fresh polyline for each part keeps the last vertex of one part from being joined
            // to the first of the next, which would draw a coast that is not there.
            Polyline polyline;
            for (int v = begin; v < end; ++v) polyline.emplace_back(shape->padfX[v], shape->padfY[v]);
            if (!polyline.empty()) sink(polyline);
        }
        SHPDestroyObject(shape);
    }
    SHPClose(shapes);
    if (progress) std::fprintf(stderr, "\rcoastimport: reading %s: 100%%\n", path.c_str());
#else
    (void)quiet;
    (void)sink;
    throw Error{path + ": this coastimport was built without shapefile support (libshp)"};
#endif
}

// Decides by name alone, without opening the file. Just these two spellings count; every other
// name is read as GMT text.
bool isShapefile(const std::string& path) {
    const std::string extension = fs::path(path).extension().string();
    return extension == ".shp" || extension == ".SHP";
}

Options parseCommandLine(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances the loop's own index, so the value is not parsed again as an argument. It takes
        // the next argument whatever it looks like, which lets a western area such as
        // -70/-69/40/41 follow -R although it starts with a dash.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw Error{"option " + arg + " needs a value"};
            return argv[++i];
        };
        // Acts at once: arguments after it are not looked at, while a faulty one before it has
        // already thrown.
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
            options.inputs.push_back(arg);
        } else {
            throw Error{"unknown option " + arg};
        }
    }
    // Checking writes nothing, so this returns before the demands for an output file and for
    // --index with --name.
    if (options.checkOnly) {
        if (options.inputs.empty()) throw Error{"no coastline file given to check"};
        return options;
    }
    if (options.output.empty()) throw Error{"no output file given (-o FILE)"};
    if (options.inputs.empty()) throw Error{"no input given"};
    if (options.name && options.index.empty()) throw Error{"--name is for the index record; give --index too"};
    return options;
}

// The areas to write, each of whose files draws whole: the area itself, or its parts.
std::vector<coastcheck::Tile> drawableTiles(const Options& options, const std::vector<chart::CoastSegment>& records,
                                            const coastcheck::Area& area) {
    // The qualified name calls the library function, not this wrapper. With split false, an area
    // that would draw short is refused instead of halved.
    return coastbuild::drawableTiles(records, area, options.split);
}

// --check: each coastline file against the drawing's stop rules; 0 when all draw whole.
int checkFiles(const Options& options) {
    // A file that draws short is counted and the loop goes on to the next, whereas one that cannot
    // be opened, has a broken length or is out of order throws and ends the whole run.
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
        // Starts inside out, west at the upper limit and east at the lower, so that the first
        // record replaces all four bounds. The order of the fields is west, east, south, north, in
        // whole seconds.
        coastcheck::Area extent{chart::coastFieldLimit, -chart::coastFieldLimit, chart::coastFieldLimit,
                                -chart::coastFieldLimit};
        for (std::size_t at = 0; at < bytes.size(); at += 12) {
            records.push_back(chart::decodeCoastRecord(std::string_view(bytes).substr(at, 12)));
            const auto& r = records.back();
            // The record just added is compared with the one before it. Equal latitudes pass; only
            // a step southwards is refused, because the navigator's binary search depends on this
            // order. The size after adding serves as a record number counted from 1.
            if (records.size() > 1 && r.a.latitude < records[records.size() - 2].a.latitude)
                throw Error{input + ": record " + std::to_string(records.size()) +
                            " is out of order: the file is not sorted by the latitude of end A"};
            // Both ends are taken in: end B may lie further north than any end A, and either end
            // can be the western one.
            extent = {std::min({extent.west, r.a.longitude, r.b.longitude}),
                      std::max({extent.east, r.a.longitude, r.b.longitude}),
                      std::min({extent.south, r.a.latitude, r.b.latitude}),
                      std::max({extent.north, r.a.latitude, r.b.latitude})};
        }
        // An area from -R is in degrees and is converted here; the extent gathered above is in
        // seconds already.
        const coastcheck::Area area = options.area ? coastcheck::Area{toSeconds(options.area->west),
                                                                      toSeconds(options.area->east),
                                                                      toSeconds(options.area->south),
                                                                      toSeconds(options.area->north)}
                                                   : extent;
        const coastcheck::CheckResult check = coastcheck::checkDrawing(records, area, true);
        if (check.shortView) {
            ++shortFiles;
            std::fprintf(stderr, "coastimport: %s draws short in %s: %s\n", input.c_str(), coastbuild::areaText(area).c_str(),
                         coastbuild::shortViewText(*check.shortView).c_str());
        } else if (!options.quiet) {
            std::fprintf(stderr, "coastimport: %s draws completely in %s: %ld views at spans 1 to 1000 km\n",
                         input.c_str(), coastbuild::areaText(area).c_str(), check.views);
        }
    }
    return shortFiles > 0 ? 1 : 0;
}

// The polylines of every input, counted as they come.
std::vector<Polyline> readInputs(const Options& options, Counts& counts) {
    std::vector<Polyline> polylines;
    // Both readers deliver through this one function, so the counts mean the same for text and
    // shapefiles. They cover everything read, before any segment is dropped for the area. The
    // polyline is copied, so a reader may reuse its own.
    auto keep = [&](const Polyline& polyline) {
        ++counts.polylines;
        counts.vertices += static_cast<long>(polyline.size());
        polylines.push_back(polyline);
    };
    for (const std::string& input : options.inputs) {
        if (input == "-") {
            // Standard input has no known size, so 0 is passed in its place.
            coastbuild::readGmtText(std::cin, "standard input", 0, options.quiet, "coastimport", keep);
        } else if (isShapefile(input)) {
            readShapefile(input, options.quiet, keep);
        } else {
            std::ifstream in(input, std::ios::binary);
            if (!in) throw Error{input + ": cannot open: " + std::strerror(errno)};
            // With an error code file_size does not throw. An input without a size, such as a
            // named pipe, sets the error, and 0 is then passed instead of the meaningless result.
            std::error_code error;
            const double size = static_cast<double>(fs::file_size(input, error));
            coastbuild::readGmtText(in, input, error ? 0 : size, options.quiet, "coastimport", keep);
        }
    }
    // A segment needs two vertices. The test covers all inputs together, so one input without
    // coast is accepted as long as another has some.
    if (std::none_of(polylines.begin(), polylines.end(), [](const Polyline& p) { return p.size() >= 2; }))
        throw Error{"the input holds no coastline: no polyline of two or more vertices"};
    return polylines;
}

// The area given, or else the extent of the data.
Area areaOfInput(const Options& options, const std::vector<Polyline>& polylines) {
    if (options.area) return *options.area;
    // Inside-out bounds far beyond any degree value, so the first vertex replaces all four.
    // readInputs has made sure that there are vertices.
    Area area{1e9, -1e9, 1e9, -1e9};
    for (const auto& polyline : polylines)
        for (const auto& [lon, lat] : polyline) {
            area.west = std::min(area.west, lon), area.east = std::max(area.east, lon);
            area.south = std::min(area.south, lat), area.north = std::max(area.north, lat);
        }
    // A given area was checked in run before reading; a derived one can be checked only now that
    // the data is known.
    coastbuild::checkArea(area, "the input (no area given, so its extent is the area)");
    return area;
}

// The index records of the files to write, one a part.
std::vector<floppyindex::IndexEntry> indexEntries(const Options& options, const std::vector<coastcheck::Tile>& tiles,
                                                  const std::optional<std::string>& fileName) {
    std::vector<floppyindex::IndexEntry> entries;
    // Without --name, a DOS name such as OSAKA.HEX gives OSAKA. The empty fallback for a name that
    // is not DOS arises only when no index is asked for, since run refuses that combination.
    const std::string displayName = options.name.value_or(fileName ? fs::path(*fileName).stem().string() : "");
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // Holds the whole path for now; run cuts it down to the DOS name before the index is
        // prepared. Entry i describes tile i, and writeTiles relies on that pairing.
        const std::string path = coastbuild::tileFileName(options.output, i, tiles.size(), !options.index.empty());
        // Parts are numbered from 1 without padding: a display name JAPAN over three parts becomes
        // JAPAN1, JAPAN2 and JAPAN3. A single tile keeps the name as it is.
        entries.push_back({path, coastbuild::degreesArea(tiles[i].area),
                           tiles.size() == 1 ? displayName : displayName + std::to_string(i + 1)});
    }
    return entries;
}

// Call it after readInputs and segmentsInArea have both run, since each is handed the counts to
// fill in. segmentCount is the number kept before any splitting.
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
        // The path is worked out again with the same arguments as in indexEntries, because with an
        // index the entry holds only the bare file name by now and the output directory would be
        // lost.
        const std::string path = coastbuild::tileFileName(options.output, i, tiles.size(), !options.index.empty());
        coastbuild::writeFileAtomically(path, coastbuild::encodeRecords(tiles[i].records));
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

// Everything that can refuse the job, from the options and area to the tiles and the index, comes
// before the first write. Keep new checks above writeTiles.
int run(int argc, char** argv) {
    const Options options = parseCommandLine(argc, argv);
    if (options.checkOnly) return checkFiles(options);
    // Only the last path component has to be a DOS name; the directories may be called anything.
    // Without an index, a name that does not fit is no error and leaves this empty.
    const std::optional<std::string> fileName = dosName(fs::path(options.output).filename().string());
    if (!options.index.empty() && !fileName)
        throw Error{"the output's name '" + fs::path(options.output).filename().string() +
                    "' is not an MS-DOS name (8.3), which the index needs"};
    // Done before reading, so that a bad area is reported without first working through a large
    // input.
    if (options.area) coastbuild::checkArea(*options.area, "the area");

    Counts counts;
    const std::vector<Polyline> polylines = readInputs(options, counts);
    const Area area = areaOfInput(options, polylines);
    // The flag says whether the area was given. Segments along the edge of a given area come from
    // gmt closing clipped shorelines and are dropped; along the edge of a derived extent they may
    // be real coast.
    const std::vector<chart::CoastSegment> records =
        coastbuild::segmentsInArea(polylines, area, options.area.has_value(), counts);

    // Degrees turn into whole seconds here: a west edge of 135 becomes 135 * 3600 = 486000.
    const std::vector<coastcheck::Tile> tiles = drawableTiles(
        options, records, {toSeconds(area.west), toSeconds(area.east), toSeconds(area.south), toSeconds(area.north)});

    // The index is checked before anything is written, so a refused index leaves the files as they were.
    std::vector<floppyindex::IndexEntry> entries = indexEntries(options, tiles, fileName);
    std::optional<floppyindex::IndexUpdate> index;
    if (!options.index.empty()) {
        // The index stores bare DOS names, not paths. The dereference depends on tileFileName
        // giving names that dosName accepts, numbered ones included; its last argument tells it
        // that an index is in use.
        for (floppyindex::IndexEntry& entry : entries) entry.fileName = *dosName(fs::path(entry.fileName).filename().string());
        // Yields the new content of the index in memory; the file itself is replaced further down.
        index = floppyindex::prepareIndex(options.index, entries);
    }

    if (!options.quiet) reportRead(counts, area, records.size(), tiles.size());
    writeTiles(options, tiles, entries);
    if (index) {
        // Written after the coastline files, so that a failure while writing those does not leave
        // an index naming files that were never made.
        coastbuild::writeFileAtomically(options.index, index->bytes);
        if (!options.quiet) floppyindex::reportIndex(options.index, entries.size(), *index);
    }
    return 0;
}

}  // namespace

// Exit status is 0 on success and 1 on any reported failure, which includes a file that draws
// short under --check.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const Error& error) {
        std::fprintf(stderr, "coastimport: %s\n", error.message.c_str());
        // Mistakes on the command line are told apart by how their message begins, so rewording an
        // Error can add or remove this hint.
        if (error.message.rfind("option", 0) == 0 || error.message.rfind("no ", 0) == 0 ||
            error.message.rfind("unknown", 0) == 0)
            std::fprintf(stderr, "Try 'coastimport --help'.\n");
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "coastimport: %s\n", error.what());
        return 1;
    }
}
