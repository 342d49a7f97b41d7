// A watch over the bytes that the old receivers' reader takes, for a receiver that sends no cue.
//
// That reader gives a fix only for a $GPRMC after a $GPRMB, and most receivers of today send no
// $GPRMB unless a route is active: the screen then says "位置計測中" for ever. When sentences keep
// arriving for 30 seconds and none is a $GPRMB, the user is told once (outside the screen, which
// stays as it is) that the receiver sends no cue and that --nmea any reads it.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

constexpr double cuelessSecondsBeforeAdvice = 30;

struct CueWatch {
    std::uint64_t recent = 0;           // the last six bytes, one a byte, so that a cue is found across reads
    std::optional<double> uncuedSince;  // when the first sentence after the last cue began
    bool told = false;
};

// Notes a byte taken at `seconds` (a steady clock); true once, when the advice is due.
bool noteReceiverByte(CueWatch& watch, unsigned char byte, double seconds);

// What the user is told.
extern const char* const cuelessReceiverAdvice;

}  // namespace platform
