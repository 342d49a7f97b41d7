// The record of what changed on the screen: each reader sees what changed after its own last
// picture, cut to the bands and columns that changed; the text plane and the graphics mark only
// what a person could see change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/screen/screenchanges.h"
#include "platform/text.h"

namespace {

using platform::ScreenGeneration;

// The changed columns of every row after `seen`, as "row:first-last" words.
std::string changesSince(ScreenGeneration seen) {
    const platform::ScreenChanges changes = platform::screenChangesSince(seen);
    std::string text;
    for (int row = 1; row <= platform::textRows; ++row) {
        // Rows count from 1 but the array from 0, hence the shift by one.
        const platform::ColumnSpan& span = changes.columns[row - 1];
        if (span.empty()) continue;
        if (!text.empty()) text += ' ';
        text += std::to_string(row) + ":" + std::to_string(span.first) + "-" + std::to_string(span.last);
    }
    return text;
}

// Writes a full screen in the same form as changesSince, so the two strings can be compared
// directly.
std::string allRows() {
    std::string text;
    for (int row = 1; row <= platform::textRows; ++row) text += (row > 1 ? " " : "") + std::to_string(row) + ":1-80";
    return text;
}

TEST(ScreenChanges, AReaderSeesWhatChangedAfterItsGenerationAndNothingElse) {
    struct Case {
        const char* name;
        // The change is kept as a function so that it runs only after the loop has noted the
        // generation before it.
        std::function<void()> mark;
        // A text cell is 8 dots wide and 16 high. Dots 8 to 23 across and 20 to 40 down therefore
        // give columns 8/8+1 = 2 to 23/8+1 = 3 in rows 20/16+1 = 2 to 40/16+1 = 3. Dot rows 31 and
        // 16 both fall in row 2, and the ends may come in either order.
        std::string expected;
    } cases[] = {
        {"columns of a row", [] { platform::markColumnsChanged(3, 10, 12); }, "3:10-12"},
        {"two marks of one row make one span", [] { platform::markColumnsChanged(3, 10, 12); platform::markColumnsChanged(3, 40, 41); }, "3:10-41"},
        {"columns beyond the row's ends are left out", [] { platform::markColumnsChanged(25, -5, 2); platform::markColumnsChanged(1, 79, 90); }, "1:79-80 25:1-2"},
        {"a row off the plane marks nothing", [] { platform::markColumnsChanged(0, 1, 80); platform::markColumnsChanged(26, 1, 80); }, ""},
        {"dot rows mark the whole bands they cross", [] { platform::markDotRowsChanged(31, 16); }, "2:1-80"},
        {"dot rows either way round, cut at the screen's edges", [] { platform::markDotRowsChanged(390, 500); platform::markDotRowsChanged(-20, 3); }, "1:1-80 25:1-80"},
        {"dot rows all off the screen mark nothing", [] { platform::markDotRowsChanged(-9, -1); platform::markDotRowsChanged(400, 410); }, ""},
        {"dots mark the cells under them in every band they cross", [] { platform::markDotsChanged(23, 20, 8, 40); }, "2:2-3 3:2-3"},
        {"dots either way round, cut at the screen's edges", [] { platform::markDotsChanged(700, 399, 632, 399); platform::markDotsChanged(-50, 0, 0, 0); }, "1:1-1 25:80-80"},
        {"dots all beside the screen mark nothing", [] { platform::markDotsChanged(-9, 10, -1, 20); platform::markDotsChanged(640, 10, 700, 20); }, ""},
        {"the whole screen", [] { platform::markWholeScreenChanged(); }, allRows()},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, so marks left by earlier cases stay out of the answer.
        const ScreenGeneration seen = platform::screenGeneration();
        c.mark();
        EXPECT_EQ(changesSince(seen), c.expected) << c.name;
        EXPECT_EQ(changesSince(platform::screenGeneration()), "") << c.name << ": nothing after the latest";
        // The generation must stand still when a mark falls wholly off the screen; otherwise a
        // reader comparing generations would see a change where there is none.
        EXPECT_EQ(platform::screenGeneration() == seen, c.expected.empty()) << c.name << ": the generation";
    }
}

TEST(ScreenChanges, ReadersAtTheirOwnPaceShareTheRecord) {
    const ScreenGeneration window = platform::screenGeneration();
    platform::markColumnsChanged(2, 5, 6);
    // The generation that comes with the changes is what a reader keeps for its next question.
    // Here it lies after the first mark and before the next two.
    const ScreenGeneration viewer = platform::screenChangesSince(window).generation;
    // For the first reader row 2 becomes one span from 5 to 70, for the second only column 70. A
    // single merged span per row would give the second reader columns 5 to 69 as well, so the
    // record has to tell the marks apart by generation.
    platform::markColumnsChanged(2, 70, 70);
    platform::markColumnsChanged(9, 1, 1);
    EXPECT_EQ(changesSince(window), "2:5-70 9:1-1") << "the reader that looked last before both changes";
    EXPECT_EQ(changesSince(viewer), "2:70-70 9:1-1") << "the reader that looked between them";
    EXPECT_EQ(platform::screenChangesSince(viewer).generation, platform::screenGeneration());
    // Asking changes nothing: the first reader still sees both.
    EXPECT_EQ(changesSince(window), "2:5-70 9:1-1");
    // Generation 0 must bring the full screen even though this test itself marks only rows 2 and
    // 9.
    EXPECT_EQ(changesSince(0).size(), allRows().size()) << "a reader that has seen nothing sees everything";
}

// What the screen's own operations mark: only what a person could see change.
TEST(ScreenChanges, TheTextAndTheGraphicsMarkWhatTheyChangeOnTheShownPage) {
    // The cases start from blank graphics, a hidden key row and one known text, ABC in columns 10
    // to 12 of row 5.
    platform::graphicsReset();
    platform::textClear();
    platform::showKeyRow(platform::KeyRow::Hidden);
    platform::textWrite(5, 10, "ABC");
    // The cases run in order on one picture, and many depend on what the one before left behind,
    // such as the same text or line again. Moving, adding or removing one can change what later
    // cases expect.
    struct Case {
        const char* name;
        std::function<void()> change;
        // CDE written at column 12 puts C over the C already there, so only 13 and 14 change. A
        // line at dot row 40 lies in text row 40/16+1 = 3. In the copy, the dots at 3 and 100
        // across fall in columns 1 and 13, which gives 19:1-13, while rows 3 and 13 change because
        // each page had its own line there.
        std::string expected;
    } cases[] = {
        {"a text", [] { platform::textWrite(5, 12, "CDE"); }, "5:13-14"},
        {"the same text again", [] { platform::textWrite(5, 12, "CDE"); }, ""},
        {"a double-byte character", [] { platform::textWrite(7, 79, platform::sjis("位")); }, "7:79-80"},
        {"a caption while the key row is hidden", [] { platform::setKeyCaption(2, "F2"); }, ""},
        {"the key row shown", [] { platform::showKeyRow(platform::KeyRow::Shown); }, "25:1-80"},
        {"a caption while it shows", [] { platform::setKeyCaption(2, "G2"); }, "25:1-80"},
        {"a line", [] { platform::line(0, 40, 639, 40, platform::colourWhite); }, "3:1-80"},
        {"the same line again", [] { platform::line(0, 40, 639, 40, platform::colourWhite); }, ""},
        {"a box drawn again in its colour", [] { platform::box(0, 40, 639, 47, platform::colourWhite); platform::box(0, 40, 639, 47, platform::colourWhite); }, "3:1-80"},
        {"drawing on the hidden page", [] { platform::setDrawPage(1); platform::line(0, 200, 639, 200, 2); }, ""},
        {"the hidden page shown: the bands where the pages differ", [] { platform::setShowPage(1); }, "3:1-80 13:1-80"},
        {"a copy onto the shown page: the columns where the pages differ", [] { platform::setDrawPage(0); platform::pset(3, 300, 4); platform::pset(100, 303, 4); platform::copyPage(0, 1); }, "3:1-80 13:1-80 19:1-13"},
        {"back to the first page, the same since the copy", [] { platform::setShowPage(0); }, ""},
        {"a fill in the colour its dots have", [] { platform::fillBox(0, 200, 639, 210, platform::colourBlack); }, ""},
        {"a fill that changes one dot row", [] { platform::fillBox(0, 100, 10, 100, 3); }, "7:1-2"},
        {"a short line and a circle: the cells they cross", [] { platform::line(100, 120, 120, 140, 5); platform::circle(400, 330, 10, 5); }, "8:13-16 9:13-16 21:49-52 22:49-52"},
        {"a copy where the pages came to be the same again",
         [] {
             // The first page is on show, so this copy changes only the hidden page and makes the
             // two alike.
             platform::copyPage(0, 1);
             platform::setDrawPage(1);
             // The dot is set and then blacked out again on the hidden page, so it was drawn on
             // but ends up equal to the shown one. The copy back must mark by comparing dots, not
             // by remembering that something was drawn.
             platform::pset(5, 5, platform::colourWhite);
             platform::pset(5, 5, platform::colourBlack);
             platform::copyPage(1, 0);
             // Drawing goes back to the first page, as it was before this case.
             platform::setDrawPage(0);
         },
         ""},
    };
    for (const Case& c : cases) {
        const ScreenGeneration seen = platform::screenGeneration();
        c.change();
        EXPECT_EQ(changesSince(seen), c.expected) << c.name;
    }
    // Pages, text and key row are shared by the whole program, so they are cleared again for tests
    // that run later.
    platform::graphicsReset();
    platform::textClear();
    platform::showKeyRow(platform::KeyRow::Hidden);
}

}  // namespace
