// Over-long lines cut out of a live receiver's byte stream (a tty, gpsd, TCP, UDP).
//
// No receiver sends a line anywhere near longestReceiverLine bytes. A longer one is garbage or a
// flood: its bytes past the bound are dropped where they are received, up to and including its
// line end, and a line end goes on in their place, so the readers end the line there and the next
// sentence comes whole. While such a line goes on, its source rests now and then, so a sender that
// never ends a line cannot keep a core busy.
#pragma once

#include <cstddef>
#include <string>

#include "../common/deadline.h"

namespace platform {

constexpr std::size_t longestReceiverLine = 1024;

class LineBound {
public:
    // Appends to `out` what of the bytes received goes on to the reader.
    void pass(const char* data, std::size_t size, std::string& out);
    // Whether the source should not be read before restUntil(): it has dropped a great deal of one
    // line since it last rested.
    bool resting() const { return SteadyClock::now() < restUntil_; }
    SteadyClock::time_point restUntil() const { return restUntil_; }
    // A new connection or an opened port starts on a new line.
    void reset();

private:
    std::size_t length_ = 0;       // bytes of the current line passed on
    bool dropping_ = false;        // past the bound, until the line end
    bool dropLineFeed_ = false;    // the dropped line ended with CR: its LF goes too
    std::size_t dropped_ = 0;      // dropped since the source last rested
    SteadyClock::time_point restUntil_{};
};

}  // namespace platform
