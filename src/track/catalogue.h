// The catalogue of recorded tracks, and the selection screen of f6.
#pragma once

#include <string>

namespace track {

struct TrackCatalogue {
    std::string trackEntries[211];  // 16 Shift-JIS bytes an entry, index 0 today's track
    char trackMarks[211] = {};      // ' ' not shown, '*' shown
    int trackCount = 1;
};

const TrackCatalogue& trackCatalogue();
void buildTrackCatalogue();
void clearTrackMarks();
[[noreturn]] void selectTrack();

}  // namespace track
