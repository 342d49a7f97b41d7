// The reader for receivers of today: the newest valid RMC of any talker since the last fix.
#pragma once

#include <optional>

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

// While a command is open: what the receiver has sent since the last look, taken without waiting
// and cut into lines as above, each handed to the observer of lines. Returns the fix of the newest
// valid RMC among them (its details to `details`), or none. With `cueNeeded` (the old receivers'
// rule) only a $GPRMC straight after a $GPRMB is a fix, as that reader takes it, and the fix is
// that reader's alone to take again: it opens the port afresh for its next one. Otherwise the
// report is kept, and the next readNewestRmc starts from it, so that the main loop after the
// command takes the very fix the command's wait took, unless a newer one has come.
// A closed port is opened first.
std::optional<Fix> takeWaitingRmc(bool cueNeeded, FixDetails& details);
// Whether the fix readNewestRmc returned last is the one takeWaitingRmc took before it.
bool newestWasTakenWaiting();

// Hands a line taken from the port to the observer of lines, if there is one.
void handOverLine(std::string_view line);
// Forgets the unfinished line that waits for the rest of its bytes.
void forgetPartialLine();

}  // namespace gps
