// The route on the chart and in the panel, and the leg to the next target.
#include "display.h"

namespace route {
namespace {

Leg theLeg;

}  // namespace

const Leg& leg() { return theLeg; }

void setMeasuredLeg(float distanceKm, float bearingDegrees) {
    theLeg.legDistance = distanceKm;
    theLeg.legBearing = bearingDegrees;
}

}  // namespace route
