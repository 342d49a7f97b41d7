// A serial line set up for NMEA 0183: raw bytes, 8 data bits, no parity, 1 stop bit, no modem
// control, at one of the usual speeds.
#pragma once

#include <string>

namespace platform {

// 4800 is NMEA 0183's own speed; 38400 that of AIS and of many multiplexers.
bool isLineSpeed(int baud);

// Sets the tty `fd` raw at `baud`; false, with the reason, when it cannot be.
bool setRawLine(int fd, int baud, std::string& reason);

}  // namespace platform
