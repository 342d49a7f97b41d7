// Points and spans of the steady clock, for the waits of the backends and the receiver sources.
#pragma once

#include <chrono>

namespace platform {

using SteadyClock = std::chrono::steady_clock;

inline double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

inline SteadyClock::time_point pointAfter(SteadyClock::time_point from, double seconds) {
    return from + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

// The end of a wait of `timeoutSeconds` from now; a time-out of 0 or less is no wait at all.
inline SteadyClock::time_point deadlineAfter(double timeoutSeconds) {
    return pointAfter(SteadyClock::now(), timeoutSeconds > 0 ? timeoutSeconds : 0);
}

}  // namespace platform
