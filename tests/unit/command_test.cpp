// The command interpreter: the DIR listing's columns, wildcards, and batch files such as the
// coastline copy.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "drive_test_support.h"
#include "platform/drives/dirpattern.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

using platform::sjis;

// Runs command lines through platform::runCommandLine against host directories that stand for
// drives A and B, then checks the files left there and the text on screen rows 18 to 25. The
// listing tests redirect DIR into A:TEMPF, cut the bytes into lines, and keep those with a colon
// in column 37. File times are mostly set by hand, because both the date columns and the order of
// the listing come from them. The batch tests write a .BAT file to drive A, run it, and read back
// files, rows and the number of key waits.
class Command : public drivetest::DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        platform::textClear();
        // Output that is not redirected starts here, so the batch tests find the echoed first line
        // in row 18 and the next output in row 19.
        platform::textLocate(18, 1);
    }

    // Sets a host file's modification time to a local date and time.
    static void setModified(const std::filesystem::path& path, int year, int month, int day, int hour, int minute) {
        // A tm counts years from 1900 and months from 0: 1 May 2024 is stored as year 124, month
        // 4, day 1.
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        // With -1 mktime works out itself whether summer time applies on that date. A fixed 0
        // would put summer files an hour off in zones that have it, and the hours column would not
        // match.
        local.tm_isdst = -1;
        std::time_t when = std::mktime(&local);
        timespec times[2] = {{when, 0}, {when, 0}};
        // The flag 0 follows a symbolic link, so this helper dates the file a link leads to, not
        // the link. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // The two end marks are dropped: "a\r\nb\r\n" gives "a" and "b", and an empty text gives no
    // lines. A piece after the last CR LF is not returned but fails the check at the end.
    static std::vector<std::string> linesOf(const std::string& text) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            lines.push_back(text.substr(start, end - start));
        }
        // After the last cut, start lies just behind the final CR LF, which is the end of the text
        // only if nothing is left over.
        EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
        return lines;
    }

    static std::string row(int number) {
        std::string text = platform::textRow(number);
        // On a blank row find_last_not_of returns npos, and npos + 1 wraps round to 0, so the
        // result is an empty string.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

// The length is tested first, so a short line is never indexed past its end. Index 36 follows from
// the columns before it: name 8, blank, extension 3, blank, size 9, blank, date 8, three blanks
// and hours 2 make 36 bytes.
bool describesFile(const std::string& line) { return line.size() >= 37 && line[36] == ':'; }

TEST_F(Command, DirListingPutsNameDateAndTimeInTheirColumns) {
    writeHostFile(driveA / "D240501", std::string(123, 'x'));
    // The lower-case host name has to match D* and be listed in capitals.
    writeHostFile(driveA / "d240502.txt", "");
    writeHostFile(driveA / "KANKYO.DAT", "k");
    std::filesystem::create_directory(driveA / "DSUB");
    setModified(driveA / "D240501", 2024, 5, 1, 9, 5);
    setModified(driveA / "d240502.txt", 2024, 12, 31, 23, 59);
    setModified(driveA / "DSUB", 1999, 1, 2, 0, 0);

    // TEMPF lies on the drive being listed, but its name does not begin with D, so the listing
    // never contains itself.
    platform::runCommandLine("DIR A:D* > A:TEMPF");

    std::vector<std::string> files;
    for (const std::string& line : linesOf(readHostFile(driveA / "TEMPF"))) {
        if (describesFile(line)) {
            files.push_back(line);
        }
    }
    // An ASSERT, because the loop below indexes files by the number of cases.
    ASSERT_EQ(files.size(), 3u) << "the headings and totals fail the column-37 test";
    // Newest first.
    struct Case {
        const char* label;
        std::string name, extension, size, date, hours, minutes;
    };
    // The directory of 1999 comes last, so the order follows the full year: by the two digits
    // shown, 99 would stand before 24.
    const std::vector<Case> cases = {
        {"file with an extension", "D240502 ", "TXT", "        0", "24-12-31", "23", "59"},
        {"file", "D240501 ", "   ", "      123", "24-05-01", "09", "05"},
        {"directory", "DSUB    ", "   ", "<DIR>    ", "99-01-02", "00", "00"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string& line = files[i];
        EXPECT_EQ(line.substr(0, 8), c.name) << c.label;
        EXPECT_EQ(line.substr(9, 3), c.extension) << c.label;
        EXPECT_EQ(line.substr(13, 9), c.size) << c.label;
        EXPECT_EQ(line.substr(23, 8), c.date) << c.label;
        EXPECT_EQ(line.substr(31, 3), "   ") << c.label;
        EXPECT_EQ(line.substr(34, 2), c.hours) << c.label;
        EXPECT_EQ(line.substr(37, 2), c.minutes) << c.label;
    }
    // A size is right-aligned digits, so '<' in column 14 marks a directory; the track file test
    // below relies on this.
    EXPECT_EQ(files[2][13], '<');
    EXPECT_TRUE(row(18).empty()) << "redirected output does not reach the screen";
}

// Whole lines, byte for byte: files of the same minute in the order of their names ("D10" before
// "D2"), a Shift-JIS name padded by its bytes, and a size beyond nine places shown as the largest
// that fits.
TEST_F(Command, DirListingLinesOfTiesLongSizesAndShiftJisNames) {
    for (const char* name : {"D2", "D10", "D2.A"}) writeHostFile(driveA / name, "abc");
    writeHostFile(driveA / "D漢字.TXT", "");
    for (const char* name : {"D2", "D10", "D2.A", "D漢字.TXT"}) setModified(driveA / name, 2025, 3, 4, 5, 6);
    writeHostFile(driveA / "DBIG", "");
    // The file is lengthened without its bytes being written. Its size has 13 digits and must be
    // listed as 999999999, or the date and the colon would move to the right.
    std::filesystem::resize_file(driveA / "DBIG", 1234567890123LL);
    setModified(driveA / "DBIG", 2026, 1, 2, 3, 4);

    platform::runCommandLine("DIR A:D* > A:TEMPF");

    std::vector<std::string> files;
    for (const std::string& line : linesOf(readHostFile(driveA / "TEMPF")))
        if (describesFile(line)) files.push_back(line);
    // DBIG is first as the newest. In Shift-JIS each of the two kanji takes two bytes, so that
    // name is 5 bytes long and gets 3 blanks of padding, plus the one before the extension.
    EXPECT_EQ(files, (std::vector<std::string>{
                         "DBIG         999999999 26-01-02   03:04",
                         "D10                  3 25-03-04   05:06",
                         "D2                   3 25-03-04   05:06",
                         "D2       A           3 25-03-04   05:06",
                         sjis("D漢字    TXT         0 25-03-04   05:06"),
                     }));
}

// A link is listed by what it leads to on the drive. A link out of the drive (which cannot be read)
// is listed by itself, its own size and date, so the listing tells nothing of the host's files; a
// link that leads nowhere is left out.
TEST_F(Command, DirListsLinksWithoutLookingOutOfTheDrive) {
    writeHostFile(driveA / "DTARGET", std::string(123, 'x'));
    setModified(driveA / "DTARGET", 2024, 5, 1, 9, 5);
    // The file lies beside the drive directories, not in one. Neither its 4567 bytes nor its date
    // in 2025 may show up in the listing.
    writeHostFile(root / "SECRET", std::string(4567, 's'));
    setModified(root / "SECRET", 2025, 2, 3, 4, 5);
    // A relative target is resolved from the link's own directory, so this link stays on the drive
    // and is listed with the 123 bytes and date of DTARGET.
    std::filesystem::create_symlink("DTARGET", driveA / "DINSIDE");
    const std::string outside = (root / "SECRET").string();
    std::filesystem::create_symlink(outside, driveA / "DOUTSIDE");
    std::tm local{};
    local.tm_year = 99, local.tm_mon = 0, local.tm_mday = 2, local.tm_isdst = -1;
    const std::time_t linkTime = std::mktime(&local);
    timespec times[2] = {{linkTime, 0}, {linkTime, 0}};
    // AT_SYMLINK_NOFOLLOW dates the link itself; without it the time would go to SECRET.
    ASSERT_EQ(utimensat(AT_FDCWD, (driveA / "DOUTSIDE").c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    std::filesystem::create_symlink(root / "NOWHERE", driveA / "DGONE");

    platform::runCommandLine("DIR A:D* > A:TEMPF");

    std::vector<std::string> files;
    for (const std::string& line : linesOf(readHostFile(driveA / "TEMPF")))
        if (describesFile(line)) files.push_back(line.substr(0, 8) + "|" + line.substr(13, 9) + "|" + line.substr(23, 8));
    char outsideSize[16];
    // The size of a symbolic link is the length of the path stored in it, which depends on the
    // temporary directory and so is worked out here.
    std::snprintf(outsideSize, sizeof outsideSize, "%9zu", outside.size());
    EXPECT_EQ(files, (std::vector<std::string>{"DINSIDE |      123|24-05-01", "DTARGET |      123|24-05-01",
                                               "DOUTSIDE|" + std::string(outsideSize) + "|99-01-02"}));
}

TEST_F(Command, ListingReadItemByItemGivesTheTrackFiles) {
    for (const char* name : {"D240501", "DTRIP", "SP240501"}) {
        writeHostFile(driveA / name, "1,2\r\n");
    }
    platform::runCommandLine("DIR A:D* > A:TEMPF");
    platform::fileOpen(1, "A:TEMPF", platform::FileMode::Input);
    std::vector<std::string> names;
    while (!platform::fileEof(1)) {
        std::string item = platform::fileReadItem(1);
        // The column-37 test must come first: it guarantees that index 13 exists.
        if (describesFile(item) && item[13] != '<') {
            names.push_back(item.substr(0, 8));
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"D240501 ", "DTRIP   "}));
}

// The file must be written even when no name matches, so that a program can open it and simply
// find no line that describes a file.
TEST_F(Command, DirOfNothingStillWritesTheListing) {
    platform::runCommandLine("DIR A:D* > A:TEMPF");
    std::vector<std::string> lines = linesOf(readHostFile(driveA / "TEMPF"));
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_FALSE(describesFile(line)) << line;
    }
}

TEST_F(Command, DirWithoutRedirectionPrintsAtTheCursorAndAppendsWithTwoMarks) {
    writeHostFile(driveA / "DONE", "");
    platform::runCommandLine("DIR DONE");
    bool shown = false;
    for (int r = 18; r <= 25; ++r) {
        // Searching backwards from position 0 can match only at the start of the row, so this is a
        // prefix test.
        shown = shown || row(r).rfind("DONE ", 0) == 0;
    }
    EXPECT_TRUE(shown);
    // The text ends right at the mark, so no blank precedes the CR LF in the file. One mark starts
    // the file, two add to it.
    platform::runCommandLine("ECHO first> A:LOG");
    platform::runCommandLine("ECHO second>>A:LOG");
    EXPECT_EQ(readHostFile(driveA / "LOG"), "first\r\nsecond\r\n");
}

TEST(DirPattern, WildcardsOverEightDotThreeNames) {
    struct Case {
        const char* label;
        const char* pattern;
        // Decides what a pattern without a dot means: D* takes DTRIP.TXT with AnyWhenOmitted but
        // not with AsWritten. In "D*." the dot is written, so the extension must be empty either
        // way.
        platform::DirExtension extension;
        const char* name;
        bool matches;
    };
    using E = platform::DirExtension;
    // Short names count as padded with blanks: D? takes D because the question mark accepts the
    // blank, while ?A refuses A because its second place is a blank.
    const std::vector<Case> cases = {
        {"star base, any extension", "D*", E::AnyWhenOmitted, "D240501", true},
        {"star base with an extension", "D*", E::AnyWhenOmitted, "DTRIP.TXT", true},
        {"other first letter", "D*", E::AnyWhenOmitted, "SP240501", false},
        {"extension as written", "D*", E::AsWritten, "DTRIP.TXT", false},
        {"empty extension", "D*.", E::AnyWhenOmitted, "DTRIP.TXT", false},
        {"question mark matches the padding", "D?", E::AnyWhenOmitted, "D", true},
        {"question mark in place", "?A", E::AnyWhenOmitted, "BA", true},
        {"question mark needs the letter after it", "?A", E::AnyWhenOmitted, "A", false},
        {"star extension", "*.HEX", E::AnyWhenOmitted, "MAP.HEX", true},
        {"other extension", "*.HEX", E::AnyWhenOmitted, "MAP.DAT", false},
        {"exact in lower case", "map.hex", E::AsWritten, "MAP.HEX", true},
        {"drive and star", "B:*", E::AnyWhenOmitted, "X.Y", true},
        {"everything", "", E::AnyWhenOmitted, "KANKYO.DAT", true},
    };
    for (const Case& c : cases) {
        std::optional<platform::DirPattern> pattern = platform::parseDirPattern(c.pattern, c.extension);
        ASSERT_TRUE(pattern.has_value()) << c.label;
        EXPECT_EQ(pattern->matches(*platform::parseDosName(c.name)), c.matches) << c.label;
    }
    // A path or a drive other than the known ones gives no pattern at all, not one that matches
    // nothing.
    EXPECT_FALSE(platform::parseDirPattern("A:../D*").has_value());
    EXPECT_FALSE(platform::parseDirPattern("C:*").has_value());
}

// The batch file the coastline floppy change writes for the file F on drive B:.
std::string copyBatch(const std::string& file) {
    // If the file exists, GOTO CPY jumps over the message and the pause; if not, GOTO END jumps
    // over the copy. ECHO drops one blank after its name, so the second one before the copy
    // message reaches the screen.
    return sjis("ECHO OFF\r\nIF EXIST B:" + file + "  GOTO CPY\r\nECHO 地図ファイルがありません\r\nPAUSE\r\n"
                "GOTO END\r\n:CPY\r\nECHO  コピィー中\r\nCOPY B:" + file + "  A:MAP.HEX\r\n:END\r\nECHO ON\r\n");
}

TEST_F(Command, CopyBatchCopiesTheFileWhenItIsOnTheFloppy) {
    // The length is given because the third byte is zero and would otherwise end the string after
    // two bytes.
    const std::string coastline("\x30\x4e\x00\x0c\x30\x1e\x30\x4e\x3c\x0c\x30\x1e", 12);
    writeHostFile(driveB / "JAPAN1.HEX", coastline);
    writeHostFile(driveA / "MAP.HEX", "old");
    writeHostFile(driveA / "MAPCPY.BAT", copyBatch("JAPAN1.HEX"));

    platform::runCommandLine("MAPCPY.BAT");

    EXPECT_EQ(readHostFile(driveA / "MAP.HEX"), coastline);
    // The first line is shown with its prompt because echoing is still on when it is read; the
    // later lines are not shown.
    EXPECT_EQ(row(18), "A>ECHO OFF");
    EXPECT_EQ(row(19), sjis(" コピィー中"));
    EXPECT_EQ(fake.keyWaits, 0);
    for (int r = 18; r <= 25; ++r) {
        EXPECT_EQ(row(r).find(sjis("地図ファイルがありません")), std::string::npos) << "row " << r;
    }
}

TEST_F(Command, CopyBatchShowsTheMessageAndWaitsForAKeyWhenTheFileIsMissing) {
    writeHostFile(driveA / "MAP.HEX", "old");
    writeHostFile(driveA / "MAPCPY.BAT", copyBatch("JAPAN9.HEX"));
    // This key answers the wait of PAUSE.
    fake.keyPressedOnWait = "x";

    platform::runCommandLine("MAPCPY.BAT");

    EXPECT_EQ(readHostFile(driveA / "MAP.HEX"), "old");
    EXPECT_EQ(row(19), sjis("地図ファイルがありません"));
    EXPECT_FALSE(row(20).empty()) << "PAUSE shows its message";
    EXPECT_EQ(fake.keyWaits, 1);
    EXPECT_TRUE(platform::keyQueueEmpty()) << "PAUSE takes the key it waited for";
    for (int r = 18; r <= 25; ++r) {
        EXPECT_EQ(row(r).find(sjis("コピィー中")), std::string::npos) << "row " << r;
    }
}

TEST_F(Command, BadNamesInABatchNeverReachOutsideTheDrives) {
    writeHostFile(root / "SECRET", "outside");
    // Tries to look at, read and write files above the drive directories. Both the path that falls
    // through and the one that jumps to CPY contain a copy from outside.
    writeHostFile(driveA / "EVIL.BAT",
                  "ECHO OFF\r\nIF EXIST B:../SECRET  GOTO CPY\r\nCOPY B:../SECRET A:MAP.HEX\r\n"
                  "COPY A:KANKYO.DAT A:../STOLEN\r\n:CPY\r\nCOPY B:../SECRET A:GOT\r\n");
    writeHostFile(driveA / "KANKYO.DAT", "k");
    // A batch file is also found without its extension.
    platform::runCommandLine("EVIL");
    // MAP.HEX or GOT here would mean that a copy from outside had worked; STOLEN in root would
    // mean that one had been written there.
    EXPECT_EQ(hostNames(driveA), (std::vector<std::string>{"EVIL.BAT", "KANKYO.DAT"}));
    EXPECT_EQ(hostNames(root), (std::vector<std::string>{"A", "B", "SECRET"}));
}

TEST_F(Command, MistakesAreAnsweredWithMessagesAndLoopsAreBounded) {
    struct Case {
        const char* label;
        std::string line;
        std::string message;
    };
    writeHostFile(driveA / "LOOP.BAT", "ECHO OFF\r\n:TOP\r\nGOTO TOP\r\n");
    // The lines end in LF alone, which the interpreter must accept too. The last line shows
    // whether the batch goes on after the failed GOTO.
    writeHostFile(driveA / "NOLABEL.BAT", "ECHO OFF\nGOTO NOWHERE\nECHO not reached\n");
    const std::vector<Case> cases = {
        {"unknown command", "FORMAT A:", "Bad command or file name"},
        {"missing batch file", "NOFILE.BAT", "Bad command or file name"},
        {"label not found", "NOLABEL.BAT", "Label not found"},
        {"endless GOTO loop", "LOOP.BAT", "Batch file stopped after 10000 lines"},
    };
    for (const Case& c : cases) {
        // Each case gets a clean screen, so a message left by an earlier one cannot satisfy its
        // check.
        platform::textClear();
        platform::textLocate(18, 1);
        platform::runCommandLine(c.line);
        std::string shown;
        for (int r = 18; r <= 25; ++r) {
            shown += row(r) + "\n";
        }
        EXPECT_NE(shown.find(c.message), std::string::npos) << c.label << ":\n" << shown;
        EXPECT_EQ(shown.find("not reached"), std::string::npos) << c.label;
    }
}

}  // namespace
