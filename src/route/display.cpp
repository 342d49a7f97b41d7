// The route on the chart and in the panel, the leg to the next target and the route step.
//
// The rings that the route step moves are drawn on the background page as well as on the page on
// view: the own-ship update restores the chart from the background page at every fix, and an old
// ring there would come back at the waypoint already reached.
#include "display.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "../chart/chartview.h"
#include "../chart/ownship.h"
#include "../core/panel.h"
#include "../core/texts.h"
#include "../gps/reader.h"
#include "../platform/clock.h"
#include "../platform/graphics.h"
#include "../platform/text.h"
#include "../settings/settings.h"
#include "route.h"

namespace route {
namespace {

Leg theLeg;
Dot lastDot;
ArrivalAnnouncer arrivalAnnouncer = nullptr;

constexpr int markRadius = 3;
constexpr int ringRadius = 5;
constexpr int arrivalBells = 10;

int colourOf(Ink ink) { return ink == Ink::Draw ? platform::colourWhite : platform::colourBlack; }

// Writes Shift-JIS text cut at column 80, never leaving half of a double-byte character there.
void writeCut(int row, int column, const std::string& text) {
    const std::size_t room = column <= platform::textColumns ? platform::textColumns - column + 1 : 0;
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t width = platform::isShiftJisLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        if (end + width > room) break;
        end += width;
    }
    if (end > 0) platform::textWrite(row, column, std::string_view(text).substr(0, end));
}

std::string labelText(int number) { return core::text(core::Text::WaypointLabel) + platform::numberText(number); }

std::int32_t nearestSecond(float seconds) { return static_cast<std::int32_t>(std::nearbyint(seconds)); }

// The parts carry the sign of the angle; with hemispheres shown (core::shownAxis) they show
// without it, and the letter tells it.
void showStartAxis(int row, core::Axis axis, float degrees, float minutes, float seconds) {
    const bool negative = degrees < 0 || minutes < 0 || seconds < 0;
    if (core::hemispheresShown()) {
        degrees = std::fabs(degrees);
        minutes = std::fabs(minutes);
        seconds = std::fabs(seconds);
    }
    platform::textWrite(row, 70, platform::formatUsing("###", degrees));
    platform::textWrite(row, 74, core::twoDigitField(minutes));
    platform::textWrite(row, 77, core::twoDigitField(seconds * 100.0f / 60.0f));
    platform::textWrite(row, 79, core::hemisphereField(core::hemisphereLetter(axis, negative)));
}

// The time of arrival stands after the label "着時刻=" (columns 64 to 70) in columns 71 to 80. A
// text too long for them (a count of days before the time) loses the blank in front of it first;
// one still too long ends at column 80 and takes the cells of the label's end, so that the time
// itself is never cut. The label is written with it each time, as far as the text leaves room.
void showArrivalTime(float minutesToGo) {
    constexpr int labelColumn = core::panelColumn, timeColumn = 71;
    std::string text = core::arrivalTimeText(minutesToGo);
    const std::size_t room = platform::textColumns - timeColumn + 1;
    if (text.size() > room && text.front() == ' ') text.erase(0, 1);
    const std::size_t widest = platform::textColumns - labelColumn + 1;
    const int start = text.size() <= room     ? timeColumn
                      : text.size() >= widest ? labelColumn
                                              : platform::textColumns + 1 - static_cast<int>(text.size());
    const std::string& label = core::text(core::Text::PanelArrival);
    std::string row;
    for (std::size_t i = 0; i < label.size();) {
        const std::size_t width = platform::isShiftJisLeadByte(static_cast<unsigned char>(label[i])) ? 2 : 1;
        if (row.size() + width > static_cast<std::size_t>(start - labelColumn)) break;
        row.append(label, i, width);
        i += width;
    }
    row.resize(start - labelColumn, ' ');
    row += text;
    row.resize(std::max(row.size(), widest), ' ');
    writeCut(21, labelColumn, row);
}

// A leg figure too wide for its template shows in full with "%" in front and reaches over its
// unit, up to column 80. Its cells are blanked to the row's end before it is written, so that a
// narrower figure after it leaves nothing of it standing, and the unit is written again wherever
// the figure leaves it its place.
void showLegFigure(int row, int column, const std::string& figure, int unitColumn, const std::string& unit) {
    platform::textWrite(row, column, std::string(platform::textColumns - column + 1, ' '));
    writeCut(row, column, figure);
    if (column + static_cast<int>(figure.size()) <= unitColumn) platform::textWrite(row, unitColumn, unit);
}

void ringOnBothPages(core::Position waypoint, Ink ink) {
    nextTargetRing(waypoint, ink);
    platform::setDrawPage(chart::backgroundPage);
    nextTargetRing(waypoint, ink);
    platform::setDrawPage(chart::visiblePage);
}

}  // namespace

void resetState() {
    editActiveRoute() = ActiveRoute{};
    theLeg = Leg{};
    lastDot = Dot{};
}

const Leg& leg() { return theLeg; }

void setMeasuredLeg(float distanceKm, float bearingDegrees) {
    theLeg.legDistance = distanceKm;
    theLeg.legBearing = bearingDegrees;
}

Dot dotOf(core::Position position) { return {chart::chartX(position.longitude), chart::chartY(position.latitude)}; }
void setPreviousDot(Dot dot) { lastDot = dot; }

void waypointMark(core::Position waypoint, Ink ink) {
    const Dot dot = dotOf(waypoint);
    platform::circle(dot.x, dot.y, markRadius, colourOf(ink));
}

void nextTargetRing(core::Position waypoint, Ink ink) {
    const Dot dot = dotOf(waypoint);
    platform::circle(dot.x, dot.y, ringRadius, colourOf(ink));
}

void legLine(Dot from, Dot to, Ink ink) { platform::line(from.x, from.y, to.x, to.y, colourOf(ink)); }

void waypointLabel(int number, core::Position waypoint, Ink ink) {
    const Dot dot = dotOf(waypoint);
    const int column = dot.x / 8;
    const int row = dot.y / 16;
    if (dot.x < 0 || dot.y < 0 || column < 1 || column > 60 || row < 1 || row > 23) return;
    const std::string text = labelText(number);
    platform::textWrite(row, column, ink == Ink::Draw ? text : std::string(text.size(), ' '));
}

void showPositionFields(int row, std::int32_t seconds, core::Axis axis) {
    const core::ShownAxis shown = core::shownAxis(axis, seconds);
    platform::textWrite(row, 70, platform::formatUsing("###", shown.degrees));
    platform::textWrite(row, 74, core::twoDigitField(shown.minutes));
    platform::textWrite(row, 77, core::twoDigitField(shown.hundredths));
    platform::textWrite(row, 79, core::hemisphereField(shown.letter));
}

void drawWaypoint(int number, Waypoint waypoint) {
    waypointMark(waypoint, Ink::Draw);
    const Dot dot = dotOf(waypoint);
    legLine(lastDot, dot, Ink::Draw);
    lastDot = dot;
    waypointLabel(number, waypoint, Ink::Draw);
}

void eraseRoute() {
    ActiveRoute& route = editActiveRoute();
    lastDot = dotOf(theLeg.startPoint);
    for (int k = 1; k <= route.count; ++k) {
        const Waypoint waypoint = route.waypoints[k];
        waypointMark(waypoint, Ink::Erase);
        nextTargetRing(waypoint, Ink::Erase);
        const Dot dot = dotOf(waypoint);
        legLine(lastDot, dot, Ink::Erase);
        lastDot = dot;
        waypointLabel(k, waypoint, Ink::Erase);
    }
    lastDot = {0, 0};
    route.nextIndex = 0;
}

void placeNewWaypoint(int number, Waypoint waypoint, int& panelRow, DestinationFile& file) {
    waypointMark(waypoint, Ink::Draw);
    const Dot dot = dotOf(waypoint);
    legLine(lastDot, dot, Ink::Draw);
    lastDot = dot;
    if (number == 1) editActiveRoute().nextTarget = waypoint;
    platform::textWrite(panelRow, core::panelColumn, core::text(core::Text::WaypointPrefix) + std::to_string(number));
    showPositionFields(panelRow, waypoint.latitude, core::Axis::Latitude);
    showPositionFields(panelRow + 1, waypoint.longitude, core::Axis::Longitude);
    panelRow += 2;
    appendWaypoint(file, waypoint);
}

void setNextTarget(int k) {
    ActiveRoute& route = editActiveRoute();
    nextTargetRing(route.waypoints[k], Ink::Draw);
    route.nextTarget = route.waypoints[k];
    route.nextIndex = k;
}

void drawRouteInUse() {
    const ActiveRoute& route = activeRoute();
    if (route.nextIndex == 0) return;
    lastDot = dotOf(theLeg.startPoint);
    for (int k = 1; k <= route.count; ++k) drawWaypoint(k, route.waypoints[k]);
    nextTargetRing(route.waypoints[route.nextIndex], Ink::Draw);
}

void showStartPoint(float latDegrees, float latMinutes, float latSeconds,
                    float lonDegrees, float lonMinutes, float lonSeconds) {
    showStartAxis(2, core::Axis::Latitude, latDegrees, latMinutes, latSeconds);
    showStartAxis(3, core::Axis::Longitude, lonDegrees, lonMinutes, lonSeconds);
    theLeg.startPoint = {nearestSecond(lonDegrees * 3600.0f + lonMinutes * 60.0f + lonSeconds),
                         nearestSecond(latDegrees * 3600.0f + latMinutes * 60.0f + latSeconds)};
    waypointMark(theLeg.startPoint, Ink::Draw);
    const Dot dot = dotOf(theLeg.startPoint);
    const int column = dot.x / 8;
    const int row = dot.y / 16;
    if (dot.x >= 0 && dot.y >= 0 && row <= 23 && column >= 1 && column <= 80)
        writeCut(row + 2, column, core::text(core::Text::RouteStart));
}

void showNextTarget() {
    const ActiveRoute& route = activeRoute();
    writeCut(14, 73, core::text(core::Text::WaypointPrefix) + platform::numberText(route.nextIndex) + core::text(core::Text::PanelNextOf));
    showPositionFields(15, route.nextTarget.latitude, core::Axis::Latitude);
    showPositionFields(16, route.nextTarget.longitude, core::Axis::Longitude);
    computeLeg();
}

void showFinalDestination() {
    const ActiveRoute& route = activeRoute();
    writeCut(9, 75, core::text(core::Text::WaypointPrefix) + platform::numberText(route.count));
    platform::textWrite(10, 66, route.name);
    showPositionFields(11, route.finalDestination.latitude, core::Axis::Latitude);
    showPositionFields(12, route.finalDestination.longitude, core::Axis::Longitude);
}

void computeLeg() {
    const ActiveRoute& route = activeRoute();
    if (route.nextIndex == 0) return;
    const core::Position from = chart::ownShip().fixPosition;
    theLeg.legDistance = core::distanceKm(from, route.nextTarget);
    theLeg.legBearing = core::bearingDegrees(from, route.nextTarget);
    theLeg.legMinutes = core::minutesToGo(theLeg.legDistance, gps::currentFix().speedKnots);
}

void showLegFigures() {
    showLegFigure(18, 72, platform::formatUsing("#,###.#", settings::distanceForDisplay(theLeg.legDistance)), 79,
                  settings::distanceUnitIsKm() ? core::text(core::Text::UnitKm) : core::text(core::Text::UnitNm));
    showLegFigure(19, 77, platform::formatUsing("###", theLeg.legBearing), 80, core::text(core::Text::DegreeSign));
    showLegFigure(20, 74, platform::formatUsing("#,###", theLeg.legMinutes), 79, core::text(core::Text::MinuteUnit));
    showArrivalTime(theLeg.legMinutes);
    const float spanKm = chart::chartView().spanKm;
    if (settings::distanceUnitIsKm())
        platform::textWrite(24, 74, platform::formatUsing("#,###", spanKm) + core::text(core::Text::UnitKm));
    else
        platform::textWrite(24, 74, platform::formatUsing("###.#", settings::distanceForDisplay(spanKm)) + core::text(core::Text::UnitNm));
}

void setArrivalAnnouncer(ArrivalAnnouncer announcer) { arrivalAnnouncer = announcer; }

void routeStep() {
    ActiveRoute& route = editActiveRoute();
    if (route.nextIndex == 0) return;
    computeLeg();
    showLegFigures();
    if (theLeg.legDistance > arrivalKm) return;
    const int reached = route.nextIndex;
    if (arrivalAnnouncer)
        arrivalAnnouncer(reached, route.nextTarget);
    else
        for (int i = 0; i < arrivalBells; ++i) platform::bell();
    if (reached >= 1 && reached <= MAX_WAYPOINTS) ringOnBothPages(route.waypoints[reached], Ink::Erase);
    const ActiveRoute after = routeAfterArrival(route);
    route.nextIndex = after.nextIndex;
    route.nextTarget = after.nextTarget;
    if (route.nextIndex != reached) ringOnBothPages(route.nextTarget, Ink::Draw);
    showNextTarget();
}

bool arrivalCircleEntered(core::Position fixPosition, core::Position target) {
    return core::distanceKm(fixPosition, target) <= arrivalKm;
}

ActiveRoute routeAfterArrival(const ActiveRoute& route) {
    ActiveRoute after = route;
    if (route.nextIndex < route.count) {
        after.nextIndex = route.nextIndex + 1;
        after.nextTarget = route.waypoints[after.nextIndex];
    } else {
        // The final destination stays the next target; every later arrival rings the bell again.
        after.nextTarget = route.waypoints[route.count > 0 ? route.count : 0];
    }
    return after;
}

}  // namespace route
