// The route on the chart and in the panel, and the leg to the next target.
#pragma once

#include <cstdint>

#include "../core/position.h"

namespace route {

// The leg figures: from the latest fix to the next target, or from the cursor's reference point
// to the cursor while the cursor is measuring.
struct Leg {
    float legDistance = 0;  // km
    float legBearing = 0;   // whole degrees
    float legMinutes = 0;   // minutes to go at the present speed
    core::Position startPoint;
};

const Leg& leg();
// The cursor measurement shows its own distance and bearing in the leg figures.
void setMeasuredLeg(float distanceKm, float bearingDegrees);

}  // namespace route
