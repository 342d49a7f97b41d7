// Track and mark files on drive A:, and the title of the day's track.
#pragma once

#include <string>

#include "../platform/clock.h"

namespace track {

// The date as the track and mark files are named by it: YYMMDD.
std::string dateText(const platform::ClockReading& clock);

// No track record made yet today and no mark waiting to be written.
void forgetRecording();
void recordTrackPoint();
void recordMark();
// The command of f10 during navigation: asks for the title and renames the day's track file. The
// closing sequence follows it.
void nameTodaysTrack();

}  // namespace track
