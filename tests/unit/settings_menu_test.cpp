// The settings menu's moves and ranges, and what of a floppy's index may reach the copy batch.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "settings/floppy.h"
#include "settings/menu.h"

namespace {

TEST(SettingsMenu, HighlightMoves) {
    struct Case {
        const char* name;
        int itemTop;
        bool up, navigationRunning;
        int expected;
    };
    const Case cases[] = {
        {"Up from item 7 goes to item 6", 240, true, false, 208},
        {"Up on item 1 wraps to item 7", 48, true, false, 240},
        {"Down on item 7 wraps to item 1", 240, false, false, 48},
        {"Down from item 1 reaches item 2 before navigation", 48, false, false, 80},
        {"Up from item 4 reaches item 3 before navigation", 144, true, false, 112},
        {"Down from item 1 skips to item 4 during navigation", 48, false, true, 144},
        {"Up from item 4 skips to item 1 during navigation", 144, true, true, 48},
        {"Up on item 1 wraps to item 7 during navigation", 48, true, true, 240},
        {"Down from item 4 goes to item 5 during navigation", 144, false, true, 176},
    };
    for (const Case& c : cases) {
        const int got = c.up ? settings::itemTopAfterUp(c.itemTop, c.navigationRunning)
                             : settings::itemTopAfterDown(c.itemTop, c.navigationRunning);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(SettingsMenu, HomeHarbourFieldsAreHeldToTheirRanges) {
    EXPECT_EQ(settings::fieldAfterUp(49, 50), 50);
    EXPECT_EQ(settings::fieldAfterUp(50, 50), 50) << "latitude degrees held at 50";
    EXPECT_EQ(settings::fieldAfterDown(25, 25), 25) << "latitude degrees held at 25";
    EXPECT_EQ(settings::fieldAfterUp(150, 150), 150) << "longitude degrees held at 150";
    EXPECT_EQ(settings::fieldAfterDown(120, 120), 120) << "longitude degrees held at 120";
    EXPECT_EQ(settings::fieldAfterDown(0, 0), 0) << "minutes and hundredths held at 0";
    EXPECT_EQ(settings::fieldAfterUp(99, 99), 99) << "hundredths held at 99";
    EXPECT_EQ(settings::fieldAfterDown(31, 0), 30);
}

TEST(CoastlineFloppy, PlainFileNamesOnly) {
    struct Case {
        const char* name;
        std::string fileName;
        bool plain;
    };
    const Case cases[] = {
        {"name and extension", "OSAKA.HEX", true},
        {"name alone", "TOKYO", true},
        {"eight and three", "ABCDEFGH.HEX", true},
        {"lower case", "osaka.hex", true},
        {"half-width katakana", platform::sjis("ｵｵｻｶ.HEX"), true},
        {"double-byte characters", platform::sjis("大阪湾.HEX"), true},
        {"nine places", "ABCDEFGHI.HEX", false},
        {"four in the extension", "OSAKA.HEXX", false},
        {"empty", "", false},
        {"a drive", "A:MAP.HEX", false},
        {"a path", "SUB\\OSAKA.HEX", false},
        {"a forward path", "SUB/OSAKA.HEX", false},
        {"the parent", "..", false},
        {"a wild card", "*.HEX", false},
        {"a question mark", "OSAK?.HEX", false},
        {"a blank", "OSAKA .HEX", false},
        {"a command after a blank", "X  GOTO END", false},
        {"a redirection", "X>A:KANKYO.DAT", false},
        {"two dots", "A.B.C", false},
        {"a trailing dot", "OSAKA.", false},
        {"a control character", "OS\rAKA", false},
        {"a lone lead byte", "OSAKA\x82", false},
    };
    for (const Case& c : cases) EXPECT_EQ(settings::isPlainFloppyFileName(c.fileName), c.plain) << c.name;
}

TEST(CoastlineFloppy, BatchFileHasItsTenLines) {
    const std::string expected = platform::sjis(
        "ECHO OFF\r\n"
        "IF EXIST B:ISE.HEX  GOTO CPY\r\n"
        "ECHO 地図ファイルがありません\r\n"
        "PAUSE\r\n"
        "GOTO END\r\n"
        ":CPY\r\n"
        "ECHO  コピィー中\r\n"
        "COPY B:ISE.HEX  A:MAP.HEX\r\n"
        ":END\r\n"
        "ECHO ON\r\n");
    EXPECT_EQ(settings::copyBatchText("ISE.HEX"), expected);
}

}  // namespace
