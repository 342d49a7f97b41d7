// How the bytes a network receiver delivers become the reader's: lines far longer than any
// receiver's cut out (linebound.h); from gpsd, its own JSON lines left out; from UDP, the last line
// of each datagram ended with it. Apart from the sockets, so that every byte of it can be tried.
#pragma once

#include <cstddef>
#include <string>

#include "linebound.h"
#include "netsource.h"

namespace platform {

// A TCP connection's bytes, in the pieces they arrive in.
class StreamFraming {
public:
    explicit StreamFraming(NetworkProtocol protocol) : protocol_(protocol) {}
    // Appends to `out` what of the bytes received goes on to the reader.
    void take(const char* data, std::size_t size, std::string& out);
    // A new connection starts on a new line.
    void reset();
    const LineBound& bound() const { return bound_; }

private:
    NetworkProtocol protocol_;
    LineBound bound_;
    std::string bounded_;
    bool lineStart_ = true;  // gpsd: the next byte starts a line
    bool jsonLine_ = false;  // gpsd: the line is one of gpsd's own
};

// Appends to `out` what of one datagram goes on to the reader: a sender that leaves out the line
// end of its last sentence still ends it with the datagram.
void takeDatagram(LineBound& bound, const char* data, std::size_t size, std::string& out);

}  // namespace platform
