// The catalogue of recorded tracks, and the selection screen of f6.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace track {

constexpr int catalogueCapacity = 211;
// Entries 1 to 99 come from the listing; entry 0 is today's track.
constexpr int maxListedTracks = 99;

struct TrackCatalogue {
    std::string trackEntries[catalogueCapacity];  // 16 Shift-JIS bytes an entry, index 0 today's track
    char trackMarks[catalogueCapacity] = {};      // ' ' not shown, '*' shown, 0 never filled
    int trackCount = 1;
};

const TrackCatalogue& trackCatalogue();
// The track's state (the catalogue, the time of the last record) as it is at program start, for the
// tests that drive the subsystem alone.
void resetState();
// Lists the track files of drive A: through "DIR A:D* > A:TEMPF" and fills the catalogue. A
// listing that cannot be made or read ends the program with a message telling how to make it.
void buildTrackCatalogue();
void clearTrackMarks();
// Turns a mark from " " to "*" and anything else (also the mark of an entry never filled) to " ";
// returns whether the track is now shown.
bool toggleTrackMark(int index);
// The command of f6. It returns once the track chosen has been drawn or erased; the panel's figures
// are then for the caller to refresh.
void selectTrack();
// The tracks marked as shown, with their marks, drawn again on a chart drawn anew.
void drawShownTracks();

// The catalogue entry of one item of the listing: its name (columns 1 to 8) and its date
// (columns 24 to 31), when the item describes a file; nothing for a directory, a heading or a
// total.
std::optional<std::string> catalogueEntryOfListingItem(std::string_view item);

}  // namespace track
