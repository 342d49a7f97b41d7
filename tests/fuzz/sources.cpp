// The framing of the network receivers (gpsd, NMEA over TCP, UDP): whatever bytes arrive, in
// whatever pieces, every line handed to the reader keeps the receivers' line bound, gpsd's JSON
// lines never reach it, and each datagram's last line ends with it; never a crash. The first
// byte chooses the source; then each piece is a length byte and the bytes that follow.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/receiver/framing.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// No line of the reader's bytes (ended by CR or LF) is longer than the bound.
void checkLines(const std::string& out) {
    std::size_t length = 0;
    for (char byte : out) {
        length = byte == '\r' || byte == '\n' ? 0 : length + 1;
        check(length <= platform::longestReceiverLine);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int kind = data[0] % 3;
    platform::StreamFraming framing(kind == 1 ? platform::NetworkProtocol::Gpsd : platform::NetworkProtocol::Nmea);
    platform::LineBound datagramBound;
    std::string out;
    for (std::size_t at = 1; at < size;) {
        // A piece of up to 255 bytes, or a long one of up to 16 KiB.
        std::size_t length = data[at++];
        if (length == 255 && at < size) length = 255 + std::size_t(data[at++]) * 64;
        length = std::min(length, size - at);
        const char* piece = reinterpret_cast<const char*>(data + at);
        at += length;
        if (kind == 2) {
            const std::size_t before = out.size();
            platform::takeDatagram(datagramBound, piece, length, out);
            // A datagram's output ends its last line, unless all of it was cut out.
            if (out.size() > before) check(out.back() == '\n' || out.back() == '\r');
            check(out.size() - before <= length + 2 * (length / platform::longestReceiverLine + 1));
        } else {
            const std::size_t before = out.size();
            framing.take(piece, length, out);
            check(out.size() - before <= length + 2 * (length / platform::longestReceiverLine + 1));
        }
    }
    checkLines(out);
    if (kind == 1) {
        // No line that starts with "{" reaches the reader.
        bool lineStart = true;
        for (char byte : out) {
            check(!(lineStart && byte == '{'));
            lineStart = byte == '\n';
        }
    }
    return 0;
}
