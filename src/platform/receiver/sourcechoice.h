// The receiver a --gps argument names. Both backends read it by these rules: "sim", "file:PATH" or
// "file:PATH@FACTOR", "script" (or nothing) for the headless harness's script, and anything else
// a device path.
#pragma once

#include <memory>
#include <string>

#include "gpssource.h"

namespace platform {

struct GpsChoice {
    enum class Kind { Script, Sim, File, Device };
    Kind kind = Kind::Script;
    std::string path;        // the log of File, the device of Device
    double speedFactor = 1;  // File: times the wire speed
};

// Throws std::runtime_error with a message for the user for a bad factor or a file: without a name.
GpsChoice parseGpsChoice(const std::string& source);

// The start the program gives for the simulated receiver (the origin when it gives none).
SimulatorStart simulatorStartOf(const Options& options);

// The source of the desktop program for a --gps argument (the simulator starting where `options`
// says). Throws std::runtime_error with a message for the user when it cannot be used (an
// unreadable log, a bad factor, an empty name, the script).
std::unique_ptr<GpsSource> makeGpsSource(const std::string& source, const Options& options);

}  // namespace platform
