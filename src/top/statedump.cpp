// The shared state as one JSON object, keyed by the system's own names. Texts are Shift-JIS in
// the program and UTF-8 in the dump.
#include "statedump.h"

#include "../chart/chartview.h"
#include "../chart/cursor.h"
#include "../chart/ownship.h"
#include "../core/jsontext.h"
#include "../core/position.h"
#include "../gps/reader.h"
#include "../platform/clock.h"
#include "../platform/program.h"
#include "../platform/text.h"
#include "../route/destination.h"
#include "../route/display.h"
#include "../settings/settings.h"
#include "../track/catalogue.h"
#include "additions.h"
#include "mainloop.h"

namespace top {

namespace {

using namespace core::json;

// Builds its object by joining strings: field takes a value that is already JSON, so a figure goes
// through number first, a string through text, and a nested object is passed as it stands. The
// braces in long{...} and double{...} refuse a narrowing conversion, so a member changed to a type
// that does not fit stops the build instead of losing digits in the dump.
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
    // Waypoints are numbered from 1, so slot 0 is left out and waypoint k lands at index k - 1 of
    // the JSON array. The loop runs to MAX_WAYPOINTS whatever r.count says: the array keeps one
    // length, and a reader needs count to tell how many entries belong to the route.
    for (int k = 1; k <= route::MAX_WAYPOINTS; ++k) {
        if (k > 1) waypoints += ", ";
        waypoints += position(r.waypoints[k]);
    }
    return "{" + field("waypoints", "[" + waypoints + "]") + ", " + field("count", number(long{r.count})) + ", " +
           field("name", text(r.name)) + ", " + field("finalDestination", position(r.finalDestination)) + ", " +
           field("nextTarget", position(r.nextTarget)) + ", " + field("nextIndex", number(long{r.nextIndex})) + "}";
}

// The startPoint here is the leg's own position, not the degree, minute and second parts that
// startup.cpp keeps for the panel.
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

// The track interval goes out as a string, like the units, because the settings hold it as text.
// The home harbour keeps its hundredths of a minute: 50 here is 30 seconds in the start point
// parts.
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
    // The last index to dump, held inside the arrays: 210 is catalogueCapacity - 1 and must change
    // with it. A negative count gives -1, so the loop makes no pass and both lists come out empty.
    const int last = c.trackCount < 0 ? -1 : (c.trackCount > 210 ? 210 : c.trackCount);
    std::string entries, marks;
    // The bound is inclusive, and readListing leaves trackCount one past the last listed track.
    // With 3 tracks listed the count is 4, so entries 0 to 4 are written and the last is an empty,
    // never filled one.
    for (int i = 0; i <= last; ++i) {
        if (i > 0) {
            entries += ", ";
            marks += ", ";
        }
        entries += text(c.trackEntries[i]);
        // A mark of 0 becomes an empty string, which keeps a NUL byte out of the JSON and tells a
        // never filled entry from a track not shown, whose mark is a space.
        marks += text(c.trackMarks[i] ? std::string(1, c.trackMarks[i]) : std::string());
    }
    return "{" + field("trackCount", number(long{c.trackCount})) + ", " +
           field("trackEntries", "[" + entries + "]") + ", " + field("trackMarks", "[" + marks + "]") + "}";
}

}  // namespace

std::string stateJson() {
    const chart::ChartView& view = chart::chartView();
    const chart::OwnShip& ship = chart::ownShip();
    const MainLoopState& loop = mainLoopState();
    // Fix and ownShip may differ, since a start from home places the ship without reading a fix.
    // The text from additionStateSections follows the last field with no separator, so it must be
    // empty or begin with its own comma.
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
           field("tracks", tracksJson()) + ", " + field("bells", number(platform::bellsSounded())) +
           additionStateSections() + "}";
}

// The function itself is handed over, not its result, so each dump shows the state at the moment
// of the call.
void registerStateDump() { platform::setStateReporter(stateJson); }

}  // namespace top
