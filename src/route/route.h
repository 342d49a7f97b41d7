// The route in use: destination files, route display and route step, and the destination menu.
#pragma once

#include "destination.h"
#include "display.h"

namespace route {

// The route's state (the route in use, the leg figures, the last dot) as it is at program start,
// for the tests that drive the subsystem alone.
void resetState();

// The command of f3. It returns once a destination has been used or registered and has become the
// route in use; the panel's figures are then for the caller to refresh.
void destinationMenu();

}  // namespace route
