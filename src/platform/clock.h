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
void bell();

}  // namespace platform
