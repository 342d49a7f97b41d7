// The clock and the bell, as the installed backend keeps them.
#include "../clock.h"
#include "../keyboard.h"
#include "backend.h"

namespace platform {

ClockReading clockNow() {
    stepBoundary();
    return backend().clockNow();
}

double secondsSinceMidnight() {
    ClockReading now = clockNow();
    return now.hour * 3600.0 + now.minute * 60.0 + now.second + now.hundredths / 100.0;
}

double steadySeconds() { return backend().elapsedSeconds(); }

namespace {
long bells = 0;
}

void bell() {
    stepBoundary();
    ++bells;
    backend().bell();
}

long bellsSounded() { return bells; }

}  // namespace platform
