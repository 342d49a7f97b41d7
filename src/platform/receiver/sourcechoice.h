// The receiver a --gps argument names. Both backends read it by these rules: "sim", "file:PATH" or
// "file:PATH@FACTOR", "gpsd[:HOST[:PORT]]", "tcp:HOST:PORT", "udp:[ADDRESS:]PORT" (an IPv6 address
// in brackets), "script" (or nothing) for the headless harness's script, and a device path (a
// text with a "/" in it). Anything else is no receiver.
#pragma once

#include <memory>
#include <string>

#include "gpssource.h"

namespace platform {

struct GpsChoice {
    enum class Kind { Script, Sim, File, Device, Gpsd, Tcp, Udp };
    Kind kind = Kind::Script;
    std::string path;        // the log of File, the device of Device; the host of Gpsd, Tcp, Udp
    double speedFactor = 1;  // File: times the wire speed
    int port = 0;            // Gpsd, Tcp, Udp
};

// Throws std::runtime_error with a message for the user for a bad factor, a file: without a name,
// or a network source without its host or with a bad port.
GpsChoice parseGpsChoice(const std::string& source);
// The source of a network choice (Gpsd, Tcp, Udp), for both backends; nullptr for other kinds.
std::unique_ptr<GpsSource> makeNetworkSource(const GpsChoice& choice);

// The start the program gives for the simulated receiver (the origin when it gives none).
SimulatorStart simulatorStartOf(const Options& options);

// The source of the desktop program for a --gps argument (the simulator starting where `options`
// says). Throws std::runtime_error with a message for the user when it cannot be used (an
// unreadable log, a bad factor, an empty name, the script).
std::unique_ptr<GpsSource> makeGpsSource(const std::string& source, const Options& options);

// What the user must know about a source whose positions are not the vessel's own of now: ""
// for a real receiver, "simulated receiver" or "replaying LOG".
std::string madeUpSourceNotice(const std::string& source);

}  // namespace platform
