#include "framing.h"

namespace platform {

// gpsd sends its own JSON lines ("{"class":...}") among the NMEA: only the NMEA goes on. The first
// byte of a line tells which it is, so nothing is held back: a line ended by CR alone, however
// long, costs no memory.
void StreamFraming::take(const char* data, std::size_t size, std::string& out) {
    bounded_.clear();
    bound_.pass(data, size, bounded_);
    if (protocol_ == NetworkProtocol::Nmea) {
        out += bounded_;
        return;
    }
    for (char byte : bounded_) {
        if (lineStart_) jsonLine_ = byte == '{';
        lineStart_ = byte == '\n';
        if (!jsonLine_) out += byte;
    }
}

void StreamFraming::reset() {
    lineStart_ = true;
    jsonLine_ = false;
    bound_.reset();
}

void takeDatagram(LineBound& bound, const char* data, std::size_t size, std::string& out) {
    if (size == 0) return;
    const std::size_t before = out.size();
    bound.pass(data, size, out);
    if (data[size - 1] != '\n' && data[size - 1] != '\r') {
        if (out.size() > before && out.back() != '\n') out += "\r\n";
        bound.reset();
    }
}

}  // namespace platform
