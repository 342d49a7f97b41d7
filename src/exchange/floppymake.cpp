// The floppy mode: the region's shorelines from `gmt coast -M`, made into coastline files that
// draw whole (coastimport's rules, shared through coastbuild) and added to drive B:'s index.
#include "floppymake.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "../options/optiontable.h"
#include "coastbuild.h"
#include "floppyindex.h"

// Passed to posix_spawn so that gmt runs with this process's environment.
extern char** environ;

namespace exchange {

namespace {

namespace fs = std::filesystem;

using coastbuild::Refused;

constexpr const char* program = "navigator floppy";
// The chart-area choice lists an index's records two rows each from row 6; the ninth ends on row
// 23, the last above the function-key row.
constexpr std::size_t maxListedRecords = 9;
// Compared with the index's final record count at the end of make, to decide whether to print the
// hint about --nmea any.
constexpr std::size_t choosableWithoutAny = 6;

// The resolutions of GSHHG, finest first, with the Debian package that holds each.
constexpr const char* resolutions = "fhilc";
// The default takes in i, l and c, which share one package. The name is used only in the message
// for a failed GMT run.
const char* packageOf(char resolution) {
    switch (resolution) {
    case 'f': return "gmt-gshhg-full";
    case 'h': return "gmt-gshhg-high";
    default: return "gmt-gshhg-low";
    }
}

// The order is west, east, south, north. strtod stops at the first character that is not part of a
// number, which must be a slash after the first three values and the end of the text after the
// fourth, so "1/2/3" is refused at its third value.
coastbuild::Area parseRegion(const std::string& text) {
    double values[4];
    const char* at = text.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        // strtod reports a value out of range through errno and does not clear it on success, so
        // it is reset before each number. The isfinite test is needed too, since strtod accepts
        // "inf" and "nan".
        errno = 0;
        values[i] = std::strtod(at, &end);
        const bool separated = i < 3 ? *end == '/' : *end == '\0';
        if (end == at || !separated || errno != 0 || !std::isfinite(values[i]))
            throw Refused{"--region takes W/E/S/N in signed degrees (west and south negative), as "
                          "-1.6/-1.0/50.6/50.9, not '" + text + "'"};
        at = end + 1;
    }
    const coastbuild::Area area{values[0], values[1], values[2], values[3]};
    // Equal sides are refused as well, so the width and height are above zero from here on.
    if (!(area.west < area.east) || !(area.south < area.north))
        throw Refused{"the region " + text + " is inside out: it needs west < east and south < north (a region "
                      "across the 180th meridian is made as two, one either side)"};
    if (area.west < -180 || area.east > 180 || area.south < -90 || area.north > 90)
        throw Refused{"the region " + text + " lies outside the earth: longitudes -180 to 180, latitudes -90 to 90"};
    // The 9 in the message is written out and not taken from floppyMaxSideDegrees, so the two have
    // to change together.
    if (area.east - area.west > floppyMaxSideDegrees || area.north - area.south > floppyMaxSideDegrees) {
        char sides[64];
        std::snprintf(sides, sizeof sides, "%g by %g", area.east - area.west, area.north - area.south);
        throw Refused{"the region " + text + " is too large for one area: " + sides + " degrees, and an area has "
                      "at most 9 degrees a side (the widest chart, 1000 km high, shows about 9 degrees); make "
                      "it as several areas"};
    }
    return area;
}

// The name goes between the quotes of the index and of A:KANKYO.DAT, and is shown in the
// settings menu as it stands.
void checkName(const std::string& name) {
    // This has to come first: front() and back() below need a name that is not empty.
    if (name.empty()) throw Refused{"--name needs the area's name"};
    if (name.size() > floppyMaxNameLength)
        throw Refused{"the name '" + name + "' is " + std::to_string(name.size()) + " characters; the index holds " +
                      std::to_string(floppyMaxNameLength) + " (the settings menu shows 16 cells, with a part's number)"};
    // Once this loop has passed, the name is plain ASCII, so its size in bytes, tested above, is
    // also its number of characters. An accented letter in UTF-8 is refused here, because its
    // bytes lie above 0x7E.
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E || c == '"')
            throw Refused{"the name '" + name + "' has a character the index cannot hold: it takes letters, digits, "
                          "blanks and ASCII signs other than '\"'"};
    }
    if (name.front() == ' ' || name.back() == ' ')
        throw Refused{"the name '" + name + "' starts or ends with a blank, which the index would not keep"};
}

char resolutionOf(const std::string& text) {
    // Case matters: "f" is taken and "F" is refused.
    if (text.size() != 1 || !std::strchr(resolutions, text[0]))
        throw Refused{"--resolution takes f, h, i, l or c (full, high, intermediate, low, crude), not '" + text + "'"};
    return text[0];
}

// The finest resolution whose coast a region of this size can hold in the files of one floppy,
// then every coarser one, which are tried in turn when a finer one cannot be made to draw whole.
std::string resolutionsFor(const coastbuild::Area& area, const std::string& given) {
    // A resolution given by the user is the only one tried; coastFiles then has nothing coarser to
    // fall back on.
    if (!given.empty()) return std::string(1, resolutionOf(given));
    const double side = std::max(area.east - area.west, area.north - area.south);
    // The longer side decides. A region of 1.5 by 0.8 degrees starts at h and may fall back
    // through i, l and c; one of exactly 1 degree still starts at f.
    const char* first = side <= 1 ? "fhilc" : side <= 3 ? "hilc" : side <= 6 ? "ilc" : "lc";
    return first;
}

// The search is done here because posix_spawn, unlike posix_spawnp, takes a path and does not look
// through PATH. The first folder with an executable gmt wins, and an unset or empty PATH falls
// back to the two usual folders.
std::optional<std::string> gmtOnPath() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path && *path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/gmt";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// GMT's error lines without their program's prefix, joined; its words on downloading are left out,
// since the floppy mode never has it download.
std::string gmtErrors(const std::string& text) {
    std::stringstream lines(text);
    std::string line, said;
    while (std::getline(lines, line)) {
        // Lines without the marker are dropped, and what is kept starts after its 9 characters.
        // "ownload" lacks its first letter so that it matches both "Download" and "download".
        const std::size_t error = line.find("[ERROR]: ");
        if (error == std::string::npos || line.find("ownload") != std::string::npos) continue;
        said += (said.empty() ? "" : "; ") + line.substr(error + 9);
    }
    return said;
}

// A file that cannot be opened gives an empty string, not an error, so a missing error file reads
// as GMT having said nothing.
std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs gmt coast in a folder of its own (it leaves its gmt.history where it runs); its output
// goes to a file there. Refused, with what GMT said, when it fails.
std::vector<coastbuild::Polyline> coastOfGmt(const std::string& gmt, const coastbuild::Area& area, char resolution,
                                             const fs::path& work) {
    // parseRegion has bounded the values, so each takes at most 11 characters, as in -180.000000,
    // and the whole option stays well within the buffer.
    char region[128];
    std::snprintf(region, sizeof region, "-R%.6f/%.6f/%.6f/%.6f", area.west, area.east, area.south, area.north);
    const std::string dashD = std::string("-D") + resolution;
    const std::string out = (work / "coast.txt").string(), err = (work / "gmt-errors.txt").string();
    // GMT would fetch a resolution that is not installed from its server; the floppy is made from
    // what Debian installed, and a missing resolution is told instead.
    std::vector<std::string> arguments{gmt, "coast", "--GMT_AUTO_DOWNLOAD=off", region, dashD, "-W", "-M"};
    // argv holds pointers into the strings of arguments, so that vector must not change between
    // here and the spawn. The closing null pointer marks the end of the list.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    // The child carries out these actions in the order they are added. The output files are opened
    // before the change of folder, so their paths still resolve from the caller's folder if the
    // temporary path is relative. With /dev/null as its input, gmt cannot wait on the terminal.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    pid_t child = 0;
    const int spawned = posix_spawn(&child, gmt.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so strerror gets that value and not errno.
    if (spawned != 0) throw Refused{"GMT cannot be started (" + gmt + "): " + std::strerror(spawned)};
    int status = 0;
    // A signal can interrupt the wait, which is then repeated. Without that, status would keep its
    // 0, which reads as a normal exit, and the output could be read while gmt was still writing
    // it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const std::string said = gmtErrors(contentsOf(err));
    // A child ended by a signal counts as failed too, since WIFEXITED is false for it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Refused{std::string("GMT could not read GSHHG's shorelines at resolution ") + resolution +
                      (said.empty() ? "" : " (" + said + ")") + "; install " + packageOf(resolution) +
                      " (apt-get install " + packageOf(resolution) + ")"};
    std::ifstream in(out, std::ios::binary);
    std::vector<coastbuild::Polyline> polylines;
    coastbuild::readGmtText(in, "gmt coast", 0, true, program,
                            [&](const coastbuild::Polyline& polyline) { polylines.push_back(polyline); });
    return polylines;
}

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF, which a plain char above 0x7F can be. Both file names and area names are compared in this
// form.
std::string upperAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The stem of the area's files: the name's first letters and digits (six at most, so that two
// digits of a part's number keep it 8.3), made different from every file the floppy holds.
std::string fileStem(const std::string& name, const std::vector<std::vector<std::string>>& records,
                     const fs::path& drive, std::size_t parts) {
    // Blanks and signs are skipped, so "Isle of Wight" gives ISLEOF.
    std::string base;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) && base.size() < 6) base += static_cast<char>(std::toupper(c));
    // Reached by a name made of signs only, which checkName allows.
    if (base.empty()) base = "AREA";
    // The drive finds its names whatever their case, so a file is taken in any case.
    std::vector<std::string> present;
    // With the error code overloads, a folder that is missing or cannot be listed ends the loop
    // without throwing, and only the names found so far count as present.
    std::error_code error;
    for (fs::directory_iterator entry(drive, error), end; !error && entry != end; entry.increment(error))
        present.push_back(upperAscii(entry->path().filename().string()));
    // A stem is taken if any one of its parts' names is, either as a file in the folder or as a
    // record of the index, which may name a file that is not there.
    auto taken = [&](const std::string& stem) {
        for (std::size_t i = 0; i < parts; ++i) {
            // make builds the final names with this same call, including the minimum of 2 for the
            // parts. The two must stay alike, or the names tested here would not be the names
            // written.
            const std::string file = coastbuild::tileFileName(stem + ".HEX", i, std::max<std::size_t>(parts, 2), true);
            if (std::find(present.begin(), present.end(), file) != present.end()) return true;
            for (const auto& record : records)
                if (upperAscii(record[0]) == file) return true;
        }
        return false;
    };
    if (!taken(base)) return base;
    // The letter replaces the sixth character or is added to a shorter base, so the stem never
    // grows beyond six: ISLEOF becomes ISLEOA, and RYE becomes RYEA. After 26 letters the area is
    // refused.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string stem = base.substr(0, 5) + letter;
        if (!taken(stem)) return stem;
    }
    throw Refused{"no free file name for the area '" + name + "' on the floppy"};
}

// What coastFiles settled on. segments is counted before the coast is cut into tiles, so it need
// not equal the sum of the tiles' records.
struct Made {
    char resolution;
    std::vector<coastcheck::Tile> tiles;
    std::size_t segments;
};

// The coast of the region at the finest resolution tried whose coast draws whole from one file
// (one area is one choice in the settings menu, wherever the boat is in it), else at the finest
// whose parts fit the room left in the floppy's index.
Made coastFiles(const std::string& gmt, const coastbuild::Area& area, const std::string& tried, const fs::path& work,
                std::size_t room, const std::string& driveB) {
    // reasons gathers why each finer resolution failed, for the final refusal. A refusal whose
    // text begins with "no segment" ends the whole search at once; it is recognised by those
    // words, so that wording must be kept where it is thrown.
    std::string reasons;
    std::optional<Made> fitting;
    for (const char resolution : tried) {
        // The letters are compared, not positions, so each may appear only once in tried.
        const bool last = resolution == tried.back();
        try {
            // A failed GMT run, such as for a resolution that is not installed, throws Refused
            // into the catch below, so the next coarser resolution is still tried.
            const std::vector<coastbuild::Polyline> polylines = coastOfGmt(gmt, area, resolution, work);
            coastbuild::Counts counts;
            const std::vector<chart::CoastSegment> records = coastbuild::segmentsInArea(polylines, area, true, counts);
            Made made{resolution, coastbuild::drawableTiles(records, coastbuild::secondsArea(area), true),
                      records.size()};
            if (made.tiles.size() == 1) return made;
            // Only the first result that fits is kept, and it is the finest because tried runs
            // from fine to coarse. The search goes on, since one file is preferred: with room for
            // 4, h needing 6 files, i 3 and l 1, the result is l. Had l and c needed 2 each, it
            // would be i.
            if (made.tiles.size() <= room && !fitting) fitting = made;
            if (fitting && last) return *fitting;
            if (made.tiles.size() <= room) continue;
            const std::string noRoom = "the region's coast needs " + std::to_string(made.tiles.size()) +
                                       " files to draw whole at resolution " + resolution + ", and the floppy in " +
                                       driveB + " has room for " + std::to_string(room) +
                                       " more areas; give a smaller region, a coarser --resolution or another "
                                       "--drive-b";
            // This throw lands in the catch of this same try, which adds the reasons gathered from
            // the finer resolutions.
            if (last) throw Refused{noRoom};
            reasons += std::string("; at resolution ") + resolution + " it needs " +
                       std::to_string(made.tiles.size()) + " files";
        } catch (const Refused& refused) {
            // No coast at all is the region's own, whatever the resolution.
            if (std::string(refused.what()).rfind("no segment", 0) == 0)
                throw Refused{"GSHHG has no shoreline in the region: open sea (or give a finer --resolution)"};
            // A failure at the coarsest resolution does not lose a finer result that already fits.
            if (fitting && last) return *fitting;
            if (last) {
                // With nothing gathered, the refusal goes on unchanged.
                if (reasons.empty()) throw;
                throw Refused{std::string(refused.what()) + reasons};
            }
            reasons += std::string("; at resolution ") + resolution + ": " + refused.what();
        }
    }
    // The last round always returns or throws, so this is reached only with an empty tried, which
    // resolutionsFor does not give.
    throw Refused{"no resolution of GSHHG makes files that draw whole" + reasons};
}

// Each Refused thrown in this function comes before the first change to drive B:, which is
// create_directories further down. makeFloppy relies on that order when it adds "nothing written"
// to a refusal, so new checks belong above that call.
int make(const FloppyRequest& request) {
    const coastbuild::Area area = parseRegion(request.region);
    checkName(request.name);
    const std::string tried = resolutionsFor(area, request.resolution);
    const std::optional<std::string> gmt = gmtOnPath();
    if (!gmt)
        throw Refused{"GMT is not installed (gmt is not on the PATH): apt-get install gmt gmt-gshhg-low "
                      "(gmt-gshhg-high or -full for finer coast)"};
    const fs::path drive = request.driveB;
    std::error_code error;
    if (fs::exists(drive, error) && !fs::is_directory(drive, error))
        throw Refused{"--drive-b " + request.driveB + " is not a directory"};
    const std::string indexPath = (drive / "MAPINX.DAT").string();
    // A drive B: not made yet starts as the sample floppy, copied only once all is checked.
    const bool fromSample = !request.sampleFloppy.empty() && !fs::exists(drive, error);
    // Reading goes through floppy and writing through drive. They differ only when starting from
    // the sample, whose records and files then count towards the names taken and the room left.
    const fs::path floppy = fromSample ? fs::path(request.sampleFloppy) : drive;
    std::vector<std::vector<std::string>> records;
    try {
        records = floppyindex::readIndexRecords((floppy / "MAPINX.DAT").string());
    } catch (const std::runtime_error& bad) {
        throw Refused{bad.what()};
    }
    // Names are compared without regard to case. One that continues the new name with digits only
    // is a clash too, because parts are numbered that way: "Solent" clashes with "SOLENT2" but not
    // with "Solent East".
    for (const auto& record : records)
        if (upperAscii(record[5]) == upperAscii(request.name) ||
            (upperAscii(record[5]).rfind(upperAscii(request.name), 0) == 0 &&
             record[5].find_first_not_of("0123456789", request.name.size()) == std::string::npos))
            throw Refused{"the floppy in " + request.driveB + " already has an area named '" + record[5] +
                          "'; give another name"};
    // Tested before GMT is run, and it leaves coastFiles room for at least one area.
    if (records.size() >= maxListedRecords)
        throw Refused{"the floppy in " + request.driveB + " already has " + std::to_string(records.size()) +
                      " areas, as many as the chart-area choice lists; use another --drive-b"};

    // mkdtemp writes the folder's real name over the X's in place, so it needs a writable string,
    // and work is taken from that string only afterwards.
    std::string workTemplate = (fs::temp_directory_path(error) / "navigator-floppy-XXXXXX").string();
    if (!::mkdtemp(workTemplate.data()))
        throw std::runtime_error{"cannot make a work folder " + workTemplate + ": " + std::strerror(errno)};
    const fs::path work = workTemplate;
    // Removes the work folder on every way out of make, exceptions included. Errors are ignored
    // because a destructor must not throw.
    struct RemoveWork {
        fs::path path;
        ~RemoveWork() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } removeWork{work};

    const Made made = coastFiles(*gmt, area, tried, work, maxListedRecords - records.size(), request.driveB);
    const std::size_t parts = made.tiles.size();
    const std::string stem = fileStem(request.name, records, floppy, parts);
    std::vector<floppyindex::IndexEntry> entries;
    // Entry i belongs to tile i, and the writing loop below depends on that. A single file keeps
    // the name as given; three parts of "Solent" become Solent1, Solent2 and Solent3. There are at
    // most 9 parts, so the number is one digit.
    for (std::size_t i = 0; i < parts; ++i)
        entries.push_back({coastbuild::tileFileName(stem + ".HEX", i, std::max<std::size_t>(parts, 2), true),
                           coastbuild::degreesArea(made.tiles[i].area),
                           parts == 1 ? request.name : request.name + std::to_string(i + 1)});
    floppyindex::IndexUpdate index;
    try {
        // Built before anything is written, so a bad index is still a refusal. The records already
        // there and the new parts come to 9 at most, below the limit of 10 in prepareIndex.
        index = floppyindex::prepareIndex((floppy / "MAPINX.DAT").string(), entries);
    } catch (const std::runtime_error& bad) {
        throw Refused{bad.what()};
    }

    // A folder that already exists is no error here.
    fs::create_directories(drive, error);
    if (error) throw std::runtime_error{"cannot make " + request.driveB + ": " + error.message()};
    if (fromSample) {
        // Done before the new files and the index are written, so the new index replaces the
        // copied one.
        fs::copy(floppy, drive, fs::copy_options::recursive | fs::copy_options::skip_existing, error);
        if (error) throw std::runtime_error{"cannot copy the sample floppy to " + request.driveB + ": " + error.message()};
    }
    for (std::size_t i = 0; i < parts; ++i) {
        const std::string path = (drive / entries[i].fileName).string();
        coastbuild::writeFileAtomically(path, coastbuild::encodeRecords(made.tiles[i].records));
        std::fprintf(stderr, "%s: wrote %s: %zu records, area %s, \"%s\"; %ld views at spans 1 to 1000 km draw whole\n",
                     program, path.c_str(), made.tiles[i].records.size(),
                     coastbuild::areaText(made.tiles[i].area).c_str(), entries[i].name.c_str(), made.tiles[i].views);
    }
    // The index last: until it names them, the new files are not part of the floppy.
    coastbuild::writeFileAtomically(indexPath, index.bytes);
    std::fprintf(stderr, "%s: %zu segments of GSHHG at resolution %c in %zu file%s; %s now lists %zu area%s\n",
                 program, made.segments, made.resolution, parts, parts == 1 ? "" : "s", indexPath.c_str(),
                 index.records, index.records == 1 ? "" : "s");
    if (index.records > choosableWithoutAny)
        std::fprintf(stderr, "%s: the chart-area choice reaches areas 7 to 9 of an index with --nmea any\n", program);
    return 0;
}

}  // namespace

// Turns the outcome into an exit status: 0 when the floppy is made, 2 when the request is refused
// and 1 for other failures.
int makeFloppy(const FloppyRequest& request) {
    try {
        return make(request);
    } catch (const Refused& refused) {
        const std::string reason = refused.what();
        // The 15 is the length of "nothing written". A reason that already ends so does not get
        // the words twice, and the size test keeps the subtraction from wrapping on a short
        // reason.
        const bool told = reason.size() >= 15 && reason.compare(reason.size() - 15, 15, "nothing written") == 0;
        std::fprintf(stderr, "%s: %s%s\n", program, reason.c_str(), told ? "" : "; nothing written");
        return 2;
    } catch (const std::exception& failure) {
        // No "nothing written" here: these failures can come after files have been written.
        std::fprintf(stderr, "%s: %s\n", program, failure.what());
        return 1;
    }
}

int runFloppyCommand(const std::vector<std::string>& arguments, const std::string& defaultDriveB,
                     const std::string& sampleFloppy) {
    FloppyRequest request;
    bool help = false;
    // Makes a setter that stores an option's value in a field of request. It holds a reference to
    // the field, so request has to outlive the table.
    auto value = [](std::string& field) { return [&field](const std::string& v) { field = v; }; };
    const options::Table table = {
        {"--region", "W/E/S/N", value(request.region),
         "the waters of the floppy: west and east longitude, south and north\n"
         "latitude in signed degrees (west and south negative), at most 9\n"
         "degrees a side, as -1.6/-1.0/50.6/50.9 for the Solent",
         options::Place::CommandLineOnly},
        {"--name", "NAME", value(request.name),
         "the area's name in the index and the settings menu: up to 14 ASCII\n"
         "letters, digits, blanks and signs (no \")",
         options::Place::CommandLineOnly},
        {"--drive-b", "DIR", value(request.driveB),
         "the folder of drive B: (default $XDG_DATA_HOME/navigator/B, which\n"
         "starts as the sample floppy)",
         options::Place::CommandLineOnly},
        {"--resolution", "f|h|i|l|c", value(request.resolution),
         "GSHHG's resolution: full, high, intermediate, low or crude; split into\n"
         "as many files as its coast needs. Default: the finest whose coast\n"
         "draws whole from one file, from full for a region of up to 1 degree a\n"
         "side, high up to 3, intermediate up to 6, low beyond",
         options::Place::CommandLineOnly},
        {"--help", nullptr, [&](const std::string&) { help = true; }, "show this help and exit",
         options::Place::CommandLineOnly},
        {"-h", nullptr, [&](const std::string&) { help = true; }, nullptr, options::Place::CommandLineOnly},
    };
    const std::string usage = options::helpText(table, floppyUsageHead, floppyUsageTail);
    try {
        const std::string command = arguments.empty() ? "" : arguments[0];
        // Help as the first word works without make; help after make is handled once the options
        // are applied.
        if (command == "--help" || command == "-h") {
            std::fputs(usage.c_str(), stdout);
            return 0;
        }
        if (command != "make") throw options::UsageError("floppy takes make, not '" + command + "'");
        // Skipping the first argument is valid, since command equals "make" only when there is
        // one.
        const options::Arguments given =
            options::splitArguments(table, std::vector<std::string>(arguments.begin() + 1, arguments.end()));
        options::applyOptions(given, options::Place::CommandLineOnly);
        // Tested before the required options, so that "floppy make --help" works without --region
        // and --name.
        if (help) {
            std::fputs(usage.c_str(), stdout);
            return 0;
        }
        if (!given.operands.empty()) throw options::UsageError("floppy make: unexpected '" + given.operands[0] + "'");
        // An option given with an empty value is treated like one left out.
        if (request.region.empty()) throw options::UsageError("floppy make needs --region W/E/S/N");
        if (request.name.empty()) throw options::UsageError("floppy make needs --name NAME");
    } catch (const options::UsageError& error) {
        std::fprintf(stderr, "navigator: %s\nTry 'navigator floppy --help'.\n", error.what());
        return 2;
    }
    // The sample is passed on only with the default folder. A folder named with --drive-b that
    // does not exist yet starts empty, without the sample's files.
    if (request.driveB.empty()) {
        request.driveB = defaultDriveB;
        request.sampleFloppy = sampleFloppy;
    }
    return makeFloppy(request);
}

}  // namespace exchange
