// The other vessels around the own ship as AIS reports them, and the warning before one comes
// too close.
//
// What the program calls, all on its one thread, with times in seconds on one steady clock:
//   takeSentence(line, now)    every line the receiver delivers (lines other than AIS sentences
//                              are ignored, so the reader may hand over all of them);
//   takeOwnShipFix(ownShip)    at every fix of the own ship: its position, speed, course and time;
//   ageTargets(now)            now and then while no line comes (each of the two above ages the
//                              table too): marks targets lost once they have missed about three
//                              reports (lostAfterSecondsOf), drops them after 20 minutes;
//   takeWarning()              after either of the first two: true once when a target has become
//                              dangerous since the last call;
//   targetTable()              the targets, for the chart, the target list and the state dump;
//   setLimits(limits)          the CPA and TCPA that make a target dangerous;
//   clearTargets()             forgets everything (a fresh start).
//
// The alarms of the targets stand in the alarm service (features/alarms): a dangerous target
// raises an "approach" alarm, gone once it is clearly safe; a dangerous target that falls silent
// a "lost-target" alarm at its last position and its reckoned place, gone when it is heard again;
// an AIS-SART, MOB or EPIRB-AIS device a "sart" alarm at its position, gone when it is dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../alarms/alarms.h"
#include "approach.h"
#include "message.h"

namespace ais {

enum class StationClass { A, B, AidToNavigation, SearchAndRescueAircraft };

// The devices that send AIS to call for rescue, by the first three digits of their MMSI.
enum class DistressDevice { None, Sart, ManOverboard, Epirb };
DistressDevice distressDeviceOf(std::uint32_t mmsi);

// Room for this many targets. When a new one comes to a full table, a target that is dangerous,
// that stands in an alarm or that is within the alarm range stays; of the others the one lost
// longest goes, else the farthest (see targetFor).
constexpr std::size_t targetCapacity = 2048;
// No target is taken as still there after this long without a report, whatever its rate.
constexpr double longestLostAfterSeconds = 6 * 60;
constexpr double droppedAfterSeconds = 20 * 60;
// A target slower than this, or moored, at anchor or aground and no faster than
// mooredNoFasterKnots, is still: never dangerous.
constexpr double stillBelowKnots = 0.5;
constexpr double mooredNoFasterKnots = 3;
// An own ship that makes way without a course over ground (many receivers leave it empty now and
// then) is taken along the last course it gave for this long; after that its approach is unknown.
constexpr double ownCourseKeptSeconds = 120;

struct Limits {
    double cpaNm = 0.5;
    double tcpaMinutes = 12;
};

struct Target {
    std::uint32_t mmsi = 0;
    StationClass stationClass = StationClass::A;
    // As the last report sent them, "not available" included.
    ReportedPosition position;
    Movement movement;
    Particulars particulars;
    double lastHeardSeconds = 0;     // any report
    double positionSeconds = 0;      // the last report of its position
    bool lost = false;               // has missed about three reports
    std::optional<std::string> safetyText;  // its latest type 14 broadcast
    // From the own ship's latest fix, when the target has a position.
    std::optional<RangeAndBearing> fromOwnShip;
    // When it also has a speed and a course (or is still), and is no aid to navigation.
    std::optional<Approach> approach;
    bool dangerous = false;
    bool warned = false;  // its approach alarm was raised since it was last safe
};

// How long a target may stay silent before it is lost: about three of the reports that its class,
// speed and status call for (a class A vessel under way every 2 to 10 seconds, at anchor every 3
// minutes; class B every 30 seconds, slow every 3 minutes), never longer than 6 minutes.
double lostAfterSecondsOf(const Target& target);
// Moored, at anchor, aground or still: such a target is never dangerous.
bool isStill(const Target& target);
// The distance within which a target could come inside the CPA limit before the TCPA window
// ends, at its speed and the own ship's; a target within it is never dropped for a distant one.
bool withinAlarmRange(const Target& target);

// The own ship at its latest fix.
struct OwnShip {
    GeoPoint point;
    std::optional<double> speedKnots;
    std::optional<double> courseDegrees;
    double fixSeconds = 0;
};

// The name a target shows by: the one it sent, else its MMSI.
std::string shownName(const Target& target);

// A target's position in degrees, when it sent one that is available and on the earth.
std::optional<GeoPoint> targetPoint(const Target& target);
// Speed in knots and course in degrees, when sent.
std::optional<double> targetSpeedKnots(const Target& target);
std::optional<double> targetCourseDegrees(const Target& target);
std::optional<int> targetHeadingDegrees(const Target& target);

void takeSentence(std::string_view line, double nowSeconds);
// A decoded message of another vessel, as takeSentence passes it on.
void takeMessage(const Message& message, double nowSeconds);
void takeOwnShipFix(const OwnShip& ownShip);
void ageTargets(double nowSeconds);
bool takeWarning();
void setLimits(Limits limits);
const Limits& limits();
void clearTargets();
// The table and the limits as they are at program start, for the tests that drive the subsystem alone.
void resetState();

// The targets in no particular order; a pointer into it lasts until the next call that changes it.
const std::vector<Target>& targetTable();
const Target* findTarget(std::uint32_t mmsi);
// The targets with a range, nearest first, then the others by MMSI.
std::vector<const Target*> targetsNearestFirst();
// As the list shows them: the dangerous ones first, nearest CPA first, then the rest as
// targetsNearestFirst.
std::vector<const Target*> targetsDangerousFirst();

}  // namespace ais
