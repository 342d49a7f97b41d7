// The route on the chart and in the panel, the leg to the next target and the route step.
#pragma once

#include <cstdint>

#include "../core/position.h"
#include "destination.h"

namespace route {

// The route step arrives at the next target within this distance.
constexpr float arrivalKm = 0.5f;

// The leg figures: from the latest fix to the next target, or from the cursor's reference point
// to the cursor while the cursor is measuring.
struct Leg {
    float legDistance = 0;  // km
    float legBearing = 0;   // whole degrees
    float legMinutes = 0;   // minutes to go at the present speed
    core::Position startPoint;
};

struct Dot {
    int x = 0;
    int y = 0;
};

const Leg& leg();
// The cursor measurement shows its own distance and bearing in the leg figures.
void setMeasuredLeg(float distanceKm, float bearingDegrees);

// The dot of a position on the chart.
Dot dotOf(core::Position position);
// Where the last drawn leg ended; the next leg starts there.
void setPreviousDot(Dot dot);

// The marks of the route, in the default colour or in colour 0 to erase them.
enum class Ink { Draw, Erase };
void waypointMark(core::Position waypoint, Ink ink);
void nextTargetRing(core::Position waypoint, Ink ink);
void legLine(Dot from, Dot to, Ink ink);
// "WP" and the number beside a waypoint, or blanks over it.
void waypointLabel(int number, core::Position waypoint, Ink ink);
// A position in the four fields of a panel row: degrees at column 70, minutes at 74, hundredths
// at 77 and the letter at 79.
void showPositionFields(int row, std::int32_t seconds, core::Axis axis);

// A loaded waypoint: its mark, the leg from the previous dot, and its label.
void drawWaypoint(int number, Waypoint waypoint);
// The route's marks, legs, rings and labels; the start mark stays. nextIndex becomes 0.
void eraseRoute();
// A waypoint placed while a destination is registered: mark, leg, the panel lines at panelRow
// (which moves on by 2), and the line in the file. The first one becomes the next target.
void placeNewWaypoint(int number, Waypoint waypoint, int& panelRow, DestinationFile& file);
// Waypoint k becomes the next target, with its ring.
void setNextTarget(int k);
// The route in use drawn again on a chart drawn anew (its marks, legs from the start point and
// labels, and the next target's ring); the route and its next target stay as they are. Nothing
// while no route is in use.
void drawRouteInUse();

// Panel sections, in the order the panel refresh calls them.
void showStartPoint(float latDegrees, float latMinutes, float latSeconds,
                    float lonDegrees, float lonMinutes, float lonSeconds);
void showNextTarget();
void showFinalDestination();
void showLegFigures();
void computeLeg();

// After every fix: the leg figures, and within 0.5 km the bell and the move to the next waypoint.
void routeStep();
// With an addition that raises alarms, the arrival at a waypoint is its alarm (the waypoint's
// number and place) in place of the bell's ten strokes; none keeps the bell.
using ArrivalAnnouncer = void (*)(int waypointNumber, core::Position waypoint);
void setArrivalAnnouncer(ArrivalAnnouncer announcer);
// The route step's own decisions, for those who must know them before it has run (the steering
// output tells the instruments at once): whether a fix at `fixPosition` is within the arrival
// distance of the target, and the route once its next target is reached (the waypoint after it,
// or the final destination again).
bool arrivalCircleEntered(core::Position fixPosition, core::Position target);
ActiveRoute routeAfterArrival(const ActiveRoute& route);

}  // namespace route
