// The track catalogue: for now only today's entry (the listing of the drive's track files comes with
// the selection screen of f6, which for now returns at once).
#include "catalogue.h"

#include "../core/control.h"
#include "../platform/clock.h"
#include "../platform/text.h"
#include "recording.h"

namespace track {

namespace {
TrackCatalogue catalogue;
}

const TrackCatalogue& trackCatalogue() { return catalogue; }

void buildTrackCatalogue() {
    std::string today = "D" + dateText(platform::clockNow()) + "   " + platform::sjis("本日");
    today.resize(16, ' ');
    catalogue.trackEntries[0] = today;
    catalogue.trackMarks[0] = ' ';
    catalogue.trackCount = 1;
}

void clearTrackMarks() {
    for (int i = 0; i <= catalogue.trackCount && i < 211; ++i) catalogue.trackMarks[i] = ' ';
}

void selectTrack() { throw core::JumpToResume{}; }

}  // namespace track
