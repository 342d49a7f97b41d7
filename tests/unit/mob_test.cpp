// The man-overboard point's file: its line both ways, and anything else is no point.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../../src/features/mob/mobfile.h"

namespace {

// Writes a point, reads its text back and compares the two, then gives the reader texts that it
// must turn down with an empty result.
TEST(MobFile, TheLineGoesBothWaysAndAnythingElseIsNoPoint) {
    const mob::StoredPoint stored{{34.675012345, -135.250098765}, {2026, 12, 20, 18, 0, 3, 0}, {2026, 12, 20, 9, 0, 2, 0}};
    const std::string text = mob::pointFileText(stored);
    // The mark is written with its date, the fix with its time of day only, and the seventh number
    // of either time does not appear.
    EXPECT_EQ(text, "MOB,34.675012345,-135.250098765,2026-12-20 18:00:03 09:00:02\r\n");
    const std::optional<mob::StoredPoint> back = mob::parsePointFile(text);
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->position.latitudeDegrees, 34.675012345);
    EXPECT_DOUBLE_EQ(back->position.longitudeDegrees, -135.250098765);
    // The hours 18 and 9 differ, so a reader that swapped the two times would be noticed.
    EXPECT_EQ(back->markedAt.hour, 18);
    EXPECT_EQ(back->fixTime.hour, 9);
    EXPECT_EQ(back->fixTime.second, 2);
    EXPECT_EQ(mob::pointFileText(std::nullopt), "NONE\r\n");

    // The value nan needs a check of its own: a comparison such as nan > 90 is false, so a limit
    // on the range alone could let it through. In 34x the number is followed by a leftover letter,
    // which must refuse the whole line.
    struct Case {
        const char* name;
        const char* text;
    } refused[] = {
        {"ended", "NONE\r\n"},
        {"empty (a write cut short)", ""},
        {"cut short in the line", "MOB,34.675,135.2"},
        {"a latitude beyond 90", "MOB,91,135,2026-12-20 09:00:00 00:00:00"},
        {"a longitude beyond 180", "MOB,34,181,2026-12-20 09:00:00 00:00:00"},
        {"not a number", "MOB,34x,135,2026-12-20 09:00:00 00:00:00"},
        {"not finite", "MOB,nan,135,2026-12-20 09:00:00 00:00:00"},
        {"a date that is no date", "MOB,34,135,2026-13-20 09:00:00 00:00:00"},
        {"a fix time that is no time", "MOB,34,135,2026-12-20 09:00:00 25:00:00"},
        {"the fix time missing", "MOB,34,135,2026-12-20 09:00:00"},
        {"something after it", "MOB,34,135,2026-12-20 09:00:00 00:00:00x"},
        {"a field too many", "MOB,34,135,2026-12-20 09:00:00 00:00:00,1"},
        {"another file", "ANCHOR,34,135,40,2026-12-20 09:00:00"},
    };
    for (const Case& c : refused) EXPECT_FALSE(mob::parsePointFile(c.text)) << c.name;
}

TEST(MobFile, SecondsBetweenTwoLocalTimesCrossMidnightAndMonths) {
    EXPECT_EQ(mob::secondsBetween({2026, 12, 20, 9, 0, 0, 0}, {2026, 12, 20, 9, 1, 5, 0}), 65);
    // Ten seconds up to midnight and ten after it make 20, though day, month and year all change.
    EXPECT_EQ(mob::secondsBetween({2026, 12, 31, 23, 59, 50, 0}, {2027, 1, 1, 0, 0, 10, 0}), 20);
    // The result is the second time minus the first, so it is negative when the second is earlier.
    EXPECT_EQ(mob::secondsBetween({2026, 12, 20, 9, 0, 10, 0}, {2026, 12, 20, 9, 0, 0, 0}), -10);
}

}  // namespace
