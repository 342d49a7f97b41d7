// Man overboard: F12 (or the web page's red button) marks the position of the latest fix at the
// moment of the press, not of the next one; the same key again within confirmSeconds confirms it,
// and without that nothing stays (a stray press leaves no trace). Confirmed, the point is written
// at once to its file on drive A: and as a mark of the day's track, the chart shows a large cross
// on it, the panel the range and bearing to it and the time since, and the alarm service rings
// until the alarm is answered. Ending it is as deliberate: X, confirmed by X; the mark stays in
// the track. With the steering output, G confirmed by G sends the sentences to the point (id
// "MOB"), and G twice again gives them back to the route.
//
// The point keeps every digit the receiver sent, and its range and bearing are worked out on the
// ellipsoid: a person in the water is found by them.
#pragma once

#include <optional>

#include "../../platform/clock.h"
#include "../../platform/geodesy.h"
#include "../addition.h"

namespace mob {

// The confirming press (F12, X or G again) must come within this many seconds of the first.
constexpr double confirmSeconds = 3;
// The key that ends a standing point (confirmed by itself), and the one that steers to it.
constexpr char endKey = 'X';
constexpr char steerKey = 'G';

struct Point {
    platform::EarthPoint position;
    // The fix's time of day as the receiver gave it (UTC), else the local clock at the press.
    platform::ClockReading fixTime{};
    // The local date and time at the press, for the track's mark and the file.
    platform::ClockReading markedAt{};
    // When the fix marked was taken, on the steady clock.
    double fixSteadySeconds = 0;
};

struct State {
    std::optional<Point> standing;
    // From the own ship to the point, at the latest fix.
    std::optional<double> rangeNm;
    std::optional<double> bearingDegrees;
    bool steering = false;
};

const State& state();
// Which confirmation the panel asks for, if any.
enum class Asking { Nothing, Mark, End, Steer };
Asking asking();

// The addition's record: F12, X and (with the steering output) G taken at once, the figures at
// each fix, the chart's cross, the dump's "mob". `panelRefresh` draws the panel anew when the
// point's rows go.
features::Addition mobAddition(bool steeringOutput, void (*panelRefresh)());

// The red button's and F12's press, as the key's action (the web page sends F12).
void pressMob();

}  // namespace mob
