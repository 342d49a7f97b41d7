// The anchor watch: the anchor's place and its circle, the range and bearing from the anchor to
// the own ship at every fix, the farthest swing, and the alarm when the ship has been outside the
// circle at three fixes in a row (one stray fix never rings).
//
// Everything here is worked out on the ellipsoid from the fixes at the receiver's full precision:
// the seed's whole seconds of arc are 31 m of latitude, as wide as the circle itself.
#pragma once

#include <optional>
#include <vector>

#include "../../platform/clock.h"
#include "../../platform/geodesy.h"
#include "../addition.h"

namespace anchor {

// The radius a watch starts with, the step of + and -, and its bounds.
constexpr double startRadiusM = 40;
constexpr double radiusStepM = 5;
constexpr double smallestRadiusM = 5;
constexpr double largestRadiusM = 1000;
// Fixes in a row outside the circle before the alarm rings.
constexpr int outsideFixesToRing = 3;
// The second press of A that ends the watch must come within this many seconds of the first.
constexpr double confirmSeconds = 3;
// Fixes kept for the chart: a night at 1 Hz twice over; the oldest go first beyond it.
constexpr std::size_t keptFixes = 60'000;

struct Watch {
    bool watching = false;
    platform::EarthPoint position;
    double radiusM = startRadiusM;
    // When the anchor went down: the local date and time, as the watch's file keeps it.
    platform::ClockReading droppedAt{};
    std::optional<double> rangeM;
    std::optional<double> bearingDegrees;
    double maxSwingM = 0;
    int outsideFixes = 0;
    // The fixes since the anchor went down, for the chart.
    std::vector<platform::EarthPoint> fixes;
    // Taken up again from the file at start.
    bool resumed = false;
};

const Watch& watch();

// What one fix does to the watch: the range and bearing to it, the swing, the count of fixes
// outside the circle. True when the alarm is due (outsideFixesToRing in a row or more).
bool takeFix(Watch& watch, platform::EarthPoint fix);

// The addition's record: the keys A, + and - (taken at once), the figures at each fix, the chart's
// anchor and circle, the title screen's word of a watch taken up again, the dump's "anchor".
features::Addition anchorAddition();

}  // namespace anchor
