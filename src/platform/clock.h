// The clock and the bell.
#pragma once

namespace platform {

struct ClockReading {
    int year;  // four digits
    int month, day, hour, minute, second, hundredths;
};

ClockReading clockNow();
// Seconds since midnight with hundredths.
double secondsSinceMidnight();
// Seconds on a steady clock that never jumps (the clock can be set), for measuring how long
// something took.
double steadySeconds();
void bell();
// How many times the bell has sounded since the start.
long bellsSounded();

}  // namespace platform
