// The watch for a receiver that sends no $GPRMB.
#include "cuewatch.h"

namespace platform {

namespace {
const std::string cue = "$GPRMB";
}  // namespace

const char* const cuelessReceiverAdvice =
    "the receiver has sent NMEA sentences for 30 seconds, but no $GPRMB, which this reader takes as "
    "the cue for the $GPRMC after it; receivers of today send none unless a route is active. Start "
    "the program with --nmea any to read them.";

bool noteReceiverByte(CueWatch& watch, unsigned char byte, double seconds) {
    watch.recent += static_cast<char>(byte);
    if (watch.recent.size() > cue.size()) watch.recent.erase(0, watch.recent.size() - cue.size());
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
