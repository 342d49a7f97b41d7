// The route in use: destination files, route display and route step, and the destination menu.
#pragma once

#include "destination.h"
#include "display.h"

namespace route {

// The command of f3.
[[noreturn]] void destinationMenu();

}  // namespace route
