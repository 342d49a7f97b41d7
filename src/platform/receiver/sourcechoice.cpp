// The receiver a --gps argument names, read by the same rules for both backends.
#include "sourcechoice.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace platform {

namespace {

// "file:PATH" or "file:PATH@FACTOR". A factor is given after the last '@'; an '@' followed by
// anything but a number is part of the name.
GpsChoice fileChoice(const std::string& source) {
    GpsChoice choice{GpsChoice::Kind::File, source.substr(5), 1};
    if (std::size_t at = choice.path.rfind('@'); at != std::string::npos) {
        std::string text = choice.path.substr(at + 1);
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        if (!text.empty() && *end == '\0') {
            if (!(value > 0) || !std::isfinite(value))
                throw std::runtime_error("the speed factor in '" + source + "' must be a number above 0");
            choice.speedFactor = value;
            choice.path.resize(at);
        }
    }
    if (choice.path.empty()) throw std::runtime_error("'" + source + "' names no file (file:PATH or file:PATH@FACTOR)");
    return choice;
}

}  // namespace

GpsChoice parseGpsChoice(const std::string& source) {
    if (source.empty() || source == "script") return {GpsChoice::Kind::Script, "", 1};
    if (source == "sim") return {GpsChoice::Kind::Sim, "", 1};
    if (source.rfind("file:", 0) == 0) return fileChoice(source);
    return {GpsChoice::Kind::Device, source, 1};
}

SimulatorStart simulatorStartOf(const Options& options) {
    return options.simulatorStart ? options.simulatorStart() : SimulatorStart{};
}

std::unique_ptr<GpsSource> makeGpsSource(const std::string& source, const Options& options) {
    GpsChoice choice = parseGpsChoice(source);
    switch (choice.kind) {
    case GpsChoice::Kind::Sim: return makeSimSource(simulatorStartOf(options));
    case GpsChoice::Kind::File: return makeFileSource(choice.path, choice.speedFactor);
    case GpsChoice::Kind::Device: return makeDeviceSource(choice.path);
    case GpsChoice::Kind::Script: break;
    }
    throw std::runtime_error("'" + source + "' is not a receiver of the desktop program (a device path, file:PATH[@FACTOR] or sim)");
}

}  // namespace platform
