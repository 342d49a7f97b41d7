// The shared state as one JSON object, keyed by the system's own names. Texts are Shift-JIS in
// the program and UTF-8 in the dump.
#include "statedump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "../chart/chartview.h"
#include "../chart/cursor.h"
#include "../chart/ownship.h"
#include "../core/position.h"
#include "../features/ais/watch.h"
#include "../gps/reader.h"
#include "../platform/program.h"
#include "../platform/text.h"
#include "../route/destination.h"
#include "../route/display.h"
#include "../settings/settings.h"
#include "../track/catalogue.h"
#include "mainloop.h"

namespace core {

namespace {

std::string quotedUtf8(const std::string& utf8) {
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string text(const std::string& shiftJis) { return quotedUtf8(platform::utf8FromSjis(shiftJis)); }

std::string number(double value) {
    if (!std::isfinite(value)) return "null";
    char out[32];
    std::snprintf(out, sizeof out, "%.9g", value);
    return out;
}

std::string number(long value) { return std::to_string(value); }

std::string position(Position p) {
    return "{\"longitude\": " + number(static_cast<long>(p.longitude)) +
           ", \"latitude\": " + number(static_cast<long>(p.latitude)) + "}";
}

std::string field(const char* name, const std::string& json) { return std::string("\"") + name + "\": " + json; }

std::string fixJson() {
    const gps::Fix& f = gps::currentFix();
    return "{" + field("latDegrees", number(long{f.latDegrees})) + ", " +
           field("latMinutes", number(long{f.latMinutes})) + ", " +
           field("latSeconds", number(long{f.latSeconds})) + ", " +
           field("latHundredths", number(long{f.latHundredths})) + ", " +
           field("lonDegrees", number(long{f.lonDegrees})) + ", " +
           field("lonMinutes", number(long{f.lonMinutes})) + ", " +
           field("lonSeconds", number(long{f.lonSeconds})) + ", " +
           field("lonHundredths", number(long{f.lonHundredths})) + ", " +
           field("speedKnots", number(double{f.speedKnots})) + "}";
}

std::string activeRouteJson() {
    const route::ActiveRoute& r = route::activeRoute();
    std::string waypoints;
    for (int k = 1; k <= route::MAX_WAYPOINTS; ++k) {
        if (k > 1) waypoints += ", ";
        waypoints += position(r.waypoints[k]);
    }
    return "{" + field("waypoints", "[" + waypoints + "]") + ", " + field("count", number(long{r.count})) + ", " +
           field("name", text(r.name)) + ", " + field("finalDestination", position(r.finalDestination)) + ", " +
           field("nextTarget", position(r.nextTarget)) + ", " + field("nextIndex", number(long{r.nextIndex})) + "}";
}

std::string legJson() {
    const route::Leg& l = route::leg();
    return "{" + field("legDistance", number(double{l.legDistance})) + ", " +
           field("legBearing", number(double{l.legBearing})) + ", " +
           field("legMinutes", number(double{l.legMinutes})) + ", " +
           field("startPoint", position(l.startPoint)) + "}";
}

std::string cursorJson() {
    const chart::CursorState& c = chart::cursorState();
    return "{" + field("cursorOffset", "{" + field("dx", number(long{c.cursorOffset.dx})) + ", " +
                                           field("dy", number(long{c.cursorOffset.dy})) + "}") + ", " +
           field("cursorPosition", position(c.cursorPosition)) + "}";
}

std::string settingsJson() {
    const settings::Settings& s = settings::current();
    return "{" + field("chartFileName", text(s.chartFileName)) + ", " +
           field("chartAreaName", text(s.chartAreaName)) + ", " +
           field("homeLatDegrees", number(long{s.homeLatDegrees})) + ", " +
           field("homeLatMinutes", number(long{s.homeLatMinutes})) + ", " +
           field("homeLatHundredths", number(long{s.homeLatHundredths})) + ", " +
           field("homeLonDegrees", number(long{s.homeLonDegrees})) + ", " +
           field("homeLonMinutes", number(long{s.homeLonMinutes})) + ", " +
           field("homeLonHundredths", number(long{s.homeLonHundredths})) + ", " +
           field("trackIntervalMinutes", text(s.trackIntervalMinutes)) + ", " +
           field("distanceUnit", text(s.distanceUnit)) + ", " +
           field("speedUnit", text(s.speedUnit)) + "}";
}

std::string tracksJson() {
    const track::TrackCatalogue& c = track::trackCatalogue();
    const int last = c.trackCount < 0 ? -1 : (c.trackCount > 210 ? 210 : c.trackCount);
    std::string entries, marks;
    for (int i = 0; i <= last; ++i) {
        if (i > 0) {
            entries += ", ";
            marks += ", ";
        }
        entries += text(c.trackEntries[i]);
        marks += text(c.trackMarks[i] ? std::string(1, c.trackMarks[i]) : std::string());
    }
    return "{" + field("trackCount", number(long{c.trackCount})) + ", " +
           field("trackEntries", "[" + entries + "]") + ", " + field("trackMarks", "[" + marks + "]") + "}";
}

template <typename Number>
std::string orNull(const std::optional<Number>& value) {
    return value ? number(static_cast<double>(*value)) : "null";
}

const char* className(ais::StationClass stationClass) {
    switch (stationClass) {
    case ais::StationClass::A: return "A";
    case ais::StationClass::B: return "B";
    case ais::StationClass::AidToNavigation: return "aid";
    }
    return "A";
}

// The values as the vessels sent them; "not available" is null.
std::string aisJson() {
    std::vector<const ais::Target*> targets;
    for (const ais::Target& target : ais::targetTable()) targets.push_back(&target);
    std::sort(targets.begin(), targets.end(), [](auto* a, auto* b) { return a->mmsi < b->mmsi; });
    std::string list;
    for (const ais::Target* t : targets) {
        if (!list.empty()) list += ", ";
        constexpr long perDegree = 600000;
        const long longitude = t->position.longitude, latitude = t->position.latitude;
        const bool longitudeKnown = longitude >= -180 * perDegree && longitude <= 180 * perDegree;
        const bool latitudeKnown = latitude >= -90 * perDegree && latitude <= 90 * perDegree;
        const std::optional<double> cpa = t->approach ? std::optional(t->approach->cpaNm) : std::nullopt;
        const std::optional<double> tcpa = t->approach ? std::optional(t->approach->tcpaMinutes) : std::nullopt;
        list += "{" + field("mmsi", number(long{t->mmsi})) + ", " + field("class", quotedUtf8(className(t->stationClass))) +
                ", " + field("longitude", longitudeKnown ? number(longitude) : "null") + ", " +
                field("latitude", latitudeKnown ? number(latitude) : "null") + ", " +
                field("speed", ais::targetSpeedKnots(*t) ? number(long{t->movement.speed}) : "null") + ", " +
                field("course", ais::targetCourseDegrees(*t) ? number(long{t->movement.course}) : "null") + ", " +
                field("heading", orNull(ais::targetHeadingDegrees(*t))) + ", " +
                field("name", quotedUtf8(t->particulars.name.value_or(""))) + ", " +
                field("lost", t->lost ? "true" : "false") + ", " + field("cpaNm", orNull(cpa)) + ", " +
                field("tcpaMinutes", orNull(tcpa)) + ", " + field("dangerous", t->dangerous ? "true" : "false") + "}";
    }
    return "{" + field("targets", "[" + list + "]") + "}";
}

}  // namespace

std::string stateJson() {
    const chart::ChartView& view = chart::chartView();
    const chart::OwnShip& ship = chart::ownShip();
    const MainLoopState& loop = mainLoopState();
    return "{" + field("Fix", fixJson()) + ", " + field("fixCount", number(platform::fixesReturned())) + ", " +
           field("ChartView", "{" + field("centre", position(view.centre)) + ", " +
                                  field("spanKm", number(double{view.spanKm})) + "}") + ", " +
           field("ownShip", "{" + field("fixPosition", position(ship.fixPosition)) + ", " +
                                field("ownShipPosition", position(ship.ownShipPosition)) + ", " +
                                field("symbolScale", number(long{ship.symbolScale})) + "}") + ", " +
           field("ActiveRoute", activeRouteJson()) + ", " + field("leg", legJson()) + ", " + field("cursor", cursorJson()) + ", " +
           field("Settings", settingsJson()) + ", " +
           field("mainLoop", "{" + field("navigationRunning", number(long{loop.navigationRunning})) + ", " +
                                 field("startFromHome", number(long{loop.startFromHome})) + ", " +
                                 field("startChoice", number(long{loop.startChoice})) + ", " +
                                 field("lastKey", text(loop.lastKey)) + "}") + ", " +
           field("tracks", tracksJson()) + (aisTargetsWatched() ? ", " + field("ais", aisJson()) : "") + "}";
}

void registerStateDump() { platform::setStateReporter(stateJson); }

}  // namespace core
