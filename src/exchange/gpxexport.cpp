// The GPX document of drive A:: routes of the destinations, waypoints of the marks, tracks of the
// track files. Written with libxml2's text writer, which escapes what XML needs escaped.
#include <libxml/xmlwriter.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "../platform/files.h"
#include "../route/destination.h"
#include "../track/trackfiles.h"
#include "gpx.h"

namespace exchange {

namespace {

const char* const gpxNamespace = "http://www.topografix.com/GPX/1/1";

class Writer {
public:
    Writer() : buffer_(xmlBufferCreate()), writer_(buffer_ ? xmlNewTextWriterMemory(buffer_, 0) : nullptr) {
        if (!writer_) throw std::runtime_error("cannot make an XML writer");
        xmlTextWriterSetIndent(writer_, 1);
        xmlTextWriterSetIndentString(writer_, BAD_CAST "  ");
    }
    ~Writer() {
        if (writer_) xmlFreeTextWriter(writer_);
        if (buffer_) xmlBufferFree(buffer_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void check(int result) {
        if (result < 0) throw std::runtime_error("the XML writer failed");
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
    std::string finish() {
        check(xmlTextWriterEndDocument(writer_));
        xmlTextWriterFlush(writer_);
        return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer_)), xmlBufferLength(buffer_));
    }

private:
    xmlBufferPtr buffer_;
    xmlTextWriterPtr writer_;
};

// "A:SP261220" and "09:15" give "2026-12-20 09:15"; a mark file named otherwise keeps its name.
std::string markName(const std::string& fileName, const std::string& time) {
    const std::string base = fileName.substr(fileName.find(':') + 1);
    const std::string date = base.substr(2);
    const bool dated = date.size() == 6 && date.find_first_not_of("0123456789") == std::string::npos;
    const std::string when = dated ? "20" + date.substr(0, 2) + "-" + date.substr(2, 2) + "-" + date.substr(4, 2) : base;
    return when + " " + gpxText(time);
}

void writeMarks(Writer& out) {
    for (const std::string& file : platform::fileNames("A:SP*.*")) {
        for (const track::MarkRecord& mark : track::markRecords(file)) {
            out.startPoint("wpt", mark.position);
            out.element("name", markName(file, mark.time));
            out.end();
        }
    }
}

std::string withoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void writeDestinations(Writer& out) {
    for (int slot = 1; slot <= route::DESTINATION_SLOTS; ++slot) {
        const route::SlotProbe probe = route::probeDestination(slot);
        if (probe.free || probe.empty || probe.unusable) continue;
        route::ActiveRoute destination;
        route::loadDestination(slot, destination);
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

void writeTracks(Writer& out) {
    for (const std::string& file : platform::fileNames("A:D*.*")) {
        out.start("trk");
        out.element("name", gpxText(file.substr(file.find(':') + 1)));
        out.start("trkseg");
        for (const core::Position& point : track::trackRecords(file)) {
            out.startPoint("trkpt", point);
            out.end();
        }
        out.end();
        out.end();
    }
}

}  // namespace

std::string gpxOfDriveA() {
    Writer out;
    out.startDocument();
    out.start("gpx");
    out.attribute("version", "1.1");
    out.attribute("creator", "navigator");
    out.attribute("xmlns", gpxNamespace);
    out.start("metadata");
    out.element("name", "drive A:");
    out.end();
    // GPX 1.1 keeps this order: waypoints, routes, tracks.
    writeMarks(out);
    writeDestinations(out);
    writeTracks(out);
    out.end();
    return out.finish();
}

}  // namespace exchange
