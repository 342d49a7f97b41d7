// The text plane: Shift-JIS conversion, digit templates, number forms, writing and cutting at
// column 80, line input and the function-key captions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/keyqueue.h"
#include "platform/keyboard.h"
#include "platform/text.h"

namespace {

// Checks the text plane by writing through its calls and reading back rows, cells and the cursor.
// The tables at the top need no screen: each case goes through one formatting or conversion call
// and is compared with its expected text, Shift-JIS bytes being shown as hex. The fixture tests
// share one global plane, key queue and set of event switches, so these are reset before each
// test. Line input is driven by queueing the presses first, ending in Return or an event key, and
// then calling inputLine, which takes them from the queue.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string result;
    // The loop variable is unsigned because Shift-JIS bytes lie above 7f: as a negative char, c >>
    // 4 would index before the digits.
    for (unsigned char c : bytes) result += {digits[c >> 4], digits[c & 15]};
    return result;
}

TEST(DigitTemplate, RoundsRightAlignsAndMarksOverflow) {
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    };
    // The width is the whole pattern, comma and point included, and a minus sign uses up a place:
    // -12 fits "###", but -123 needs four and gets the % mark, with its digits kept whole.
    // Rounding comes before the width is judged, so 99.5 in "##" becomes 100 and overflows. The
    // exact half 12.25 goes up to 12.3, not to the even 12.2, and -0.4 rounds to 0 without a sign.
    const std::vector<Case> cases = {
        {"###", 5, "  5"},
        {"###", 135, "135"},
        {"###", 35.5, " 36"},
        {"###", 1000, "%1000"},
        {"###", -12, "-12"},
        {"###", -123, "%-123"},
        {"###", -0.4, "  0"},
        {"##", 5, " 5"},
        {"##", 99.4, "99"},
        {"##", 99.5, "%100"},
        {"#,###", 50, "   50"},
        {"#,###", 26.998, "   27"},
        {"#,###", 1000, "1,000"},
        {"#,###", 9999, "9,999"},
        {"#,###", 10000, "%10,000"},
        {"###.#", 12.25, " 12.3"},
        {"###.#", 0.04, "  0.0"},
        {"###.#", -2.5, " -2.5"},
        {"###.#", 999.96, "%1000.0"},
        {"###.#", 1250, "%1250.0"},
        {"#,###.#", 1234.56, "1,234.6"},
        {"#,###.#", 7, "    7.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::formatUsing(c.pattern, c.value), c.expected) << c.pattern << " with " << c.value;
}

TEST(NumberForms, LeaveThePlaceOfTheSignAndATrailingBlank) {
    struct Case {
        long value;
        const char* alone;
        const char* inText;
    };
    // Both forms put a blank where a minus would stand, so 35 and -5 start their digits in the
    // same place. They differ at the end: numberText adds a blank after the number,
    // signedNumberText does not.
    const std::vector<Case> cases = {
        {35, " 35 ", " 35"},
        {-5, "-5 ", "-5"},
        {0, " 0 ", " 0"},
        {135, " 135 ", " 135"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::numberText(c.value), c.alone) << c.value;
        EXPECT_EQ(platform::signedNumberText(c.value), c.inText) << c.value;
    }
}

TEST(ShiftJis, SystemTextsConvertToTheirCodesAndBack) {
    struct Case {
        const char* utf8;
        const char* sjisHex;
    };
    // Half-width katakana are one byte each and the voiced mark is a byte of its own, so ﾊﾞ gives
    // ca de. Full-width characters take two bytes: the five of 位置計測中 make ten.
    const std::vector<Case> cases = {
        {"ﾎ-ﾑﾊ-ﾊﾞ-", "ce2dd1ca2dcade2d"},
        {"◆", "819f"},
        {"―", "815c"},
        {"ﾟ", "df"},
        {"位置計測中", "88ca92758c7691aa9286"},
        {"【", "8179"},
        {"(NMEA0183)", "284e4d45413031383329"},
        {"ｶ-ｿﾙ", "b62dbfd9"},
        {"╌", "86a2"},
        {"═", "86a3"},
    };
    for (const auto& c : cases) {
        std::string converted = platform::sjis(c.utf8);
        EXPECT_EQ(hex(converted), c.sjisHex) << c.utf8;
        EXPECT_EQ(platform::utf8FromSjis(converted), c.utf8) << c.utf8;
        // Converting the same text again must give the same bytes, whatever the first call and the
        // conversion back have left behind.
        EXPECT_EQ(platform::sjis(c.utf8), converted) << c.utf8 << " the second time";
    }
}

TEST(ShiftJis, WhatHasNoFormBecomesAQuestionMark) {
    // The emoji is four bytes in UTF-8 but one character, so it becomes one question mark, not
    // four.
    EXPECT_EQ(platform::sjis("a\U0001F600b"), "a?b");
    // The literal is split before B because B is a hex digit and would otherwise be read as part
    // of the \x40 escape. Both bytes of the undefined code go into one question mark, and the B
    // after them survives.
    EXPECT_EQ(platform::utf8FromSjis("A\x86\x40" "B"), "A?B");  // an undefined double-byte code
    EXPECT_EQ(platform::utf8FromSjis("A\x88"), "A?");           // a lead byte without its trail
}

class TextPlaneTest : public ::testing::Test {
protected:
    // The event switches are cleared as well as the queue, since a test may leave a key enabled.
    // Key captions are not reset here, so a test that depends on them must set its own.
    void SetUp() override {
        platform::clearKeyQueue();
        platform::disableAllEvents();
        platform::textClear();
        platform::textLocate(1, 1);
    }
    void TearDown() override {
        platform::clearKeyQueue();
        platform::disableAllEvents();
    }
    // Queues one press per byte, so a double-byte character arrives as two presses and inputLine
    // has to put it together again.
    static void type(const std::string& codes) {
        for (char c : codes) {
            platform::KeyPress press;
            press.code = std::string(1, c);
            platform::pushKeyPress(press);
        }
    }
};

TEST_F(TextPlaneTest, TextPastColumn80IsCutNotWrapped) {
    // Columns 75 to 80 hold six characters, so A to F are shown and G to J dropped. The cursor
    // stays on row 1, and the print that follows finds no room there and must not spill into row
    // 2.
    platform::textWrite(1, 75, "ABCDEFGHIJ");
    EXPECT_EQ(platform::textRow(1), std::string(74, ' ') + "ABCDEF");
    EXPECT_EQ(platform::textRow(2), std::string(80, ' '));
    EXPECT_EQ(platform::textCursorRow(), 1);
    platform::textPrint("XYZ");
    EXPECT_EQ(platform::textRow(1), std::string(74, ' ') + "ABCDEF");
    EXPECT_EQ(platform::textRow(2), std::string(80, ' '));
}

TEST_F(TextPlaneTest, DoubleByteCharacterTakesTwoCells) {
    platform::textWrite(3, 10, platform::sjis("位") + "A");
    std::string row = platform::textRow(3);
    EXPECT_EQ(hex(row.substr(9, 3)), "88ca41");
    // The start at column 10, two cells for the kanji and one for the A put the cursor at 13.
    // Columns count from 1 but the row string from 0, hence substr(9, 3) above.
    EXPECT_EQ(platform::textCursorColumn(), 13);
    platform::textWrite(4, 1, platform::sjis("ﾎ-ﾑ"));  // half-width katakana, one cell each
    EXPECT_EQ(platform::textRow(4).substr(0, 4), platform::sjis("ﾎ-ﾑ") + " ");
}

// A write that repeats an earlier one is known to change nothing only while nothing has changed
// since: after an overlapping write, a clear or a write out of step with a double-byte character,
// the same write again must show again.
TEST_F(TextPlaneTest, RepeatedWritesShowAgainAfterAnythingChangedTheirCells) {
    const std::string clock = "12:00:00", notice = platform::sjis("位置計測中");
    platform::textWrite(23, 60, clock);
    platform::textWrite(1, 1, notice);
    platform::textWrite(23, 60, clock);
    platform::textWrite(1, 1, notice);
    EXPECT_EQ(platform::textCursorColumn(), 11) << "the cursor goes after a repeated write too";
    // Column 62 is the third of the eight cells the clock fills from column 60, so the repeat has
    // to restore a cell in its middle.
    platform::textWrite(23, 62, "X");
    platform::textWrite(23, 60, clock);
    EXPECT_EQ(platform::textRow(23).substr(59, 8), clock) << "after an overlapping write";
    platform::textClear();
    platform::textWrite(1, 1, notice);
    EXPECT_EQ(platform::textRow(1).substr(0, 10), notice) << "after a clear";
    // The same bytes written one cell later take the characters apart; written again where they
    // were, they show whole characters again although the cells hold the same bytes.
    platform::textWrite(1, 2, notice.substr(1, 9));
    platform::textWrite(1, 1, notice);
    EXPECT_EQ(platform::textCell(1, 1).half, platform::TextCell::Half::Left);
    EXPECT_EQ(platform::textCell(1, 2).half, platform::TextCell::Half::Right);
}

TEST_F(TextPlaneTest, CursorMovesOnWithPrintAndStaysOnTheLastRow) {
    platform::textLocate(5, 10);
    platform::textPrint("AB");
    platform::textPrint("C");
    EXPECT_EQ(platform::textRow(5).substr(9, 3), "ABC");
    platform::textNewLine();
    EXPECT_EQ(platform::textCursorRow(), 6);
    EXPECT_EQ(platform::textCursorColumn(), 1);
    platform::textLocate(25, 5);
    // Row 25 is the last, so a new line there leaves the cursor on that row.
    platform::textNewLine();
    EXPECT_EQ(platform::textCursorRow(), 25);
    platform::textClear();
    EXPECT_EQ(platform::textRow(5), std::string(80, ' '));
}

TEST_F(TextPlaneTest, InputLineEchoesTypingAndBackspaceTakesAWholeCharacter) {
    platform::textLocate(24, 1);
    std::string kanji = platform::sjis("位");
    // Traced: B is deleted, the first kanji is deleted with both its bytes by a single backspace,
    // and the second stays, which leaves A, the kanji and C.
    type("AB\b" + kanji + "\b" + kanji + "C");
    platform::KeyPress up;
    // The length is given because the code starts with a zero byte, at which a plain literal would
    // end.
    up.code = std::string("\0H", 2);  // a cursor key is not typed text
    platform::pushKeyPress(up);
    type("\r");
    std::string typed = platform::inputLine(platform::sjis("題名"));
    EXPECT_EQ(typed, "A" + kanji + "C");
    // Ten cells are used: four for the prompt, two for the question mark and blank that inputLine
    // adds, one for A, two for the kanji and one for C.
    EXPECT_EQ(platform::textRow(24), platform::sjis("題名") + "? A" + kanji + "C" + std::string(80 - 10, ' '));
    EXPECT_EQ(platform::textCursorRow(), 25);
}

TEST_F(TextPlaneTest, InputLineBackspaceBlanksTheDeletedCells) {
    platform::textLocate(3, 1);
    type("XYZ\b\b\r");
    EXPECT_EQ(platform::inputLine(""), "X");
    EXPECT_EQ(platform::textRow(3), "? X" + std::string(77, ' '));
}

TEST_F(TextPlaneTest, InputLineLetsAKeyEventThrough) {
    // Enabled here because SetUp has switched the events off. inputLine then leaves by throwing
    // KeyEvent, and what was typed up to that moment stays on the row.
    platform::enableEvent(platform::EventKey::F10, platform::Switch::On);
    type("AB");
    platform::KeyPress f10;
    f10.isEvent = true;
    f10.event = platform::EventKey::F10;
    platform::pushKeyPress(f10);
    try {
        platform::inputLine("");
        FAIL() << "the event was not taken";
    } catch (const platform::KeyEvent& event) {
        EXPECT_EQ(event.key, platform::EventKey::F10);
    }
    EXPECT_EQ(platform::textRow(1).substr(0, 4), "? AB");
}

TEST_F(TextPlaneTest, InputLineStopsTakingBytesAtItsLimitWithoutSplittingACharacter) {
    std::string kanji = platform::sjis("位");
    // The line holds 255 bytes. After 254 there is room for one, so the two-byte kanji is dropped
    // whole, while the single-byte b typed after it still fits.
    type(std::string(254, 'a') + kanji + "b\r");
    std::string typed = platform::inputLine("");
    EXPECT_EQ(typed, std::string(254, 'a') + "b");
}

TEST_F(TextPlaneTest, KeyCaptionsAndTheirRow) {
    platform::setKeyCaption(1, platform::sjis("縮尺"));
    platform::setKeyCaption(10, platform::sjis("終了"));
    // Captions are numbered 1 to 10; setting number 11 is ignored and reading it gives an empty
    // text.
    platform::setKeyCaption(11, "nothing");
    EXPECT_EQ(platform::keyCaption(1), platform::sjis("縮尺"));
    EXPECT_EQ(platform::keyCaption(10), platform::sjis("終了"));
    EXPECT_EQ(platform::keyCaption(11), "");
    platform::showKeyRow(platform::KeyRow::Shown);
    EXPECT_TRUE(platform::keyRowShown());
    platform::showKeyRow(platform::KeyRow::Hidden);
    EXPECT_FALSE(platform::keyRowShown());
}

}  // namespace
