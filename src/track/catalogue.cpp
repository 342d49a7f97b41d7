// The track catalogue, built once at start from the listing of the track files on drive A:, with
// an extra first entry for the track being recorded today.
#include "catalogue.h"

#include "../core/texts.h"
#include "../platform/clock.h"
#include "../platform/failure.h"
#include "../platform/files.h"
#include "../platform/graphics.h"
#include "../platform/program.h"
#include "../platform/text.h"
#include "recording.h"

namespace track {

namespace {

constexpr int listingChannel = 1;
constexpr const char* listingCommand = "DIR A:D* > A:TEMPF";
constexpr const char* listingFile = "A:TEMPF";
// The program ends with this status when it cannot list the track files.
constexpr int missingListingStatus = 1;

TrackCatalogue catalogue;

// Without its listing the catalogue cannot be built; the user is told how to make it by hand and
// the program ends.
[[noreturn]] void missingListingStop() {
    platform::textClear();
    platform::setViewWholeScreen();
    platform::clearView();
    platform::textWrite(1, 1, core::text(core::Text::ListingMissing));
    platform::textWrite(3, 1, core::text(core::Text::ListingMake));
    platform::textWrite(5, 1, core::text(core::Text::ListingRestart));
    platform::fileCloseAll();
    platform::endProgram(missingListingStatus);
}

void readListing() {
    try {
        platform::runCommandLine(listingCommand);
    } catch (const platform::Failure& failure) {
        // A drive that cannot take the listing (full, or not writable) is told apart from a listing
        // that is missing, on standard error beside the stop's screen.
        if (failure.number == platform::failureDiskFull || failure.number == platform::failureDeviceIo)
            platform::reportUnwritableDrive('A', failure);
        throw;
    }
    if (platform::fileIsOpen(listingChannel)) platform::fileClose(listingChannel);
    platform::fileOpen(listingChannel, listingFile, platform::FileMode::Input);
    // The listing is newest first and the catalogue keeps the first entries only: the rest of a long
    // listing (years of daily tracks) is not read.
    int n = 1;
    while (n <= maxListedTracks && !platform::fileEof(listingChannel)) {
        const std::string item = platform::fileReadItem(listingChannel);
        const std::optional<std::string> entry = catalogueEntryOfListingItem(item);
        if (!entry) continue;
        catalogue.trackEntries[n] = *entry;
        catalogue.trackMarks[n] = ' ';
        ++n;
    }
    platform::fileClose(listingChannel);
    catalogue.trackCount = n;
}

}  // namespace

std::optional<std::string> catalogueEntryOfListingItem(std::string_view item) {
    if (item.size() < 37 || item[36] != ':' || item[13] == '<') return std::nullopt;
    return std::string(item.substr(0, 8)) + std::string(item.substr(23, 8));
}

const TrackCatalogue& trackCatalogue() { return catalogue; }

void resetState() {
    catalogue = TrackCatalogue{};
    forgetRecording();
}

void buildTrackCatalogue() {
    catalogue = TrackCatalogue{};
    try {
        readListing();
    } catch (const platform::Failure&) {
        missingListingStop();
    }
    std::string today = "D" + dateText(platform::clockNow()) + "   " + core::text(core::Text::TracksToday);
    today.resize(16, ' ');
    catalogue.trackEntries[0] = today;
    catalogue.trackMarks[0] = ' ';
}

void clearTrackMarks() {
    for (int i = 0; i <= catalogue.trackCount && i < catalogueCapacity; ++i) catalogue.trackMarks[i] = ' ';
}

bool toggleTrackMark(int index) {
    if (index < 0 || index >= catalogueCapacity) return false;
    char& mark = catalogue.trackMarks[index];
    mark = mark == ' ' ? '*' : ' ';
    return mark == '*';
}

}  // namespace track
