// Network names as the command line gives them and as the sockets take them, for every part of
// the platform that reaches the network: the receivers (gpsd, TCP, UDP), the steering output's
// TCP server and UDP sender, and the web view's address.
#pragma once

#include <sys/socket.h>

#include <string>

namespace platform {

// The parts of a network address as the command line gives them: "HOST", "HOST:PORT", "[IPV6]"
// or "[IPV6]:PORT" into its host and port (`port` kept when none is given), and a port from 1 to
// 65535. Both throw std::runtime_error with a message for the user that names `source`.
void splitHostPort(const std::string& text, const std::string& source, std::string& host, int& port);
int portNumber(const std::string& text, const std::string& source);

// The first address of HOST (a name, an IPv4 or an IPv6 address; "" for the local one) and PORT
// for a socket of `socketType`, with getaddrinfo's `flags`, looked up at once. Throws
// std::runtime_error with a message for the user when it cannot be found.
sockaddr_storage resolved(const std::string& host, int port, int socketType, int flags, socklen_t& length);

}  // namespace platform
