// The receiver a --gps argument names, read by the same rules for both backends.
#include "sourcechoice.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "../backends.h"

#include "../net/netnames.h"
#include "netsource.h"

namespace platform {

namespace {

constexpr const char* acceptedForms =
    "a device path (/dev/ttyUSB0), file:PATH[@FACTOR], sim, gpsd[:HOST[:PORT]], tcp:HOST:PORT or udp:[ADDRESS:]PORT";

// "file:PATH" or "file:PATH@FACTOR". A factor is given after the last '@'; a file whose name has
// an '@' followed by anything but a number is named whole, but only when it exists, so that a
// factor mistyped ("@abc") is said to be one.
GpsChoice fileChoice(const std::string& source) {
    // The 5 is the length of "file:"; the factor stays 1 unless the text after the last '@' proves
    // to be a number.
    GpsChoice choice{GpsChoice::Kind::File, source.substr(5), 1};
    // With "file:log.nmea@10" the path starts as "log.nmea@10", the '@' is found at 8, the text
    // after it is "10", and the path is cut back to its first 8 characters, "log.nmea".
    if (std::size_t at = choice.path.rfind('@'); at != std::string::npos) {
        std::string text = choice.path.substr(at + 1);
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        std::error_code error;
        // The whole text must be used up: "10x" stops at the x and is no number. An empty text
        // also ends at once, hence the separate test for it.
        bool numeric = !text.empty() && *end == '\0';
        if (!numeric && !std::filesystem::exists(choice.path, error))
            throw std::runtime_error("the speed factor '" + text + "' in '" + source +
                                     "' is not a number (file:PATH@FACTOR, as file:log.nmea@10)");
        // A number counts as a factor even when a file bears the full name: a log called "run@2"
        // has to be given as "run@2@1".
        if (numeric) {
            // Written as a negation so that "nan", which strtod accepts, is refused too; the
            // second test refuses "inf" and numbers too large for a double.
            if (!(value > 0) || !std::isfinite(value))
                throw std::runtime_error("the speed factor in '" + source + "' must be a number above 0");
            choice.speedFactor = value;
            choice.path.resize(at);
        }
    }
    // Tested after the factor is cut off, so that "file:@10" is refused as well as "file:".
    if (choice.path.empty()) throw std::runtime_error("'" + source + "' names no file (file:PATH or file:PATH@FACTOR)");
    return choice;
}

GpsChoice networkChoice(const std::string& source) {
    GpsChoice choice;
    if (source == "gpsd" || source.rfind("gpsd:", 0) == 0) {
        choice.kind = GpsChoice::Kind::Gpsd;
        // Set before the split, which is handed the port to fill in from the text.
        choice.port = gpsdDefaultPort;
        // "gpsd" has four characters, so substr(5) on it would throw; both it and "gpsd:" pass an
        // empty text on.
        splitHostPort(source.size() > 5 ? source.substr(5) : "", source, choice.path, choice.port);
        if (choice.path.empty()) choice.path = "localhost";
    } else if (source.rfind("tcp:", 0) == 0) {
        choice.kind = GpsChoice::Kind::Tcp;
        splitHostPort(source.substr(4), source, choice.path, choice.port);
        if (choice.path.empty() || choice.port == 0)
            throw std::runtime_error("'" + source + "' needs a host and a port (tcp:HOST:PORT, the usual port is 10110)");
    } else {
        // Reached by elimination: parseGpsChoice lets only the gpsd, tcp: and udp: forms through
        // to here.
        choice.kind = GpsChoice::Kind::Udp;
        // Digits alone, as in "udp:10110", are a port and leave the address empty; an empty rest
        // also passes that test and goes to portNumber.
        const std::string rest = source.substr(4);
        // "udp:PORT" listens on every address; "udp:ADDRESS:PORT" on one.
        if (rest.find_first_not_of("0123456789") == std::string::npos) choice.port = portNumber(rest, source);
        else splitHostPort(rest, source, choice.path, choice.port);
        if (choice.port == 0) throw std::runtime_error("'" + source + "' needs a port (udp:PORT or udp:ADDRESS:PORT)");
    }
    return choice;
}

}  // namespace

std::unique_ptr<GpsSource> makeNetworkSource(const GpsChoice& choice) {
    switch (choice.kind) {
    case GpsChoice::Kind::Gpsd: return makeTcpSource(choice.path, choice.port, NetworkProtocol::Gpsd);
    case GpsChoice::Kind::Tcp: return makeTcpSource(choice.path, choice.port, NetworkProtocol::Nmea);
    case GpsChoice::Kind::Udp: return makeUdpSource(choice.path, choice.port);
    default: return nullptr;
    }
}

// The prefixes are tested before the slash, since "file:/tmp/log.nmea" has one too; whatever
// matches no form but contains a '/' is taken for a device path, without looking whether it
// exists.
GpsChoice parseGpsChoice(const std::string& source) {
    if (source.empty() || source == "script") return {GpsChoice::Kind::Script, "", 1};
    if (source == "sim") return {GpsChoice::Kind::Sim, "", 1};
    if (source.rfind("file:", 0) == 0) return fileChoice(source);
    if (source == "gpsd" || source.rfind("gpsd:", 0) == 0 || source.rfind("tcp:", 0) == 0 || source.rfind("udp:", 0) == 0)
        return networkChoice(source);
    if (source.find('/') == std::string::npos)
        throw std::runtime_error("'" + source + "' is no receiver: give " + acceptedForms);
    return {GpsChoice::Kind::Device, source, 1};
}

// The choice is dropped: only the exception for a malformed argument matters, and no receiver is
// opened.
void checkGpsSource(const std::string& source) { parseGpsChoice(source); }

std::string madeUpSourceNotice(const std::string& source) {
    GpsChoice choice = parseGpsChoice(source);
    if (choice.kind == GpsChoice::Kind::Sim) return "simulated receiver";
    // The path no longer holds the factor: "file:log.nmea@10" gives "replaying log.nmea".
    if (choice.kind == GpsChoice::Kind::File) return "replaying " + choice.path;
    return "";
}

void checkSerialSpeed(const std::string& source, int baud) {
    GpsChoice choice = parseGpsChoice(source);
    if (choice.kind != GpsChoice::Kind::Device) return;
    std::string reason;
    bool speedRefused = false;
    // Tries the speed by really opening the device; the source is destroyed again with the
    // condition. Failures other than a refused speed, such as a device that is not there, pass
    // without an exception.
    if (!openDeviceSource(choice.path, baud, reason, speedRefused) && speedRefused)
        throw std::runtime_error(choice.path + ": " + reason);
}

SimulatorStart simulatorStartOf(const Options& options) {
    return options.simulatorStart ? options.simulatorStart() : SimulatorStart{};
}

std::unique_ptr<GpsSource> makeGpsSource(const std::string& source, const Options& options) {
    GpsChoice choice = parseGpsChoice(source);
    switch (choice.kind) {
    case GpsChoice::Kind::Sim: return makeSimSource(simulatorStartOf(options));
    case GpsChoice::Kind::File: return makeFileSource(choice.path, choice.speedFactor);
    case GpsChoice::Kind::Device: return makeDeviceSource(choice.path, options.baud);
    case GpsChoice::Kind::Gpsd:
    case GpsChoice::Kind::Tcp:
    case GpsChoice::Kind::Udp: return makeNetworkSource(choice);
    // Leaves the switch for the throw below; every other kind has returned by then.
    case GpsChoice::Kind::Script: break;
    }
    throw std::runtime_error("'" + source + "' is not a receiver of the desktop program (a device path, file:PATH[@FACTOR], sim, gpsd[:HOST[:PORT]], tcp:HOST:PORT or udp:PORT)");
}

}  // namespace platform
