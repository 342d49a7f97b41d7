// The signals that ask the program to end: SIGTERM (a service manager, timeout), SIGINT (Ctrl+C in
// the terminal) and SIGHUP (the terminal was closed).
#pragma once

namespace platform::desktop {

// Installs handlers for the three signals in place of the default ones (and of SDL's); each signal
// makes a descriptor readable, so that a wait in poll() wakes at once. Returns that descriptor, or
// -1 when no pipe could be made (the signals then keep their earlier handling).
int installStopSignals();

// True, once, for each time one of the signals arrived since the last call; empties the
// descriptor.
bool takeStopSignal();

}  // namespace platform::desktop
