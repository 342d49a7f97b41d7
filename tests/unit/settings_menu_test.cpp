// The settings menu's moves and ranges, and what of a floppy's index may reach the copy batch.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/control.h"
#include "drive_test_support.h"
#include "platform/text.h"
#include "settings/settings.h"
#include "settings/floppy.h"
#include "settings/menu.h"

namespace {

// Item n has its top at 48 + 32 * (n - 1), so item 4 is at 144 and item 7 at 240. While navigation
// runs, items 2 and 3 are passed over in both directions, and the wrap between the first and the
// last item stays as it is.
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

// The second argument is the limit in the direction of the move: the highest value for
// fieldAfterUp, the lowest for fieldAfterDown. A value already at its limit is given back
// unchanged, otherwise it moves by one, as 31 goes to 30.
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

// Reading and writing back alone do not bring a value into 0 to 60; a move does. So " 99" without
// an arrow stays " 99", one Down gives 98 and is held at 60, and one Up from "-3" gives -2 and is
// held at 0. A fraction keeps its decimals through a move, as 2.5 becomes 3.5.
TEST(SettingsMenu, IntervalCounterKeepsTheFieldsValueUntilAnArrowMovesIt) {
    struct Case {
        const char* name;
        const char* field;
        int ups, downs;
        const char* written;
    };
    const Case cases[] = {
        {"a whole number", " 5", 0, 0, " 5"},
        {"one up", " 5", 1, 0, " 6"},
        {"down from 0 stays 0", " 0", 0, 1, " 0"},
        {"up from 60 stays 60", " 60", 1, 0, " 60"},
        {"a fraction is written back as it is", "2.5", 0, 0, " 2.5"},
        {"a fraction moves by one", "2.5", 1, 0, " 3.5"},
        {"beyond 60 is written back as it is", " 99", 0, 0, " 99"},
        {"up from beyond 60 is 60", " 99", 1, 0, " 60"},
        {"down from beyond 60 is 60", " 99", 0, 1, " 60"},
        {"no number reads as 0", "ABC", 0, 0, " 0"},
        {"a negative value is written back with its sign", "-3", 0, 0, "-3"},
        {"up from a negative value is 0", "-3", 1, 0, " 0"},
    };
    for (const Case& c : cases) {
        double counter = settings::numericValue(c.field);
        for (int i = 0; i < c.ups; ++i) counter = settings::intervalAfterUp(counter);
        for (int i = 0; i < c.downs; ++i) counter = settings::intervalAfterDown(counter);
        // The text has a place for the sign in front of the digits, a blank for zero and above and
        // a minus below, which is why "2.5" comes back as " 2.5".
        EXPECT_EQ(settings::intervalFieldText(counter), c.written) << c.name;
    }
}

// The name is put unquoted into the lines of a batch file, where a blank, a redirection sign or a
// control character would change what the line does. Lengths are held to eight places and three
// after the dot, counted in Shift-JIS bytes: the three double-byte characters of one case take six
// of the eight. A lead byte with no second byte after it is refused, since it would join with
// whatever follows it in the batch.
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

// The name goes into two lines, the test for the file and the copy. If the file is not on B:, the
// batch falls through to the message and the pause and then jumps over the copy; the copy itself
// has the fixed name MAP.HEX on A:.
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

namespace {

// Waits for keys like a person who reads the screen: while the menu says the settings could not
// be saved, the drive comes back and Return is pressed again.
class DriveThatComesBack : public drivetest::FakeBackend {
public:
    // The folder that drive A is pointed back to when the drive returns.
    std::filesystem::path driveA;
    int framesWaited = 0;

    // The frame count turns a menu that waits without end into a test failure instead of a hang.
    // Keys are pressed in the frames where row 23 shows the message, and the drive is put back
    // before Return so that the repeated save finds it.
    void waitFrame() override {
        if (++framesWaited > 1000) throw std::runtime_error("the menu waits for ever");
        if (platform::utf8FromSjis(platform::textRow(23)).find("保存できません") == std::string::npos) return;
        platform::setDriveDirectory('A', driveA.string());
        press("\r");
    }

    // The key goes into the platform's queue and touches no member of the backend, so the tests
    // and FloppyPutInLate can call this without an object.
    static void press(const std::string& code) {
        platform::KeyPress key;
        key.code = code;
        platform::pushKeyPress(key);
    }
};

// GoogleTest wants one fixture class for all tests of a suite, and the SettingsMenu tests above
// use plain TEST, so the tests that need drives have a suite name of their own.
class SettingsMenuSave : public drivetest::DriveTest {};

TEST_F(SettingsMenuSave, AFailedSaveKeepsTheMenuOpenAndTheFileWhole) {
    const std::string original = platform::sjis(
        "\"OSAKA.HEX\",\"大阪湾\",\" 34\",\" 39\",\" 50\",\" 135\",\" 25\",\" 80\",\" 1\",\"Km(ｷﾛﾒ-ﾄﾙ)\",\"Kt(ﾉｯﾄ)\"\r\n");
    writeHostFile(driveA / "KANKYO.DAT", original);
    settings::loadSettings();
    DriveThatComesBack person;
    person.driveA = driveA;
    platform::installBackend(&person);
    // The drive is gone when the user changes the interval and leaves through the last item.
    platform::setDriveDirectory('A', (root / "gone").string());
    // The arrow codes hold a NUL, so they are built from a character list; a literal would end at
    // it. Three Ups and Return open the interval, the next Up takes it from 1 to 2, Return accepts
    // it, and the last Return leaves the menu and starts the save that fails.
    for (const std::string& code : {std::string{'\0', 72}, std::string{'\0', 72}, std::string{'\0', 72},
                                    std::string("\r"), std::string{'\0', 72}, std::string("\r"),
                                    std::string("\r")})
        DriveThatComesBack::press(code);
    bool restarted = false;
    settings::openSettingsMenu(/*navigationRunning=*/false);
    restarted = true;
    // person is a local object, so the fixture's backend has to be installed again before the test
    // returns and person is destroyed.
    platform::installBackend(&fake);
    EXPECT_TRUE(restarted) << "the menu is left through its last item once the file is written";
    EXPECT_EQ(settings::current().trackIntervalMinutes, " 2");
    const std::string saved = readHostFile(driveA / "KANKYO.DAT");
    EXPECT_NE(saved.find("\" 2\""), std::string::npos) << saved;
    // Neither the failed save nor the repeated one may leave a second file beside the settings.
    EXPECT_EQ(hostNames(driveA), std::vector<std::string>{"KANKYO.DAT"}) << "no part of a file is left";
}

}  // namespace

namespace {

// A person who puts the floppy in once the menu says its index is missing and answers Return,
// then chooses the one record of the index, and leaves through the last item once the menu shows
// the new area.
class FloppyPutInLate : public drivetest::FakeBackend {
public:
    std::filesystem::path driveB;
    int framesWaited = 0;
    // Counts the answers given: 0 waits for the missing index to be reported, 1 for the record to
    // be listed, 2 for the new area to be shown. At 3 no condition holds any more and no key is
    // pressed.
    int step = 0;

    void waitFrame() override {
        if (++framesWaited > 1000) throw std::runtime_error("the menu waits for ever");
        auto shows = [](int row, const char* text) {
            return platform::utf8FromSjis(platform::textRow(row)).find(text) != std::string::npos;
        };
        // Both files are written by temporary streams that close at the end of their statements,
        // so they are complete on the drive before the Return below can be read.
        if (step == 0 && shows(19, "MAPINX.DAT")) {
            std::ofstream(driveB / "MAPINX.DAT", std::ios::binary)
                << platform::sjis("\"TOKYO.HEX\",\"0\",\"0\",\"0\",\"0\",\"東京湾\"\r\n");
            // Each step waits for its own text on its own row. Without this a Return could reach
            // the menu a screen too early and choose something else.
            std::ofstream(driveB / "TOKYO.HEX", std::ios::binary) << std::string(24, '\x01');
        } else if (!(step == 1 && shows(6, "TOKYO.HEX")) && !(step == 2 && shows(5, "東京湾"))) {
            return;
        }
        // Moving on in the same frame as the key keeps a text that stays on the screen for several
        // frames from being answered twice.
        ++step;
        DriveThatComesBack::press("\r");
    }
};

TEST_F(SettingsMenuSave, TheIndexIsReadOnceTheFloppyIsIn) {
    writeHostFile(driveA / "KANKYO.DAT",
                  platform::sjis("\"OSAKA.HEX\",\"大阪湾\",\" 34\",\" 39\",\" 50\",\" 135\",\" 25\",\" 80\",\" 1\","
                                 "\"Km(ｷﾛﾒ-ﾄﾙ)\",\"Kt(ﾉｯﾄ)\"\r\n"));
    settings::loadSettings();
    FloppyPutInLate person;
    person.driveB = driveB;
    platform::installBackend(&person);
    // Item 1, and Return at the floppy prompt with no floppy in yet.
    DriveThatComesBack::press(std::string{'\0', 80});
    // This Return opens item 1 and the next one answers the floppy prompt while drive B is still
    // empty. The three later ones come from person, which is why its step ends at 3.
    DriveThatComesBack::press("\r");
    DriveThatComesBack::press("\r");
    bool left = false;
    settings::openSettingsMenu(/*navigationRunning=*/false);
    left = true;
    platform::installBackend(&fake);
    EXPECT_TRUE(left);
    EXPECT_EQ(person.step, 3);
    // The chart has to arrive on drive A byte for byte under the fixed name, while the settings
    // keep the name it had on the floppy.
    EXPECT_EQ(readHostFile(driveA / "MAP.HEX"), std::string(24, '\x01'));
    EXPECT_EQ(platform::utf8FromSjis(settings::current().chartAreaName), "東京湾");
    EXPECT_NE(readHostFile(driveA / "KANKYO.DAT").find("TOKYO.HEX"), std::string::npos);
}

}  // namespace
