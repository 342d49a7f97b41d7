// The places of --nmea-out, read from the command line's text.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct OutputChoice {
    enum class Kind { Tcp, Udp, Serial };
    Kind kind = Kind::Tcp;
    std::string host;  // Tcp: the address to listen on; Udp: where the datagrams go
    int port = 0;
    std::string path;  // Serial: the device
    int baud = 4800;
};

constexpr const char* defaultListenAddress = "127.0.0.1";

// Throws std::runtime_error with a message for the user that names the accepted forms.
std::vector<OutputChoice> parseOutputList(const std::string& destinations);

}  // namespace platform
