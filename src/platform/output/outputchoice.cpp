// "tcp:[ADDRESS:]PORT", "udp:ADDRESS:PORT", a device with an optional "@BAUD", or a
// comma-separated list of them.
#include "outputchoice.h"

#include <stdexcept>

#include "../common/rawline.h"
#include "../net/netnames.h"

namespace platform {

namespace {

constexpr const char* acceptedForms = "tcp:[ADDRESS:]PORT, udp:ADDRESS:PORT or a serial device (/dev/ttyUSB1, /dev/ttyUSB1@38400)";

// False for empty text, so a bare "tcp:" goes on to splitHostPort and is refused for want of a
// host.
bool allDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

OutputChoice tcpChoice(const std::string& place) {
    OutputChoice choice;
    choice.kind = OutputChoice::Kind::Tcp;
    choice.host = defaultListenAddress;
    const std::string rest = place.substr(4);
    // Digits alone are a port on the default address: "tcp:10110" listens on 127.0.0.1.
    // splitHostPort would take them for a host.
    if (allDigits(rest)) {
        choice.port = portNumber(rest, place);
        return choice;
    }
    splitHostPort(rest, place, choice.host, choice.port);
    // Port 0 can only mean that none was given, as portNumber refuses 0. The default host is
    // already overwritten here, so "tcp::10110" is refused too.
    if (choice.host.empty() || choice.port == 0)
        throw std::runtime_error("'" + place + "' needs a port (tcp:PORT or tcp:ADDRESS:PORT; the usual port is 10110)");
    return choice;
}

// There is no default address here: "udp:10110" reads as a host without a port and throws.
OutputChoice udpChoice(const std::string& place) {
    OutputChoice choice;
    choice.kind = OutputChoice::Kind::Udp;
    splitHostPort(place.substr(4), place, choice.host, choice.port);
    if (choice.host.empty() || choice.port == 0)
        throw std::runtime_error("'" + place + "' needs an address and a port (udp:ADDRESS:PORT, as udp:192.168.1.255:10110)");
    return choice;
}

OutputChoice serialChoice(const std::string& place) {
    OutputChoice choice;
    choice.kind = OutputChoice::Kind::Serial;
    choice.path = place;
    // The last @ separates the speed, so whatever follows it must be a speed even when the @ is
    // part of a device name. Without one, the baud stays 4800.
    if (const std::size_t at = place.rfind('@'); at != std::string::npos) {
        const std::string speed = place.substr(at + 1);
        // The tests run in this order so that stoi sees at most seven digits, which neither throw
        // nor overflow an int.
        if (!allDigits(speed) || speed.size() > 7 || !isLineSpeed(std::stoi(speed)))
            throw std::runtime_error("the speed in '" + place +
                                     "' is not one a serial line runs at (4800, 9600, 19200, 38400, 57600, 115200...)");
        choice.baud = std::stoi(speed);
        // In "/dev/ttyUSB1@38400" the @ stands at 12, so the first 12 characters remain as the
        // path.
        choice.path.resize(at);
    }
    if (choice.path.empty()) throw std::runtime_error("'" + place + "' names no device");
    return choice;
}

}  // namespace

// Places keep their order in the list, and one bad place throws away the whole list. A trailing
// comma counts as an empty place.
std::vector<OutputChoice> parseOutputList(const std::string& destinations) {
    std::vector<OutputChoice> choices;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = destinations.find(',', start);
        const std::string place = destinations.substr(start, comma == std::string::npos ? comma : comma - start);
        if (place.empty()) throw std::runtime_error("'" + destinations + "' has an empty place: give " + acceptedForms);
        if (place.rfind("tcp:", 0) == 0) choices.push_back(tcpChoice(place));
        else if (place.rfind("udp:", 0) == 0) choices.push_back(udpChoice(place));
        else if (place.find('/') != std::string::npos) choices.push_back(serialChoice(place));
        else throw std::runtime_error("'" + place + "' is no place to send to: give " + acceptedForms);
        if (comma == std::string::npos) return choices;
        start = comma + 1;
    }
}

}  // namespace platform
