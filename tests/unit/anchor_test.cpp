// The anchor watch's pure parts: the file's line both ways, and what a fix does to the watch.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../../src/features/anchor/anchorfile.h"
#include "../../src/features/anchor/watch.h"

namespace {

// Checks the anchor watch without a ship or a disk: one test turns a stored watch into its line of
// text and back, the other feeds fixes to a watch held in memory. A text that is not a whole,
// valid watch gives an empty optional, the same result as a watch that was ended. The fixes are
// placed due north of the anchor, so that distance is the one thing that varies.
TEST(AnchorFile, TheLineGoesBothWaysAndAnythingElseIsNoWatch) {
    const anchor::StoredWatch stored{{34.674996667, -135.249996667}, 45, {2026, 12, 20, 9, 0, 2, 0}};
    const std::string text = anchor::watchFileText(stored);
    EXPECT_EQ(text, "ANCHOR,34.674996667,-135.249996667,45,2026-12-20 09:00:02\r\n");
    const std::optional<anchor::StoredWatch> back = anchor::parseWatchFile(text);
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->position.latitudeDegrees, 34.674996667);
    EXPECT_DOUBLE_EQ(back->position.longitudeDegrees, -135.249996667);
    EXPECT_EQ(back->radiusM, 45);
    EXPECT_EQ(back->droppedAt.second, 2);
    EXPECT_EQ(anchor::watchFileText(std::nullopt), "NONE\r\n");

    // Most rows spoil one part of an otherwise well-formed line, so the name printed on a failure
    // points at the check that let it through.
    struct Case {
        const char* name;
        const char* text;
    } refused[] = {
        {"ended", "NONE\r\n"},
        {"empty (a write cut short)", ""},
        {"a latitude beyond 90", "ANCHOR,91,135,40,2026-12-20 09:00:00"},
        {"a longitude beyond 180", "ANCHOR,34,181,40,2026-12-20 09:00:00"},
        {"a radius beyond its bounds", "ANCHOR,34,135,5000,2026-12-20 09:00:00"},
        {"a radius below them", "ANCHOR,34,135,1,2026-12-20 09:00:00"},
        {"not a number", "ANCHOR,34x,135,40,2026-12-20 09:00:00"},
        {"not finite", "ANCHOR,nan,135,40,2026-12-20 09:00:00"},
        {"a date that is no date", "ANCHOR,34,135,40,2026-13-20 09:00:00"},
        {"something after the time", "ANCHOR,34,135,40,2026-12-20 09:00:00x"},
        {"a field missing", "ANCHOR,34,135,2026-12-20 09:00:00"},
        {"a field too many", "ANCHOR,34,135,40,2026-12-20 09:00:00,1"},
        {"another file", "\"PASSAGE\"\r\n487895,124830"},
    };
    for (const Case& c : refused) EXPECT_FALSE(anchor::parseWatchFile(c.text)) << c.name;
}

// A metre north is 1 / 111,000 of a degree of latitude near 35 N.
platform::EarthPoint north(const anchor::Watch& watch, double metres) {
    // Only the latitude moves, which is why a bearing of 0 is expected below. For 60 metres it
    // grows by 60 / 110,940, about 0.00054 degrees.
    return {watch.position.latitudeDegrees + metres / 110'940.0, watch.position.longitudeDegrees};
}

TEST(AnchorWatch, RingsAtTheThirdFixInARowOutsideAndKeepsTheFarthestSwing) {
    struct Case {
        const char* name;
        std::vector<double> metresNorth;
        std::vector<bool> due;  // after each fix
        double maxSwingM;
    } cases[] = {
        {"always inside", {10, 25, 39}, {false, false, false}, 39},
        {"one stray fix never rings", {10, 60, 10, 60, 60, 10}, {false, false, false, false, false, false}, 60},
        {"the third outside in a row rings", {45, 46, 47, 48}, {false, false, true, true}, 48},
        {"back inside ends the count", {45, 46, 20, 47, 48, 49}, {false, false, false, false, false, true}, 49},
    };
    for (const Case& c : cases) {
        // A new watch for each row, so that the count of fixes outside, the swing and the stored
        // fixes start afresh. The radius is left at its default, which must be below 45 metres for
        // the third row to ring at 47.
        anchor::Watch watch;
        watch.watching = true;
        watch.position = {34.675, 135.25};
        for (std::size_t i = 0; i < c.metresNorth.size(); ++i)
            EXPECT_EQ(anchor::takeFix(watch, north(watch, c.metresNorth[i])), c.due[i]) << c.name << ", fix " << i;
        // The swing is the greatest distance, not the last: the second row ends at 10 metres and
        // still expects 60. The tolerance allows for the rounded metres per degree.
        EXPECT_NEAR(watch.maxSwingM, c.maxSwingM, 0.05) << c.name;
        EXPECT_NEAR(*watch.bearingDegrees, 0, 1e-6) << c.name;
        // Fixes inside and outside the circle are both kept.
        EXPECT_EQ(watch.fixes.size(), c.metresNorth.size()) << c.name;
    }
}

}  // namespace
