// The reader for receivers of today: the newest valid RMC of any talker since the last fix.
#pragma once

#include "reader.h"

namespace gps {

enum class PortStart {
    AsItIs,  // the port stays open between fixes; it is opened only when it is closed
    Afresh,  // the reader's restart after a failure: the port is closed and opened again
};

// Waits until a valid RMC has arrived since the last fix, unless one has already, and returns the
// fix of the newest one. While it waits it shows the clock and the notice "位置計測中", as the old
// reader does; a receiver that stays silent fails with the device time-out (24).
// Its course, time and mode go to `details`.
Fix readNewestRmc(PortStart start, FixDetails& details);

// Hands a line taken from the port to the observer of lines, if there is one.
void handOverLine(std::string_view line);
// Forgets the unfinished line that waits for the rest of its bytes.
void forgetPartialLine();

}  // namespace gps
