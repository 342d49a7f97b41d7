// The pace of a 4800-baud line in real time.
#include "pacing.h"

#include <algorithm>
#include <thread>

namespace platform {

namespace {

// Bytes are handed over in small bunches, as a serial adapter does (a USB one holds them for its
// latency timer of 16 ms): waking for every byte of a 4800-baud line would cost far more.
constexpr std::chrono::milliseconds deliveryLatency{16};

}  // namespace

SteadyClock::time_point deliveryTime(SteadyClock::time_point start, double dueSeconds, SteadyClock::time_point lastEmpty) {
    return std::max(pointAfter(start, dueSeconds), lastEmpty + deliveryLatency);
}

bool sleepUntilDue(SteadyClock::time_point start, double dueSeconds, SteadyClock::time_point deadline) {
    auto due = pointAfter(start, dueSeconds);
    if (due > deadline) {
        std::this_thread::sleep_until(deadline);
        return false;
    }
    std::this_thread::sleep_until(std::min(deadline, std::max(due, SteadyClock::now() + deliveryLatency)));
    return true;
}

}  // namespace platform
