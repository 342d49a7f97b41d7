// Coastline files from polylines: reading, cutting to the area, sorting and splitting.
#include "coastbuild.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "../chart/coastline.h"

namespace coastbuild {

namespace fs = std::filesystem;

namespace {

// Shows how far a long read has come, on standard error.
struct Progress {
    std::string what;
    double total;
    bool shown;
    const char* program;
    int lastPercent = -1;
    bool terminal = isatty(2);

    void update(double done) {
        // The test of total also keeps the division below from a zero size.
        if (!shown || total <= 0) return;
        const int percent = static_cast<int>(done * 100.0 / total);
        // A log gets a line only when the tens digit changes: from 19 to 27 it prints 20%, from 27
        // to 29 nothing. The starting -1 divides to 0, so a log says nothing below 10%, while a
        // terminal, which compares the whole percentage, shows 0% at once.
        if (percent / 10 == lastPercent / 10 && !(terminal && percent != lastPercent)) return;
        lastPercent = percent;
        // On a terminal the figure is rewritten in place; in a log one line every tenth.
        std::fprintf(stderr, terminal ? "\r%s: reading %s: %3d%%" : "%s: reading %s: %d%%\n", program,
                     what.c_str(), terminal ? percent : percent / 10 * 10);
    }
    void finish() {
        // Ends the line that update() kept rewriting; a log's lines are already ended, so it gets
        // nothing more.
        if (shown && terminal) std::fprintf(stderr, "\r%s: reading %s: 100%%\n", program, what.c_str());
    }
};

constexpr double progressThresholdBytes = 1 << 20;

// Below this side an area that still draws short is not split further: its coast is too dense
// for the drawing's stop rules (about 2 km).
constexpr std::int32_t minimumSideSeconds = 72;

std::string placeText(const core::Position& position) {
    char text[64];
    // The letter carries the sign, so the figures are shown without it: a latitude of -36000
    // seconds reads "10.0000 S".
    std::snprintf(text, sizeof text, "%.4f %c %.4f %c", std::fabs(position.latitude / 3600.0),
                  position.latitude < 0 ? 'S' : 'N', std::fabs(position.longitude / 3600.0),
                  position.longitude < 0 ? 'W' : 'E');
    return text;
}

}  // namespace

std::int32_t toSeconds(double degrees) { return static_cast<std::int32_t>(std::lround(degrees * 3600.0)); }

bool fieldInRange(double degrees) {
    // The order matters: NaN, infinities and huge values are turned away before lround, whose
    // result is unspecified when it does not fit a long. The limit is tested on the rounded
    // seconds because those are what toSeconds() yields.
    return std::isfinite(degrees) && std::fabs(degrees) <= 1000.0 &&
           std::labs(std::lround(degrees * 3600.0)) <= chart::coastFieldLimit;
}

void checkArea(const Area& area, const std::string& what) {
    // Written as negated comparisons so that a NaN bound, for which every comparison is false, is
    // refused too.
    if (!(area.west < area.east) || !(area.south < area.north))
        throw Refused{what + " must have west < east and south < north"};
    // With south < north already settled, one bound on each latitude is enough: north at most 90
    // and south at least -90 hold both within the range.
    if (!fieldInRange(area.west) || !fieldInRange(area.east) || !fieldInRange(area.south) || area.north > 90 ||
        area.south < -90)
        throw Refused{what + " lies outside what a coastline file can hold: latitudes -90 to 90 and "
                      "longitudes -277.7775 to 277.7775 degrees (999999 seconds either side of zero)"};
}

coastcheck::Area secondsArea(const Area& area) {
    return {toSeconds(area.west), toSeconds(area.east), toSeconds(area.south), toSeconds(area.north)};
}

Area degreesArea(const coastcheck::Area& area) {
    return {area.west / 3600.0, area.east / 3600.0, area.south / 3600.0, area.north / 3600.0};
}

std::string areaText(const coastcheck::Area& area) {
    const Area degrees = degreesArea(area);
    using floppyindex::degreesText;
    return degreesText(degrees.west) + "/" + degreesText(degrees.east) + "/" + degreesText(degrees.south) + "/" +
           degreesText(degrees.north);
}

std::string shortViewText(const coastcheck::ShortView& view) {
    char span[16];
    std::snprintf(span, sizeof span, "%g", view.view.spanKm);
    return std::string("at span ") + span + " km centred on " + placeText(view.view.centre) +
           " the drawing stops before " + std::to_string(view.missing) + " of the " +
           std::to_string(view.onWindow) + " segments on the window";
}

void readGmtText(std::istream& in, const std::string& label, double sizeBytes, bool quiet, const char* program,
                 const std::function<void(const Polyline&)>& sink) {
    Progress progress{label, sizeBytes, !quiet && sizeBytes > progressThresholdBytes, program};
    Polyline current;
    std::string line;
    long lineNumber = 0;
    double bytes = 0;
    // The sink gets a reference to the buffer that is emptied right after, so it must copy what it
    // wants to keep. A polyline of a single vertex is passed on as well; segmentsInArea() makes no
    // segment of it.
    auto flush = [&] {
        if (!current.empty()) sink(current);
        current.clear();
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        // getline drops the newline, so it is added back to keep the count in step with sizeBytes.
        bytes += static_cast<double>(line.size() + 1);
        // The progress is looked at only once in 4096 lines.
        if ((lineNumber & 0xFFF) == 0) progress.update(bytes);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        // A blank line ends a polyline just as a '>' header does; without the flush the last
        // vertex before it would be joined to the first one after it.
        if (first == std::string::npos || line[first] == '>') {
            flush();
            continue;
        }
        // A comment line does not end the polyline: the vertices before and after it stay joined.
        if (line[first] == '#') continue;
        double lon = 0, lat = 0;
        std::istringstream fields(line);
        if (!(fields >> lon >> lat)) {
            // GMT also writes columns separated by commas.
            if (std::sscanf(line.c_str(), " %lf , %lf", &lon, &lat) != 2)
                throw Refused{label + ":" + std::to_string(lineNumber) + ": not a 'longitude latitude' line: " + line};
        }
        if (std::isnan(lon) || std::isnan(lat)) {
            flush();
            continue;
        }
        current.emplace_back(lon, lat);
    }
    // getline ends the loop at the end of the input and on a read error alike; bad() tells them
    // apart. On an error the unfinished polyline is not handed over, though earlier ones have
    // already gone to the sink.
    if (in.bad()) throw Refused{label + ": read error: " + std::strerror(errno)};
    // The last polyline has no header after it to push it out.
    flush();
    progress.finish();
}

std::vector<chart::CoastSegment> segmentsInArea(const std::vector<Polyline>& polylines, const Area& area,
                                                bool clippedToArea, Counts& counts) {
    // Which edges of the area a vertex lies on, one bit each.
    auto edgesOf = [&](double lon, double lat) {
        // In degrees, about 0.0004 seconds of arc: far finer than the whole seconds the file
        // holds, yet wide enough for rounding in the input's decimals.
        constexpr double tolerance = 1e-7;
        return (std::fabs(lon - area.west) < tolerance ? 1 : 0) | (std::fabs(lon - area.east) < tolerance ? 2 : 0) |
               (std::fabs(lat - area.south) < tolerance ? 4 : 0) | (std::fabs(lat - area.north) < tolerance ? 8 : 0);
    };
    std::vector<chart::CoastSegment> segments;
    for (const auto& polyline : polylines) {
        for (std::size_t i = 1; i < polyline.size(); ++i) {
            const auto [lon0, lat0] = polyline[i - 1];
            const auto [lon1, lat1] = polyline[i];
            // Only the bounding boxes are compared, and a segment that passes is kept whole, not
            // cut at the edge. For an area of 0 to 1 both ways, the segment from (-0.5, 0.8) to
            // (0.3, 1.5) is kept although it passes outside the corner.
            if (std::max(lon0, lon1) < area.west - 1e-9 || std::min(lon0, lon1) > area.east + 1e-9 ||
                std::max(lat0, lat1) < area.south - 1e-9 || std::min(lat0, lat1) > area.north + 1e-9) {
                ++counts.outside;
                continue;
            }
            // A shoreline clipped to a region (as gmt coast -R clips it) is closed along the region's
            // edge; those pieces are not coast. Without an area the edges are the data's own.
            if (clippedToArea && (edgesOf(lon0, lat0) & edgesOf(lon1, lat1))) {
                ++counts.alongEdge;
                continue;
            }
            // Checked only for segments that are kept so far, so a vertex beyond the file's range
            // does no harm in a segment that lies outside the area.
            for (const auto& [lon, lat] : {polyline[i - 1], polyline[i]}) {
                if (!fieldInRange(lon) || !fieldInRange(lat) || std::fabs(lat) > 90) {
                    char where[96];
                    std::snprintf(where, sizeof where, "%.6f %.6f", lon, lat);
                    throw Refused{std::string("the vertex ") + where +
                                  " lies outside what a coastline file can hold (latitudes -90 to 90, longitudes "
                                  "up to 999999 seconds either side of zero)"};
                }
            }
            chart::CoastSegment segment{{toSeconds(lon0), toSeconds(lat0)}, {toSeconds(lon1), toSeconds(lat1)}};
            // Vertices less than a second apart can round to the same point. Dropping such a
            // segment leaves no gap, because its neighbours' ends round to that point as well.
            if (segment.a == segment.b) {
                ++counts.zeroLength;
                continue;
            }
            // End A is the southern end (the western one when both lie on the same latitude).
            if (std::pair(segment.b.latitude, segment.b.longitude) < std::pair(segment.a.latitude, segment.a.longitude))
                std::swap(segment.a, segment.b);
            segments.push_back(segment);
        }
    }
    auto key = [](const chart::CoastSegment& s) {
        // The latitude of end A leads because the drawing's binary search goes by it. The other
        // three fields bring equal segments side by side, and std::unique removes only neighbours.
        return std::tie(s.a.latitude, s.a.longitude, s.b.latitude, s.b.longitude);
    };
    std::sort(segments.begin(), segments.end(), [&](const auto& x, const auto& y) { return key(x) < key(y); });
    const auto last = std::unique(segments.begin(), segments.end());
    counts.duplicates = static_cast<long>(segments.end() - last);
    segments.erase(last, segments.end());
    if (segments.empty()) throw Refused{"no segment of the input reaches into the area; nothing written"};
    return segments;
}

std::vector<coastcheck::Tile> drawableTiles(const std::vector<chart::CoastSegment>& records,
                                            const coastcheck::Area& area, bool split) {
    // Without a split the outcome is one tile of the whole area or a refusal; the records are not
    // changed in either case.
    if (!split) {
        const coastcheck::CheckResult check = coastcheck::checkDrawing(records, area, true);
        if (check.shortView)
            throw Refused{"the file would draw short: " + shortViewText(*check.shortView) +
                          "; without --no-split the area is split into files that draw whole"};
        return {{area, records, check.views}};
    }
    coastcheck::SplitResult result = coastcheck::splitUntilWhole(records, area, minimumSideSeconds);
    if (result.refused)
        throw Refused{"the area cannot be made into files that draw completely: even in the part " +
                      areaText(result.refused->area) + ", " + shortViewText(*result.refusedView) +
                      " (the drawing stops a scan after 100 records in a row that it does not draw or 26 past "
                      "the window's edge); give a coarser resolution; nothing written"};
    return result.tiles;
}

std::string tileFileName(const std::string& output, std::size_t i, std::size_t count, bool dosNames) {
    // A single part keeps the output's name as given, uncut even when dosNames is set.
    if (count == 1) return output;
    const fs::path path(output);
    const std::string digits = std::to_string(count);
    char number[16];
    // Numbers start at 1 and have as many digits as the count, at least two: the first of 5 is
    // "01", the seventh of 120 is "007". The equal width keeps the names in order when sorted.
    std::snprintf(number, sizeof number, "%0*zu", static_cast<int>(std::max<std::size_t>(2, digits.size())), i + 1);
    std::string stem = path.stem().string();
    // Leaves room for the number within eight characters: "coastline" with "03" becomes
    // "coastl03". The extension is left as it is.
    if (dosNames) stem = stem.substr(0, 8 - std::min<std::size_t>(8, std::strlen(number)));
    return (path.parent_path() / (stem + number + path.extension().string())).string();
}

std::string encodeRecords(const std::vector<chart::CoastSegment>& records) {
    std::string bytes;
    bytes.reserve(records.size() * chart::coastRecordLength);
    // Records are written in the order given, so the caller must pass them sorted as
    // segmentsInArea() leaves them.
    for (const auto& record : records) bytes += chart::encodeCoastRecord(record);
    return bytes;
}

void writeFileAtomically(const std::string& path, const std::string& bytes) {
    // In the same directory as the target, so that the rename stays within one file system and can
    // replace the old file in one step.
    const std::string temporary = path + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) throw std::runtime_error{temporary + ": cannot write: " + std::strerror(errno)};
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // The call stands before "&& written" in this and the next steps so that it runs even after an
    // earlier failure; fclose in particular must be reached to release the file.
    written = std::fflush(out) == 0 && written;
    // The data is forced out before the rename, so that the final name does not come to stand for
    // contents still waiting to be written.
    written = ::fsync(::fileno(out)) == 0 && written;
    const int error = errno;
    written = std::fclose(out) == 0 && written;
    if (!written) {
        std::remove(temporary.c_str());
        throw std::runtime_error{temporary + ": cannot write: " + std::strerror(error)};
    }
    std::error_code renameError;
    // The form with an error code does not throw on failure, which leaves the chance to remove the
    // temporary file first; the old file keeps its place.
    fs::rename(temporary, path, renameError);
    if (renameError) {
        std::remove(temporary.c_str());
        throw std::runtime_error{path + ": cannot write: " + renameError.message()};
    }
}

}  // namespace coastbuild
