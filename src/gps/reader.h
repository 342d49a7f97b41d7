// The NMEA sentence reader: $GPRMB as the cue, the $GPRMC after it as the fix.
#pragma once

#include <cstdint>

namespace gps {

// The latest valid position report, all fields from one $GPRMC with status "A".
struct Fix {
    std::int16_t latDegrees = 0, latMinutes = 0, latSeconds = 0, latHundredths = 0;
    std::int16_t lonDegrees = 0, lonMinutes = 0, lonSeconds = 0, lonHundredths = 0;
    float speedKnots = 0;
};

const Fix& currentFix();

// Blocks until the receiver has delivered a new valid fix; installs the reader's failure handling.
void readFix();
// The reader's restart after a failure: shows the time-out message when asked, enables f8 and
// reads from step 2 on (close and reopen the port, wait again).
void restartReadFix(bool showTimeoutMessage);

}  // namespace gps
