// Program entry of the navigator logic: the start sequence, then the main loop, for ever.
#pragma once

#include "../platform/backends.h"

namespace core {

// Runs the program on the installed platform backend. Returns the exit status: 0 after the
// closing sequence, 3 after a failure that no handling caught.
int runNavigator();

// Where the simulated receiver starts: the home harbour of the settings file on drive A:, or a
// point in Osaka Bay off Kobe when the file cannot be read. The settings in use are left as they
// were.
platform::SimulatorStart simulatorStart();

}  // namespace core
