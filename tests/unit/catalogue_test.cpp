// The track catalogue's entry for today's track: "D", the date as YYMMDD, three blanks and "本日",
// blank-padded to 16 bytes, not shown.
#include <gtest/gtest.h>

#include "core_fake_backend.h"
#include "platform/text.h"
#include "track/catalogue.h"

namespace {

TEST(TrackCatalogue, TodaysEntryNamesTheDayOfTheClock) {
    testing_support::FakeBackend backend;
    backend.clock = {2027, 1, 5, 23, 59, 0, 0};
    track::buildTrackCatalogue();
    const track::TrackCatalogue& catalogue = track::trackCatalogue();
    EXPECT_EQ(catalogue.trackEntries[0], platform::sjis("D270105   本日  "));
    EXPECT_EQ(catalogue.trackEntries[0].size(), 16u);
    EXPECT_EQ(catalogue.trackMarks[0], ' ');
    EXPECT_EQ(catalogue.trackCount, 1);
}

}  // namespace
