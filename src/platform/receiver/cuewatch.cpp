// The watch for a receiver that sends no $GPRMB.
#include "cuewatch.h"

namespace platform {

namespace {
// "$GPRMB" as six bytes of a number, the first the most significant: the watch looks at every
// byte the reader takes, so it compares one number rather than strings.
constexpr std::uint64_t cue = 0x244750524D42;
constexpr std::uint64_t sixBytes = 0xFFFFFFFFFFFF;
}  // namespace

const char* const cuelessReceiverAdvice =
    "the receiver has sent NMEA sentences for 30 seconds, but no $GPRMB, which this reader takes as "
    "the cue for the $GPRMC after it; receivers of today send none unless a route is active. Start "
    "the program with --nmea any to read them.";

bool noteReceiverByte(CueWatch& watch, unsigned char byte, double seconds) {
    watch.recent = (watch.recent << 8 | byte) & sixBytes;
    if (watch.recent == cue) {
        watch.uncuedSince.reset();
        return false;
    }
    if (byte == '$' && !watch.uncuedSince) watch.uncuedSince = seconds;
    if (watch.told || !watch.uncuedSince || seconds - *watch.uncuedSince < cuelessSecondsBeforeAdvice) return false;
    watch.told = true;
    return true;
}

}  // namespace platform
