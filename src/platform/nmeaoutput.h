// The steering output: NMEA 0183 sentences for an autopilot and other instruments, sent to the
// places that --nmea-out names (a TCP server that instruments connect to, UDP datagrams, serial
// lines).
//
// Sending never waits: what a place cannot take at once waits for the next sending, a TCP client
// that falls too far behind is dropped, and a serial device that goes away is opened again later.
// Each of these is told on standard error.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Opened by the program at start. DESTINATIONS is one place or a comma-separated list of them:
// "tcp:[ADDRESS:]PORT" (127.0.0.1 when no address is given), "udp:ADDRESS:PORT" and a serial
// device "/dev/ttyUSB1" or "/dev/ttyUSB1@38400" (4800 baud when none is given). Throws
// std::runtime_error with the reason when a place is malformed or cannot be opened; then none of
// them is open.
void openNmeaOutput(const std::string& destinations);
void closeNmeaOutput();

// Whether any place is open, so that the sentences need not be made for nobody.
bool nmeaOutputInUse();
// Sends the sentences (each without its line end; CR LF is added) to every place, in order.
void sendNmeaSentences(const std::vector<std::string>& sentences);

}  // namespace platform
