// The other vessels around the own ship as AIS reports them, and the warning before one comes
// too close.
//
// What the program calls, all on its one thread, with times in seconds on one steady clock:
//   takeSentence(line, now)    every line the receiver delivers (lines other than AIS sentences
//                              are ignored, so the reader may hand over all of them);
//   takeOwnShipFix(ownShip)    at every fix of the own ship: its position, speed, course and time;
//   ageTargets(now)            now and then while no line comes (each of the two above ages the
//                              table too): marks targets lost after 6 minutes, drops them after 20;
//   takeWarning()              after either of the first two: true once when a target has become
//                              dangerous since the last call and the bell is due;
//   targetTable()              the targets, for the chart, the target list and the state dump;
//   setLimits(limits)          the CPA and TCPA that make a target dangerous;
//   clearTargets()             forgets everything (a fresh start).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "approach.h"
#include "message.h"

namespace ais {

enum class StationClass { A, B, AidToNavigation };

// Room for this many targets; when a new one comes to a full table, the one heard longest ago goes.
constexpr std::size_t targetCapacity = 2048;
constexpr double lostAfterSeconds = 6 * 60;
constexpr double droppedAfterSeconds = 20 * 60;
// Below this speed the own ship is moored or at anchor: dangerous targets are marked, but the bell
// keeps quiet.
constexpr double quietBelowKnots = 0.5;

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
    bool lost = false;               // not heard for 6 minutes
    // From the own ship's latest fix, when the target has a position.
    std::optional<RangeAndBearing> fromOwnShip;
    // When it also has a speed and a course (or is still), and is no aid to navigation.
    std::optional<Approach> approach;
    bool dangerous = false;
    bool warned = false;  // the bell has rung for it since it was last safe
};

// The own ship at its latest fix.
struct OwnShip {
    GeoPoint point;
    std::optional<double> speedKnots;
    std::optional<double> courseDegrees;
    double fixSeconds = 0;
};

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

}  // namespace ais
