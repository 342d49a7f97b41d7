// The cursor measurement mode: a blinking cross-hair moved with the arrow keys, showing where it is
// and how far it lies from a reference point. Used by f4, by the centre command and by the
// destination menu to pick a point of the chart.
#pragma once

#include <cstdint>
#include <optional>

#include "../core/position.h"

namespace chart {

// The cursor's place in dots from the chart window's reference dot (250, 200): dx to the right,
// dy downwards.
struct CursorOffset {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    friend bool operator==(const CursorOffset&, const CursorOffset&) = default;
};

struct CursorState {
    CursorOffset cursorOffset;     // kept between uses; (0, 0) at program start
    core::Position cursorPosition;  // the position under the cursor after the last key
};

const CursorState& cursorState();
// The state of program start: the offset (0, 0).
void resetCursor();
// Callers may place the cursor before a use (the destination menu starts it on a waypoint).
void setCursorOffset(CursorOffset offset);
// The offset of a position's dot from the reference dot, under the present chart view.
CursorOffset offsetOfPosition(core::Position position);

// The position under an offset: the chart's centre plus secondsPerDot dots, to the nearest whole
// second (halves to even). Every caller turns a picked offset into a position this way.
core::Position positionAtOffset(CursorOffset offset);

// What the mode does with each distance and bearing it measures, besides showing them: the route's
// leg figures hold the last ones measured.
using MeasurementShown = void (*)(float distanceKm, float bearingDegrees);

// Runs until Return or Escape and returns the final offset. The reference point becomes the own
// ship's current position (the next fix replaces it), and every measurement goes to `measured`
// as it is shown. A function key abandons the mode like any other command.
CursorOffset cursorMode(core::Position reference, MeasurementShown measured);

// While f4's cursor is open, the position under it (an addition that marks a point marks it
// there); else none.
std::optional<core::Position> measuringCursorPosition();

}  // namespace chart
