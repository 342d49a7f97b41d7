// The pace of a 4800-baud line, for the sources that make their bytes themselves (a recorded log,
// the simulator) in real time.
#pragma once

#include "../common/deadline.h"

namespace platform {

// 4800 baud with 8N1 framing is ten bits a byte on the wire.
constexpr double wireBytesPerSecond = 480;

// When a byte due `dueSeconds` after `start` is handed over by a reader who found nothing at
// `lastEmpty`: not before it is due, and a bunch's latency after the reader last looked.
SteadyClock::time_point deliveryTime(SteadyClock::time_point start, double dueSeconds, SteadyClock::time_point lastEmpty);

// Sleeps until `dueSeconds` after `start` (or a little later, to take a bunch of bytes at once) or
// until `deadline`, whichever comes first. Returns true when the due time was reached.
bool sleepUntilDue(SteadyClock::time_point start, double dueSeconds, SteadyClock::time_point deadline);

}  // namespace platform
