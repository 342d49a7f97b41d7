// A serial line set up for NMEA 0183, for the receiver and the steering output alike: raw bytes,
// 8 data bits, no parity, 1 stop bit, no modem control, at one of the speeds a tty takes.
#pragma once

#include <string>

namespace platform {

// Whether `baud` is one of the speeds a tty can be set to (50 to 4,000,000 bits a second, as the
// kernel lists them). 4800 is NMEA 0183's own speed; 38400 that of AIS and of many multiplexers.
bool isLineSpeed(int baud);

// How the tty hands its bytes over: as they come, or a line at a time (at each CR or LF, none of
// its bytes edited), so that a reader is woken once a sentence and not once a byte.
enum class LineMode { Raw, LineByLine };

// What setting a tty up came to.
enum class LineSetUp { Done, SpeedRefused, Failed };

// Sets the tty `fd` to 8N1 raw at `baud`, in `mode`, and checks that the driver kept the speed
// (one that cannot run at it keeps another, and says so only when asked). Anything but Done comes
// with the reason for the user.
LineSetUp setRawLine(int fd, int baud, LineMode mode, std::string& reason);

}  // namespace platform
