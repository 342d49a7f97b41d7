// The helm view's figures: what a helmsman reads on a phone in the cockpit, large (the web page's
// second view). At each fix they go, as one JSON object, to the viewers beside the screen, in the
// same feed as the screen and its alarms:
//   sogKnots, cogDeg (null when the receiver gave none), fixAgeSeconds;
//   waypoint: null without a route in use, else {id ("WP3"), rangeNm, bearingDeg, xteNm, steer
//     ("L" or "R", the side to steer to get back onto the leg), eta ("hh:mm" local, null when the
//     ship makes no way)}, on the ellipsoid as the steering output has them;
//   anchor, mob: the state dump's sections of those additions, when they are installed.
#pragma once

#include <string>

#include "../addition.h"

namespace helm {

// `section` gives an installed addition's section of the state dump by its name, "" when none
// is installed by that name.
features::Addition helmAddition(std::string (*section)(const char* name));

// The figures now, as they are sent.
std::string helmJson();

}  // namespace helm
