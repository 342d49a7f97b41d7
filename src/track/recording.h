// Track and mark files on drive A:, and the title of the day's track.
#pragma once

#include <string>

#include "../core/position.h"
#include "../platform/clock.h"

namespace track {

// The date as the track and mark files are named by it: YYMMDD.
std::string dateText(const platform::ClockReading& clock);

// No track record made yet today and no mark waiting to be written.
void forgetRecording();
void recordTrackPoint();
void recordMark();
// Appends a mark of a given place and time to that day's mark file, as recordMark does, without
// drawing it (the man-overboard mark, confirmed wherever the program is). While a command uses
// the records' channel the mark waits, as one the drive refused does; false then, or when the
// drive refused it.
bool appendMark(const core::Position& position, const platform::ClockReading& clock);
// Writes the marks that wait, when the channel is free; true when none waits any more.
bool writeMarksThatWait();
// The command of f10 during navigation: asks for the title and renames the day's track file. The
// closing sequence follows it.
void nameTodaysTrack();

}  // namespace track
