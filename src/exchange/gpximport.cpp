// A route from a GPX file into a destination file. The file is parsed by libxml2 from memory,
// without network access, without loading or substituting entities, and quietly: GPX has no DTD,
// so a document with a DOCTYPE (the only place entities are declared) is refused as soon as it is
// met, before anything could be expanded.
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "../route/destination.h"
#include "gpx.h"

namespace exchange {

namespace {

// A destination holds ten points: a few megabytes are plenty for any route, waypoints or track
// that could become one.
constexpr std::size_t maxGpxBytes = 4 << 20;

struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

const xmlNode* firstChild(const xmlNode* parent, const char* name) {
    for (const xmlNode* child = parent->children; child; child = child->next)
        if (named(child, name)) return child;
    return nullptr;
}

std::string textOf(const xmlNode* node) {
    if (!node) return "";
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// A decimal number as XML Schema writes one (GPX's coordinates are of that type): a sign, digits
// with at most one point, blanks around; no exponent, no hexadecimal, no "inf".
bool isDecimal(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view digits = point == std::string_view::npos ? text : text.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto allDigits = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return !(digits.empty() && decimals.empty()) && allDigits(digits) && allDigits(decimals);
}

// One coordinate attribute in decimal degrees, within ±limit.
double coordinateOf(const xmlNode* point, const char* attribute, double limit, const std::string& path) {
    xmlChar* value = xmlGetProp(point, BAD_CAST attribute);
    const std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    char* end = nullptr;
    errno = 0;
    const double degrees = isDecimal(text) ? std::strtod(text.c_str(), &end) : 0;
    if (!isDecimal(text) || errno != 0 || !std::isfinite(degrees) || std::fabs(degrees) > limit)
        throw std::runtime_error(path + ": line " + std::to_string(point->line) + ": the " + attribute +
                                 " of a point is '" + text + "', not degrees within " + std::to_string(int(limit)));
    return degrees;
}

void addPoints(const xmlNode* parent, const char* element, GpxRoute& route, const std::string& path) {
    for (const xmlNode* child = parent->children; child; child = child->next) {
        if (!named(child, element)) continue;
        route.points.push_back({secondsOfDegrees(coordinateOf(child, "lon", 180, path)),
                                secondsOfDegrees(coordinateOf(child, "lat", 90, path))});
    }
}

// The whole file, refused at once when it is no regular file (a FIFO would wait for a writer, a
// device never end) or larger than any route needs.
std::string fileBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(path + ": cannot be opened: " + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) throw std::runtime_error(path + ": is not a regular file");
    if (info.st_size > static_cast<off_t>(maxGpxBytes))
        throw std::runtime_error(path + ": has " + std::to_string(info.st_size) +
                                 " bytes: a GPX file to import has at most " + std::to_string(maxGpxBytes));
    std::string bytes;
    char piece[65536];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::runtime_error(path + ": cannot be read: " + std::strerror(errno));
        if (got == 0) return bytes;
        bytes.append(piece, static_cast<std::size_t>(got));
        if (bytes.size() > maxGpxBytes) throw std::runtime_error(path + ": grew past " + std::to_string(maxGpxBytes) + " bytes");
    }
}

// What the parser met that ends it: the first error, and whether it was a DOCTYPE.
struct ParseWatch {
    std::string error;
    int line = 0;
    bool doctype = false;
};

// Called by libxml2 at "<!DOCTYPE": the parse stops there.
void refuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    static_cast<ParseWatch*>(parser->_private)->doctype = true;
    xmlStopParser(parser);
}

// libxml2's errors are kept for the message, never printed.
void keepError(void* context, xmlErrorPtr error) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* watch = static_cast<ParseWatch*>(parser ? parser->_private : nullptr);
    if (!watch || !error || !watch->error.empty() || error->level < XML_ERR_ERROR) return;
    watch->error = error->message ? error->message : "not readable";
    while (!watch->error.empty() && (watch->error.back() == '\n' || watch->error.back() == ' ')) watch->error.pop_back();
    watch->line = error->line;
}

struct ContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

Document parsedDocument(const std::string& bytes, const std::string& path) {
    std::unique_ptr<xmlParserCtxt, ContextFree> parser(xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size())));
    if (!parser) throw std::runtime_error(path + ": cannot be read as XML: out of memory");
    ParseWatch watch;
    parser->_private = &watch;
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    parser->sax->internalSubset = refuseDoctype;
    parser->sax->serror = keepError;
    xmlParseDocument(parser.get());
    Document document(parser->myDoc);
    parser->myDoc = nullptr;
    if (watch.doctype)
        throw std::runtime_error(path + ": has a DOCTYPE: GPX has no DTD, and entities are not taken (nothing was written)");
    if (!parser->wellFormed || !document)
        throw std::runtime_error(path + ": cannot be read as XML: " + (watch.error.empty() ? "not readable" : watch.error) +
                                 (watch.line > 0 ? " (line " + std::to_string(watch.line) + ")" : ""));
    return document;
}

}  // namespace

GpxRoute routeOfGpx(const std::string& path) { return routeOfGpxText(fileBytes(path), path); }

GpxRoute routeOfGpxText(const std::string& bytes, const std::string& path) {
    if (bytes.size() > maxGpxBytes)
        throw std::runtime_error(path + ": has " + std::to_string(bytes.size()) +
                                 " bytes: a GPX file to import has at most " + std::to_string(maxGpxBytes));
    Document document = parsedDocument(bytes, path);
    const xmlNode* gpx = xmlDocGetRootElement(document.get());
    if (!gpx || !named(gpx, "gpx")) throw std::runtime_error(path + ": is no GPX file (its root element is not <gpx>)");

    // The first route that has points; without one, the waypoints; without those, the first track
    // that has points. An empty <rte> or <trk> (as some programs write for a route not yet planned)
    // hides nothing after it.
    GpxRoute route;
    for (const xmlNode* rte = gpx->children; rte && route.points.empty(); rte = rte->next) {
        if (!named(rte, "rte")) continue;
        addPoints(rte, "rtept", route, path);
        if (!route.points.empty()) route.name = textOf(firstChild(rte, "name"));
    }
    if (route.points.empty()) addPoints(gpx, "wpt", route, path);
    for (const xmlNode* trk = gpx->children; trk && route.points.empty(); trk = trk->next) {
        if (!named(trk, "trk")) continue;
        for (const xmlNode* segment = trk->children; segment; segment = segment->next)
            if (named(segment, "trkseg")) addPoints(segment, "trkpt", route, path);
        if (!route.points.empty()) route.name = textOf(firstChild(trk, "name"));
    }
    if (route.points.empty())
        throw std::runtime_error(path + ": holds no route, waypoint or track point: nothing was written");
    if (route.name.empty()) {
        if (const xmlNode* metadata = firstChild(gpx, "metadata")) route.name = textOf(firstChild(metadata, "name"));
    }
    // Waypoints alone often come without any name: the file's own name stands for them.
    if (route.name.empty()) route.name = std::filesystem::path(path).stem().string();
    return route;
}

void saveAsDestination(const GpxRoute& gpxRoute, int slot) {
    if (slot < 1 || slot > route::DESTINATION_SLOTS)
        throw std::runtime_error("--slot takes a destination slot from 1 to " + std::to_string(route::DESTINATION_SLOTS));
    const std::size_t count = gpxRoute.points.size();
    if (count == 0) throw std::runtime_error("the GPX file holds no route, waypoint or track point: nothing was written");
    if (count > static_cast<std::size_t>(route::MAX_WAYPOINTS))
        throw std::runtime_error("the route has " + std::to_string(count) + " points, and a destination holds at most " +
                                 std::to_string(route::MAX_WAYPOINTS) + ": nothing was written");
    route::ActiveRoute destination;
    destination.name = destinationNameOf(gpxRoute.name);
    destination.count = static_cast<int>(count);
    for (std::size_t k = 0; k < count; ++k) destination.waypoints[k + 1] = gpxRoute.points[k];
    route::saveDestination(slot, destination);
}

}  // namespace exchange
