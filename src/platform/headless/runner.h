// The headless backend's run: the virtual clock, the waits of the program, and the script lines
// that run at each wait.
#pragma once

#include "../backends.h"
#include "../clock.h"
#include "script.h"

namespace headless {

// Runs `entry` on the headless backend with a script already parsed; returns the exit status.
int runScript(const platform::Options& options, const Script& script, platform::Entry entry);

// Seconds since 1970-01-01 00:00:00 for a local date and time, counted without time zones, and
// back. The virtual clock keeps its time this way.
long long secondsFromDateTime(const DateTime& time);
platform::ClockReading clockReadingAt(long long seconds, int hundredths);

}  // namespace headless
