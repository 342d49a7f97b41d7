// The GPX document of drive A:: routes of the destinations, waypoints of the marks, tracks of the
// track files. Written with libxml2's text writer, which escapes what XML needs escaped, straight
// to its stream as the drive's files are read.
#include <libxml/xmlwriter.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "../platform/failure.h"
#include "../platform/files.h"
#include "../route/destination.h"
#include "../track/trackfiles.h"
#include "gpx.h"

namespace exchange {

namespace {

const char* const gpxNamespace = "http://www.topografix.com/GPX/1/1";

// libxml2's text writer over a C stream: the document goes out as it is made.
class Writer {
public:
    explicit Writer(std::FILE* out) {
        xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(writeToStream, nullptr, out, nullptr);
        writer_ = buffer ? xmlNewTextWriter(buffer) : nullptr;
        if (!writer_) {
            if (buffer) xmlOutputBufferClose(buffer);
            throw std::runtime_error("cannot make an XML writer");
        }
        xmlTextWriterSetIndent(writer_, 1);
        xmlTextWriterSetIndentString(writer_, BAD_CAST "  ");
    }
    ~Writer() { xmlFreeTextWriter(writer_); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void check(int result) {
        if (result < 0) throw std::runtime_error("the GPX cannot be written");
    }
    void start(const char* element) { check(xmlTextWriterStartElement(writer_, BAD_CAST element)); }
    void end() { check(xmlTextWriterEndElement(writer_)); }
    void attribute(const char* name, const std::string& value) {
        check(xmlTextWriterWriteAttribute(writer_, BAD_CAST name, BAD_CAST value.c_str()));
    }
    void element(const char* name, const std::string& text) {
        check(xmlTextWriterWriteElement(writer_, BAD_CAST name, BAD_CAST text.c_str()));
    }
    // A point element with its coordinates in degrees.
    void startPoint(const char* element, core::Position position) {
        start(element);
        attribute("lat", degreesText(position.latitude));
        attribute("lon", degreesText(position.longitude));
    }
    void startDocument() { check(xmlTextWriterStartDocument(writer_, "1.0", "UTF-8", nullptr)); }
    void finish() {
        check(xmlTextWriterEndDocument(writer_));
        check(xmlTextWriterFlush(writer_));
    }

private:
    static int writeToStream(void* stream, const char* bytes, int length) {
        const auto size = static_cast<std::size_t>(length);
        return std::fwrite(bytes, 1, size, static_cast<std::FILE*>(stream)) == size ? length : -1;
    }

    xmlTextWriterPtr writer_ = nullptr;
};

// How much of a file that could not be read went into the export.
enum class Exported { Nothing, Part };

// A file that cannot be read, or only in part: named for the user, and the export goes on.
void noteProblem(std::vector<std::string>& problems, const std::string& file, const platform::Failure& failure,
                 Exported exported) {
    problems.push_back(file + (exported == Exported::Part ? " ends where it could no longer be read: " : " left out: ") +
                       platform::failureReport(failure));
}

// "A:SP261220" and "09:15" give "2026-12-20 09:15"; a mark file named otherwise keeps its name.
std::string markName(const std::string& fileName, const std::string& time) {
    const std::string base = fileName.substr(fileName.find(':') + 1);
    const std::string date = base.substr(2);
    const bool dated = date.size() == 6 && date.find_first_not_of("0123456789") == std::string::npos;
    const std::string when = dated ? "20" + date.substr(0, 2) + "-" + date.substr(2, 2) + "-" + date.substr(4, 2) : base;
    return gpxText(when) + " " + gpxText(time);
}

void writeMarks(Writer& out, std::vector<std::string>& problems) {
    for (const std::string& file : platform::fileNames("A:SP*.*")) {
        bool written = false;
        try {
            track::forEachMarkRecord(file, [&](const track::MarkRecord& mark) {
                out.startPoint("wpt", mark.position);
                out.element("name", markName(file, mark.time));
                out.end();
                written = true;
            });
        } catch (const platform::Failure& failure) {
            noteProblem(problems, file, failure, written ? Exported::Part : Exported::Nothing);
        }
    }
}

std::string withoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void writeDestinations(Writer& out, std::vector<std::string>& problems) {
    for (int slot = 1; slot <= route::DESTINATION_SLOTS; ++slot) {
        route::ActiveRoute destination;
        try {
            const route::SlotProbe probe = route::probeDestination(slot);
            if (probe.free || probe.empty || probe.unusable) continue;
            route::loadDestination(slot, destination);
        } catch (const platform::Failure& failure) {
            noteProblem(problems, route::destinationFileName(slot), failure, Exported::Nothing);
            continue;
        }
        out.start("rte");
        out.element("name", gpxText(withoutTrailingBlanks(destination.name)));
        out.element("number", std::to_string(slot));
        for (int k = 1; k <= destination.count; ++k) {
            out.startPoint("rtept", destination.waypoints[k]);
            out.element("name", "WP-" + std::to_string(k));
            out.end();
        }
        out.end();
    }
}

void writeTracks(Writer& out, std::vector<std::string>& problems) {
    for (const std::string& file : platform::fileNames("A:D*.*")) {
        // The track begins once its file could be opened, so a file that cannot be read leaves
        // nothing of itself.
        bool started = false;
        const auto start = [&] {
            if (started) return;
            out.start("trk");
            out.element("name", gpxText(file.substr(file.find(':') + 1)));
            out.start("trkseg");
            started = true;
        };
        bool points = false;
        try {
            track::forEachTrackRecord(file, [&](const core::Position& point) {
                start();
                out.startPoint("trkpt", point);
                out.end();
                points = true;
            });
            start();
        } catch (const platform::Failure& failure) {
            noteProblem(problems, file, failure, points ? Exported::Part : Exported::Nothing);
        }
        if (started) {
            out.end();
            out.end();
        }
    }
}

}  // namespace

std::vector<std::string> writeGpxOfDriveA(std::FILE* stream) {
    std::vector<std::string> problems;
    Writer out(stream);
    out.startDocument();
    out.start("gpx");
    out.attribute("version", "1.1");
    out.attribute("creator", "navigator");
    out.attribute("xmlns", gpxNamespace);
    out.start("metadata");
    out.element("name", "drive A:");
    out.end();
    // GPX 1.1 keeps this order: waypoints, routes, tracks.
    writeMarks(out, problems);
    writeDestinations(out, problems);
    writeTracks(out, problems);
    out.end();
    out.finish();
    return problems;
}

std::string gpxOfDriveA(std::vector<std::string>* problems) {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&bytes, &size);
    if (!stream) throw std::runtime_error("cannot make an XML writer");
    std::vector<std::string> found;
    try {
        found = writeGpxOfDriveA(stream);
    } catch (...) {
        std::fclose(stream);
        std::free(bytes);
        throw;
    }
    std::fclose(stream);
    std::string document(bytes, size);
    std::free(bytes);
    if (problems) *problems = found;
    return document;
}

}  // namespace exchange
