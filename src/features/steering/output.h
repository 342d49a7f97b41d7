// The steering output of the running program: at every fix, as soon as it is in, the sentences
// of the route in use go to the instruments that --nmea-out named.
#pragma once

#include <optional>
#include <string>

#include "../addition.h"
#include "sentences.h"

namespace route {

// The talker the sentences are sent as: "EC" (an electronic chart) unless another pair of capital
// letters is chosen, as "GP" for an instrument that listens to a GPS receiver's sentences only.
void setSteeringTalker(const std::string& talker);
bool isTalker(const std::string& text);

// A leg of its own that the sentences follow instead of the route in use, from the next fix on
// (the man-overboard point's); none gives them back to the route.
void steerOwnLeg(std::optional<SteeringLeg> leg);
bool steeringOwnLeg();

// The addition's record. The route in use is taken as it stands at the fix and as the route step
// will leave it: the fix's sentences go out, with the arrival burst when the step moves on to the
// next waypoint. While the receiver says it has no fix, or its last fix is older than 3 seconds,
// the route's sentences go out about once a second with the fix marked as not valid (status V,
// mode N), also while a receiver gone quiet sends nothing, and again at every time-out. Its section of the state dump
// is the last burst sent. Nothing is made when no place is open.
features::Addition steeringOutput();

}  // namespace route
