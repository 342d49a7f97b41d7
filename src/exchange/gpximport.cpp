// A route from a GPX file into a destination file. The file is parsed by libxml2 without network
// access and without loading external entities.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "../route/destination.h"
#include "gpx.h"

namespace exchange {

namespace {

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

// One coordinate attribute in decimal degrees, within ±limit.
double coordinateOf(const xmlNode* point, const char* attribute, double limit, const std::string& path) {
    xmlChar* value = xmlGetProp(point, BAD_CAST attribute);
    const std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    char* end = nullptr;
    errno = 0;
    const double degrees = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(degrees) || std::fabs(degrees) > limit)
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

}  // namespace

GpxRoute routeOfGpx(const std::string& path) {
    Document document(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document) {
        const xmlError* error = xmlGetLastError();
        std::string reason = error && error->message ? error->message : "not readable";
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        throw std::runtime_error(path + ": cannot be read as XML: " + reason +
                                 (error && error->line > 0 ? " (line " + std::to_string(error->line) + ")" : ""));
    }
    const xmlNode* gpx = xmlDocGetRootElement(document.get());
    if (!gpx || !named(gpx, "gpx")) throw std::runtime_error(path + ": is no GPX file (its root element is not <gpx>)");

    GpxRoute route;
    if (const xmlNode* rte = firstChild(gpx, "rte")) {
        route.name = textOf(firstChild(rte, "name"));
        addPoints(rte, "rtept", route, path);
    } else if (firstChild(gpx, "wpt")) {
        addPoints(gpx, "wpt", route, path);
    } else if (const xmlNode* trk = firstChild(gpx, "trk")) {
        route.name = textOf(firstChild(trk, "name"));
        for (const xmlNode* segment = trk->children; segment; segment = segment->next)
            if (named(segment, "trkseg")) addPoints(segment, "trkpt", route, path);
    }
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
