// The track catalogue: for now only today's entry, and the selection screen of f6 returns at once.
#include "catalogue.h"

#include "../core/control.h"

namespace track {

namespace {
TrackCatalogue catalogue;
}

const TrackCatalogue& trackCatalogue() { return catalogue; }

void buildTrackCatalogue() { catalogue.trackCount = 1; }

void clearTrackMarks() {
    for (int i = 0; i <= catalogue.trackCount && i < 211; ++i) catalogue.trackMarks[i] = ' ';
}

void selectTrack() { throw core::JumpToResume{}; }

}  // namespace track
