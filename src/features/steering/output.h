// The steering output of the running program: at every fix, after the route step, the sentences
// of the route in use go to the instruments that --nmea-out named.
#pragma once

#include <string>

#include "../addition.h"
#include "sentences.h"

namespace route {

// The talker the sentences are sent as: "EC" (an electronic chart) unless another pair of capital
// letters is chosen, as "GP" for an instrument that listens to a GPS receiver's sentences only.
void setSteeringTalker(const std::string& talker);
bool isTalker(const std::string& text);

// The addition's record. The route in use is taken as it stands before the route step and again
// after it, with the position of the fix (the own ship's, as the route step took it): the fix's
// sentences go out, with the arrival burst when the step has moved on to the next waypoint. A
// receiver gone quiet under way sends the route's sentences with the last fix marked as no longer
// valid. Nothing is made when no place is open.
features::Addition steeringOutput();

}  // namespace route
