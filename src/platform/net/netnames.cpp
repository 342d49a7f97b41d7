// Network names: the command line's host and port, and their look-up for a socket.
#include "netnames.h"

#include <netdb.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace platform {

// Trailing characters stop the parse short and are refused, so "80x" throws. strtol skips leading
// blanks and takes a sign, so "+80" passes as 80; a number too big for long comes back clamped and
// fails the range test.
int portNumber(const std::string& text, const std::string& source) {
    char* end = nullptr;
    const long port = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || port < 1 || port > 65535)
        throw std::runtime_error("the port in '" + source + "' must be a number from 1 to 65535");
    return static_cast<int>(port);
}

// `host` is always overwritten, even with "" for ":80", while `port` keeps the caller's value
// unless a colon follows the host. A colon with nothing after it throws through portNumber.
void splitHostPort(const std::string& text, const std::string& source, std::string& host, int& port) {
    std::string rest;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) throw std::runtime_error("'" + source + "' opens a [ for an address it never closes");
        // For "[::1]:80" the bracket closes at 4, so the host is the 3 characters "::1" and the
        // rest is ":80".
        host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') throw std::runtime_error("'" + source + "' has text after its ]");
    } else {
        // The first colon splits, so an IPv6 address must stand in brackets: a bare "::1" would
        // leave ":1" as its port and throw.
        const std::size_t colon = text.find(':');
        host = text.substr(0, colon);
        rest = colon == std::string::npos ? "" : text.substr(colon);
    }
    // "tcp://host:port" is a web address's form, not a host name.
    if (host.find('/') != std::string::npos)
        throw std::runtime_error("'" + source + "' names no host: write the host and port without //, as tcp:HOST:PORT");
    if (!rest.empty()) port = portNumber(rest.substr(1), source);
}

sockaddr_storage resolved(const std::string& host, int port, int socketType, int flags, socklen_t& length) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socketType;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int error = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found);
    if (error != 0) throw std::runtime_error("cannot find " + (host.empty() ? "the local address" : host) + ": " + gai_strerror(error));
    sockaddr_storage address{};
    // Copied out before the list is freed, since the address belongs to it; sockaddr_storage has
    // room for either family.
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    length = found->ai_addrlen;
    ::freeaddrinfo(found);
    return address;
}

}  // namespace platform
