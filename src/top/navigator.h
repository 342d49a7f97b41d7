// Program entry of the navigator logic: the start sequence, then the main loop, for ever.
#pragma once

namespace top {

// Runs the program on the installed platform backend. Returns the exit status: 0 after the
// closing sequence, 3 after a failure that no handling caught.
int runNavigator();

// The main-loop state, the start point parts and the title screen's choice as they are at program
// start, for the tests.
void resetTopState();

}  // namespace top
