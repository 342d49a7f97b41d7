// Files on drives A: and B: through channels, in real temporary directories.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "drive_test_support.h"
#include "platform/drives/drivefiles.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/text.h"

namespace {

using drivetest::failureOf;
using platform::FileMode;

// Runs the channel functions on real directories. A test lays out host files, opens them by DOS
// name on a numbered channel, reads or writes, and compares the items, the bytes on the host or
// the failure number and its detail. The base class gives each test new directories for A: and B:
// and a fake backend, and closes the channels afterwards. Text written to a channel is held until
// the close, so writing tests look at the host file before and after it. Later tests add disk
// faults, links, forked children, leftover temporaries and key events.
class Files : public drivetest::DriveTest {};

// Depends on fileEof being true as soon as just blanks and line ends remain; otherwise the next
// read would throw failure 62 out of the loop. The channel must already be open for input.
std::vector<std::string> readItemsToEnd(int channel) {
    std::vector<std::string> items;
    while (!platform::fileEof(channel)) {
        items.push_back(platform::fileReadItem(channel));
    }
    return items;
}

TEST_F(Files, SettingsLineOfTenFieldsFailsPastEndOnTheEleventh) {
    std::string line;
    for (int field = 1; field <= 10; ++field) {
        // Builds " 1"," 2" and so on up to " 10", with the blank inside the quotes, where reading
        // has to keep it. The std::string in the middle makes this a joining of strings and not an
        // addition to a pointer.
        line += (field > 1 ? "," : "") + std::string("\" ") + std::to_string(field) + "\"";
    }
    writeHostFile(driveA / "KANKYO.DAT", line + "\r\n");
    platform::fileOpen(1, "A:KANKYO.DAT", FileMode::Input);
    for (int field = 1; field <= 10; ++field) {
        EXPECT_EQ(platform::fileReadItem(1), " " + std::to_string(field));
    }
    // True although the CR LF after the tenth field has not been read by the test.
    EXPECT_TRUE(platform::fileEof(1));
    std::string detail;
    EXPECT_EQ(failureOf([] { platform::fileReadItem(1); }, &detail), 62);
    // The detail names the file with its drive, not the channel.
    EXPECT_EQ(detail, "A:KANKYO.DAT");
}

TEST_F(Files, EndOfFileComesWhenOnlyLineEndsAndBlanksRemain) {
    struct Case {
        const char* label;
        std::string contents;
        std::vector<std::string> items;
    };
    // A comma at the end of a line does not add an empty item: "x", followed by a new line with
    // "y" gives x and y. The unquoted 3 loses its leading blank.
    const std::vector<Case> cases = {
        {"CR LF at the end", "D240501,1\r\nD240502,2\r\n", {"D240501", "1", "D240502", "2"}},
        {"trailing blank lines", "a\r\n\r\n  \r\n", {"a"}},
        {"no line end at the end", "a,b", {"a", "b"}},
        {"LF line ends", "a\nb\n", {"a", "b"}},
        {"empty file", "", {}},
        {"fields on several lines", "\"x\",\r\n\"y\"\r\n 3\r\n", {"x", "y", "3"}},
    };
    for (const Case& c : cases) {
        writeHostFile(driveA / "LIST", c.contents);
        platform::fileOpen(2, "LIST", FileMode::Input);
        EXPECT_EQ(readItemsToEnd(2), c.items) << c.label;
        EXPECT_EQ(failureOf([] { platform::fileReadItem(2); }), 62) << c.label;
        // Without this the next case would open a channel that is still in use and fail with 54.
        platform::fileClose(2);
    }
}

TEST_F(Files, LinesEndAtCrLfOrLfAndAreCapped) {
    // The cap never leaves half of a double-byte character behind.
    const std::string cutInsideCharacter = std::string(254, 'y') + platform::sjis("海");
    // 254 letters and one double-byte character make 256 bytes. The cap of 255 falls between the
    // two bytes of that character, so the character goes as a whole and 254 bytes are left.
    writeHostFile(driveA / "LINES", "first\r\nsecond\n" + std::string(1000, 'x') + "\r\n" + cutInsideCharacter +
                                        "\r\n\"" + cutInsideCharacter + "\"\r\nlast");
    platform::fileOpen(1, "A:LINES", FileMode::Input);
    EXPECT_EQ(platform::fileReadLine(1), "first");
    EXPECT_EQ(platform::fileReadLine(1), "second");
    // The other 745 bytes of this line are dropped, not handed out as a next line; the read after
    // this one starts at the following line.
    EXPECT_EQ(platform::fileReadLine(1), std::string(255, 'x'));
    EXPECT_EQ(platform::fileReadLine(1), std::string(254, 'y'));
    // The same cap holds for a quoted item, and the rest of the item is passed over, so the next
    // read finds the last line.
    EXPECT_EQ(platform::fileReadItem(1), std::string(254, 'y'));
    EXPECT_EQ(platform::fileReadLine(1), "last");
    EXPECT_EQ(failureOf([] { platform::fileReadLine(1); }), 62);
}

TEST_F(Files, LookupIgnoresCaseAndTheHostSpelling) {
    writeHostFile(driveA / "kankyo.dat", "\"k\"\r\n");
    // The host file is named in UTF-8, while the program asks for it below in Shift-JIS.
    writeHostFile(driveB / "海図.DAT", "\"j\"\r\n");
    EXPECT_TRUE(platform::fileExists("A:KANKYO.DAT"));
    platform::fileOpen(1, "A:Kankyo.Dat", FileMode::Input);
    EXPECT_EQ(platform::fileReadItem(1), "k");
    platform::fileOpen(2, "B:" + platform::sjis("海図.DAT"), FileMode::Input);
    EXPECT_EQ(platform::fileReadItem(2), "j");
}

// A lookup that finds nothing keeps what it read of the directory; names that another program
// adds, renames or removes there afterwards, in any spelling, are seen at the next lookup, as is a
// directory put in the old one's place.
TEST_F(Files, LookupSeesWhatChangesBehindTheProgramsBack) {
    // This miss is needed: it makes the program read the directory before the file appears, so the
    // next lookup cannot pass on a first reading.
    EXPECT_FALSE(platform::fileExists("A:TRACK.DAT"));
    writeHostFile(driveA / "track.dat", "t");
    EXPECT_TRUE(platform::fileExists("A:TRACK.DAT"));
    std::filesystem::rename(driveA / "track.dat", driveA / "Other.Dat");
    EXPECT_FALSE(platform::fileExists("A:TRACK.DAT"));
    EXPECT_TRUE(platform::fileExists("A:OTHER.DAT"));
    // The program's own new files come between the lookups.
    platform::fileOpen(1, "A:D240501", FileMode::Append);
    platform::fileWrite(1, "1,2\r\n");
    platform::fileClose(1);
    // Comes after the program has created a file of its own, to show that taking note of its own
    // change does not hide this one.
    writeHostFile(driveA / "late.dat", "l");
    EXPECT_TRUE(platform::fileExists("A:LATE.DAT"));
    std::filesystem::remove(driveA / "Other.Dat");
    EXPECT_FALSE(platform::fileExists("A:OTHER.DAT"));

    // The path stays the same but the directory behind it is a new one, so nothing known of the
    // old one may answer; LATE.DAT must be gone.
    std::filesystem::remove_all(driveA);
    std::filesystem::create_directory(driveA);
    writeHostFile(driveA / "fresh.dat", "f");
    EXPECT_TRUE(platform::fileExists("A:FRESH.DAT"));
    EXPECT_FALSE(platform::fileExists("A:LATE.DAT"));
}

// A child made by fork shares the parent's reports of changes: it takes none of them, so the parent
// still sees a change made before the child looked, even one whose directory got its old time back.
TEST_F(Files, AForkedChildLeavesTheParentsReportsOfChanges) {
    // Gives the parent a reading of the directory without the file, which has to be renewed later.
    EXPECT_FALSE(platform::fileExists("A:LATE.DAT"));
    struct stat before;
    ASSERT_EQ(stat(driveA.c_str(), &before), 0);
    writeHostFile(driveA / "late.dat", "l");
    const timespec times[2] = {before.st_atim, before.st_mtim};
    // With both times put back, the modification time no longer shows that a file was added, so
    // the lookup has to learn of it in another way.
    ASSERT_EQ(utimensat(AT_FDCWD, driveA.c_str(), times, 0), 0);
    pid_t child = fork();
    if (child == 0) {
        // The exit code carries the child's answer, 0 for found. _exit leaves without running the
        // exit handlers that the child inherited from the test program.
        _exit(platform::fileExists("A:LATE.DAT") ? 0 : 1);
    }
    // Starts at -1 so that a wait that fails cannot pass for a child that ended with 0.
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(platform::fileExists("A:LATE.DAT"));
}

TEST_F(Files, OpeningFailures) {
    std::filesystem::create_directory(driveA / "DSUB");
    struct Case {
        const char* label;
        int channel;
        std::string name;
        FileMode mode;
        int failure;
        std::string detail;
    };
    // A name that parses is reported in full, so MAP.HEX becomes A:MAP.HEX, while a bad name is
    // reported as it was typed. Channels 0 and 16 are the nearest numbers outside the range, and a
    // directory counts as a missing file.
    const std::vector<Case> cases = {
        {"missing for input", 1, "A:NOFILE", FileMode::Input, 53, "A:NOFILE"},
        {"missing for records", 1, "MAP.HEX", FileMode::Records, 53, "A:MAP.HEX"},
        {"a directory for input", 1, "A:DSUB", FileMode::Input, 53, "A:DSUB"},
        {"bad name", 1, "A:../KANKYO.DAT", FileMode::Input, 52, "A:../KANKYO.DAT"},
        {"bad name for output", 1, "A:X/Y", FileMode::Output, 52, "A:X/Y"},
        {"channel 0", 0, "A:X", FileMode::Output, 52, "channel 0"},
        {"channel 16", 16, "A:X", FileMode::Output, 52, "channel 16"},
    };
    for (const Case& c : cases) {
        std::string detail;
        EXPECT_EQ(failureOf([&] { platform::fileOpen(c.channel, c.name, c.mode, 12); }, &detail), c.failure) << c.label;
        EXPECT_EQ(detail, c.detail) << c.label;
    }
    platform::fileOpen(3, "A:NEW", FileMode::Append);
    // Channel 3 is still open from the line before, hence 54 even though the other name is valid.
    EXPECT_EQ(failureOf([] { platform::fileOpen(3, "A:OTHER", FileMode::Append); }), 54);
    // Reading from a channel opened for appending fails with the same number as reading from one
    // that is not open.
    EXPECT_EQ(failureOf([] { platform::fileReadItem(3); }), 52);
    EXPECT_EQ(failureOf([] { platform::fileReadItem(4); }), 52);
    platform::fileClose(4);  // closing a channel that is not open does nothing
}

// Entries that are not regular files, also behind a link: /dev/zero would be an endless file and a
// FIFO without a writer (or reader) would hold the open for ever. Each fails at once with 57.
TEST_F(Files, EntriesThatAreNotRegularFilesFailAtOnce) {
    ASSERT_EQ(mkfifo((driveA / "MAP.HEX").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((driveA / "RUN.BAT").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((driveA / "INSIDE").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", driveA / "KANKYO.DAT");
    std::filesystem::create_symlink("INSIDE", driveA / "LINKED.DAT");
    std::filesystem::create_symlink("/dev/null", driveA / "SP261219");
    struct Case {
        const char* label;
        std::function<void()> operation;
        std::string file;
        // Used by the cases that give no reason of their own.
        std::string reason = "not a regular file";
    };
    // The link to /dev/zero leads out of the drive and is refused as a bad name, with 52, whatever
    // it points to. LINKED.DAT stays inside the drive, so there it is the FIFO behind the link
    // that counts, with 57.
    const std::vector<Case> cases = {
        {"/dev/zero for input", [] { platform::fileOpen(1, "KANKYO.DAT", FileMode::Input); }, "A:KANKYO.DAT",
         "a link to outside the drive"},
        {"a FIFO for records", [] { platform::fileOpen(1, "MAP.HEX", FileMode::Records, 12); }, "A:MAP.HEX"},
        {"a link to a FIFO for input", [] { platform::fileOpen(1, "LINKED.DAT", FileMode::Input); }, "A:LINKED.DAT"},
        {"a FIFO to append to", [] { platform::fileOpen(1, "MAP.HEX", FileMode::Append); }, "A:MAP.HEX"},
        // Appending never follows a link at all: the link itself is refused.
        {"/dev/null to append to", [] { platform::fileOpen(1, "SP261219", FileMode::Append); }, "A:SP261219",
         "Too many levels of symbolic links"},
        {"a FIFO to write anew",
         [] {
             // Open and close form one operation here, so the case holds whether the refusal comes
             // at the first or at the second.
             platform::fileOpen(1, "MAP.HEX", FileMode::Output);
             platform::fileClose(1);
         },
         "A:MAP.HEX"},
        {"a FIFO to copy", [] { platform::runCommandLine("COPY A:MAP.HEX A:COPY.HEX"); }, "A:MAP.HEX"},
        {"a FIFO as a batch file", [] { platform::runCommandLine("RUN.BAT"); }, "A:RUN.BAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string detail;
        EXPECT_EQ(failureOf(c.operation, &detail), c.reason == "a link to outside the drive" ? 52 : 57);
        EXPECT_EQ(detail, c.file + ": " + c.reason);
        // Should a case open its file against expectation, channel 1 would stay in use and the
        // cases after it would fail with 54.
        platform::fileCloseAll();
    }
    // The special files are left as they were.
    EXPECT_TRUE(std::filesystem::is_fifo(driveA / "MAP.HEX"));
    EXPECT_TRUE(std::filesystem::is_symlink(driveA / "SP261219"));
}

// Appending makes the file at the open but fills it at the close, so two writes that form one
// record go out together.
TEST_F(Files, AppendCreatesAndAddsWholeRecordsAtClose) {
    platform::fileOpen(1, "A:D240501", FileMode::Append);
    EXPECT_TRUE(std::filesystem::exists(driveA / "D240501"));
    platform::fileWrite(1, "487800,");
    platform::fileWrite(1, "124830\r\n");
    EXPECT_EQ(readHostFile(driveA / "D240501"), "");  // nothing goes out before the close
    platform::fileClose(1);
    // The lower-case spelling has to find the file made above; a second file would leave the first
    // without the new record.
    platform::fileOpen(1, "A:d240501", FileMode::Append);
    platform::fileWrite(1, "487801,124831\r\n");
    platform::fileClose(1);
    EXPECT_EQ(readHostFile(driveA / "D240501"), "487800,124830\r\n487801,124831\r\n");
}

TEST_F(Files, AKilledProgramLeavesNoPartOfARecord) {
    writeHostFile(driveA / "D240501", "1,2\r\n");
    writeHostFile(driveA / "KANKYO.DAT", "old\r\n");
    // The writing is done in a child, so its channels end with it and the parent can look at the
    // drive afterwards.
    pid_t child = fork();
    if (child == 0) {
        platform::fileOpen(1, "A:D240501", FileMode::Append);
        platform::fileWrite(1, "3,4\r\n");
        platform::fileOpen(2, "A:KANKYO.DAT", FileMode::Output);
        platform::fileWrite(2, "new\r\n");
        _exit(0);  // killed before the channels are closed
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(readHostFile(driveA / "D240501"), "1,2\r\n");
    EXPECT_EQ(readHostFile(driveA / "KANKYO.DAT"), "old\r\n");
    std::vector<std::string> listed;
    // Lists through the program and not through the host: a killed writer may leave a temporary in
    // the directory, but its name is no DOS name and must not be listed.
    for (const platform::DriveEntry& entry : platform::listDrive(*platform::parseDirPattern("A:*.*"))) {
        listed.push_back(entry.name.fileName());
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"D240501", "KANKYO.DAT"}));
}

TEST_F(Files, OutputReplacesTheFileInOnePieceAtClose) {
    writeHostFile(driveA / "moku1", "\"OLD\"\r\n1,2\r\n");
    platform::fileOpen(5, "A:MOKU1", FileMode::Output);
    platform::fileWrite(5, "\"NEW\"\r\n");
    // Until the close the old contents stay in place under the name, so whoever reads the file now
    // gets a whole version.
    EXPECT_EQ(readHostFile(driveA / "moku1"), "\"OLD\"\r\n1,2\r\n");
    platform::fileClose(5);
    // The host's own spelling of the name is kept and no temporary file is left behind.
    EXPECT_EQ(hostNames(driveA), (std::vector<std::string>{"moku1"}));
    EXPECT_EQ(readHostFile(driveA / "moku1"), "\"NEW\"\r\n");

    platform::fileOpen(5, "A:" + platform::sjis("海図.DAT"), FileMode::Output);
    platform::fileWrite(5, "x");
    // Closing all channels has to finish a replacement just as closing the one channel does.
    platform::fileCloseAll();
    EXPECT_EQ(readHostFile(driveA / "海図.DAT"), "x");
}

TEST_F(Files, RecordsAreReadByNumberWithTheFileLength) {
    std::string bytes;
    for (int record = 1; record <= 3; ++record) {
        // Record n consists of twelve bytes of value n, so a read from the wrong position shows at
        // once.
        bytes += std::string(12, static_cast<char>(record));
    }
    writeHostFile(driveA / "MAP.HEX", bytes + "tail");  // 40 bytes: a part record at the end
    platform::fileOpen(1, "A:MAP.HEX", FileMode::Records, 12);
    // The length is in bytes, 3 times 12 and 4 more, and so includes the part record.
    EXPECT_EQ(platform::fileLength(1), 40);
    EXPECT_EQ(platform::fileGetRecord(1, 2), std::string(12, '\x02'));
    EXPECT_EQ(platform::fileGetRecord(1, 3), std::string(12, '\x03'));
    EXPECT_EQ(platform::fileGetRecord(1, 1), std::string(12, '\x01'));
    // Record 4 would start after byte 36, where four of its twelve bytes exist; that counts as
    // past the end. Records are numbered from 1, so number 0 gets a failure of its own, 63.
    EXPECT_EQ(failureOf([] { platform::fileGetRecord(1, 4); }), 62);
    EXPECT_EQ(failureOf([] { platform::fileGetRecord(1, 0); }), 63);
    EXPECT_EQ(failureOf([] { platform::fileReadItem(1); }), 52);
    // Uses a free channel, as channel 1 is still open and would fail with 54 before the record
    // length of 0 could matter.
    EXPECT_EQ(failureOf([] { platform::fileOpen(2, "A:MAP.HEX", FileMode::Records, 0); }), 52);
}

TEST_F(Files, RenameCases) {
    struct Case {
        const char* label;
        std::string from, to;
        int failure;
    };
    // The cases run in order on the same files. The refused ones start mainly from D240503, whose
    // contents are checked at the end to show that none of them moved it. Renaming a file to its
    // own name in lower case counts as a target that exists.
    const std::vector<Case> cases = {
        {"renamed", "A:D240501", "A:DTRIP", 0},
        {"target given without a drive", "A:D240502", "DHOME", 0},
        {"missing file", "A:D991231", "A:DNEW", 53},
        {"target exists", "A:D240503", "A:DOLD", 58},
        {"target exists in another spelling", "A:D240503", "A:DLOWER", 58},
        {"same name", "A:D240503", "A:d240503", 58},
        {"bad new name", "A:D240503", "A:D/../../X", 52},
        {"new name too long", "A:D240503", "A:D12345678", 52},
        {"bad old name", "A:D*", "A:DNEW", 52},
        {"other drive", "A:D240503", "B:DNEW", 52},
    };
    for (const char* name : {"D240501", "D240502", "D240503", "DOLD", "dlower"}) {
        // Each file holds its own first name, so the contents tell later which file went where.
        writeHostFile(driveA / name, name);
    }
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { platform::fileRename(c.from, c.to); }), c.failure) << c.label;
    }
    EXPECT_EQ(readHostFile(driveA / "DTRIP"), "D240501");
    EXPECT_EQ(readHostFile(driveA / "DHOME"), "D240502");
    EXPECT_EQ(readHostFile(driveA / "D240503"), "D240503");
    EXPECT_EQ(readHostFile(driveA / "DOLD"), "DOLD");
    // The names are sorted by byte value, which puts the lower-case name last.
    EXPECT_EQ(hostNames(driveA), (std::vector<std::string>{"D240503", "DHOME", "DOLD", "DTRIP", "dlower"}));
}

// A directory is no file, so SUB does not exist for the program. A bad name is a failure and not a
// plain false.
TEST_F(Files, ExistenceOfFilesDirectoriesAndBadNames) {
    writeHostFile(driveB / "JAPAN1.HEX", "x");
    std::filesystem::create_directory(driveB / "SUB");
    EXPECT_TRUE(platform::fileExists("B:japan1.hex"));
    EXPECT_FALSE(platform::fileExists("A:JAPAN1.HEX"));
    EXPECT_FALSE(platform::fileExists("B:SUB"));
    EXPECT_EQ(failureOf([] { platform::fileExists("B:../A/X"); }), 52);
}

TEST_F(Files, CloseAllClosesEveryChannelAndTheSerialPort) {
    writeHostFile(driveA / "IN", "a");
    platform::fileOpen(1, "A:IN", FileMode::Input);
    platform::fileOpen(15, "A:OUT", FileMode::Output);
    platform::fileWrite(15, "written");
    platform::serialOpen();
    platform::fileCloseAll();
    EXPECT_FALSE(platform::fileIsOpen(1));
    EXPECT_FALSE(platform::fileIsOpen(15));
    EXPECT_FALSE(platform::serialIsOpen());
    // The close of the port is passed on to the backend, and once only.
    EXPECT_EQ(fake.closes, 1);
    // Closing all channels writes out what was held back for channel 15 and does not drop it.
    EXPECT_EQ(readHostFile(driveA / "OUT"), "written");
}

TEST_F(Files, HostErrorsBecomeDeviceFailuresNamingTheFile) {
    // This directory is never created, so the host refuses to make a file in it. That is a device
    // failure, 57, and not the 53 of a missing file.
    platform::setDriveDirectory('A', (root / "vanished").string());
    std::string detail;
    EXPECT_EQ(failureOf([] { platform::fileOpen(1, "A:KANKYO.DAT", FileMode::Output); }, &detail), 57);
    // A search limited to position 0 tests for a beginning; the host's own wording after the name
    // is left open.
    EXPECT_EQ(detail.rfind("A:KANKYO.DAT", 0), 0u) << detail;
    EXPECT_EQ(failureOf([] { platform::fileOpen(1, "A:D240501", FileMode::Append); }), 57);
    // A failed open must leave the channel free for the next one.
    EXPECT_FALSE(platform::fileIsOpen(1));
}

TEST_F(Files, AFullDiskIsFailure61NamingTheFile) {
    // On Linux each write to /dev/full fails for lack of space, so the error comes from the system
    // itself and not from a fault set by the test.
    int fd = open("/dev/full", O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    std::string detail;
    // The descriptor says where to write; the DOS name is there for the failure to report.
    EXPECT_EQ(failureOf([&] { platform::appendWholeToDescriptor(fd, "1,2\r\n", *platform::parseDosName("A:D240501")); },
                        &detail),
              61);
    close(fd);
    EXPECT_EQ(detail.rfind("A:D240501", 0), 0u) << detail;
}

// A disk that fills up in the middle of a record, or fails, leaves every file with whole records:
// an append is cut back to the last whole one, a file written anew keeps its old contents, and no
// temporary is left behind.
TEST_F(Files, AFullOrFailingDiskLeavesWholeRecords) {
    writeHostFile(driveA / "D240501", "1,2\r\n");
    writeHostFile(driveA / "MOKU1", "\"OLD          \"\r\n1,2\r\n");
    struct Case {
        const char* label;
        platform::DiskFault fault;
        int failure;
    };
    // The first number is the room left in bytes, or -1 when room is not the limit; the second is
    // the host error. The record below has 15 bytes, so a room of 4 lets a part of it through, and
    // that part has to be cut off again.
    const std::vector<Case> cases = {
        {"room for part of a record", {4, 0}, 61},
        {"no room at all", {0, 0}, 61},
        {"an I/O error", {-1, EIO}, 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        platform::setDiskFault('A', c.fault);
        platform::fileOpen(1, "A:D240501", FileMode::Append);
        platform::fileWrite(1, "487800,124830\r\n");
        EXPECT_EQ(failureOf([] { platform::fileClose(1); }), c.failure);
        // The channel is free even though its close failed; otherwise the next case could not open
        // it.
        EXPECT_FALSE(platform::fileIsOpen(1));
        platform::fileOpen(2, "A:MOKU1", FileMode::Output);
        platform::fileWrite(2, "\"NEW          \"\r\n3,4\r\n");
        EXPECT_EQ(failureOf([] { platform::fileClose(2); }), c.failure);
        EXPECT_EQ(readHostFile(driveA / "D240501"), "1,2\r\n");
        EXPECT_EQ(readHostFile(driveA / "MOKU1"), "\"OLD          \"\r\n1,2\r\n");
        // The whole directory is compared, hidden names included, so a leftover temporary would
        // show up here.
        EXPECT_EQ(hostNames(driveA), (std::vector<std::string>{"D240501", "MOKU1"}));
    }
    // Room again: the next record goes on after the last whole one.
    platform::setDiskFault('A', {});
    platform::fileOpen(1, "A:D240501", FileMode::Append);
    platform::fileWrite(1, "3,4\r\n");
    platform::fileClose(1);
    EXPECT_EQ(readHostFile(driveA / "D240501"), "1,2\r\n3,4\r\n");
    // Room for exactly one more record.
    platform::setDiskFault('A', {5, 0});
    // The record 5,6 with CR LF takes exactly the five bytes. The room is counted on across
    // closes, so the record after it finds none and fails with 61.
    platform::fileOpen(1, "A:D240501", FileMode::Append);
    platform::fileWrite(1, "5,6\r\n");
    platform::fileClose(1);
    platform::fileOpen(1, "A:D240501", FileMode::Append);
    platform::fileWrite(1, "7,8\r\n");
    EXPECT_EQ(failureOf([] { platform::fileClose(1); }), 61);
    EXPECT_EQ(readHostFile(driveA / "D240501"), "1,2\r\n3,4\r\n5,6\r\n");
}

TEST_F(Files, WritingNeverFollowsALinkOutOfTheDrive) {
    writeHostFile(root / "SECRET", "outside");
    std::filesystem::create_symlink(root / "SECRET", driveA / "DLINK");
    std::filesystem::create_symlink(root / "SECRET", driveA / "KANKYO.DAT");
    // Appending would write into the file behind the link, so the link itself is refused.
    EXPECT_EQ(failureOf([] { platform::fileOpen(1, "A:DLINK", FileMode::Append); }), 57);
    // Writing anew is allowed, because the finished file takes the place of the link and the file
    // behind it is not touched.
    platform::fileOpen(2, "A:KANKYO.DAT", FileMode::Output);
    platform::fileWrite(2, "inside");
    platform::fileClose(2);
    EXPECT_EQ(readHostFile(root / "SECRET"), "outside");
    EXPECT_FALSE(std::filesystem::is_symlink(driveA / "KANKYO.DAT"));
    EXPECT_EQ(readHostFile(driveA / "KANKYO.DAT"), "inside");
}

// A floppy whose SHADOW.HEX links to a private file, or a MOKU1 linked to /etc/passwd, must not
// bring the host's files onto the drive; links that stay inside the drive's directory still work,
// also when the drive's directory is itself reached through a link.
TEST_F(Files, ReadingALinkOutOfTheDriveIsABadFileName) {
    writeHostFile(root / "SECRET", "outside");
    std::filesystem::create_directory(driveB / "SUB");
    writeHostFile(driveB / "JAPAN1.HEX", "inside");
    writeHostFile(driveB / "SUB" / "DEEP.HEX", "deep");
    std::filesystem::create_symlink(root / "SECRET", driveB / "SHADOW.HEX");
    // Passes through the drive's own directory before it climbs out to the root, so a look at the
    // first steps of the path is not enough to judge it.
    std::filesystem::create_symlink("../B/../SECRET", driveB / "DOTDOT.HEX");
    // The first step stays on the drive and the second leaves it, so the whole chain has to be
    // followed.
    std::filesystem::create_symlink("SHADOW.HEX", driveB / "CHAIN.HEX");
    std::filesystem::create_symlink("/etc/passwd", driveA / "MOKU1");
    std::filesystem::create_symlink("JAPAN1.HEX", driveB / "SAME.HEX");
    // An absolute path is no reason to refuse; what counts is where the link ends.
    std::filesystem::create_symlink(driveB / "JAPAN1.HEX", driveB / "FULL.HEX");
    std::filesystem::create_symlink("SUB/DEEP.HEX", driveB / "DEEP.HEX");
    struct Case {
        const char* label;
        std::string name;
        std::string contents;  // empty: refused with 52
    };
    const std::vector<Case> cases = {
        {"a link to a file outside", "B:SHADOW.HEX", ""},
        {"a relative link that climbs out", "B:DOTDOT.HEX", ""},
        {"a link to a link to outside", "B:CHAIN.HEX", ""},
        {"a link to /etc/passwd", "A:MOKU1", ""},
        {"a relative link inside", "B:SAME.HEX", "inside"},
        {"an absolute link inside", "B:FULL.HEX", "inside"},
        {"a link into a folder of the drive", "B:DEEP.HEX", "deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string detail;
        // Both ways of reading are tried. With a record length of 1, record 1 is the first byte,
        // so "inside" is expected as "i".
        for (FileMode mode : {FileMode::Input, FileMode::Records}) {
            const int failure = failureOf([&] { platform::fileOpen(1, c.name, mode, 1); }, &detail);
            if (c.contents.empty()) {
                EXPECT_EQ(failure, 52);
                EXPECT_EQ(detail, c.name + ": a link to outside the drive");
            } else {
                // The channel is read next, which makes sense only if the open went through.
                ASSERT_EQ(failure, 0);
                EXPECT_EQ(mode == FileMode::Input ? platform::fileReadLine(1) : platform::fileGetRecord(1, 1),
                          mode == FileMode::Input ? c.contents : c.contents.substr(0, 1));
            }
            platform::fileCloseAll();
        }
    }
    // COPY reads its source the same way: the private file never reaches drive A:.
    EXPECT_EQ(failureOf([] { platform::runCommandLine("COPY B:SHADOW.HEX A:MAP.HEX"); }), 52);
    // The refused copy must not leave an empty target behind either.
    EXPECT_FALSE(std::filesystem::exists(driveA / "MAP.HEX"));
    platform::runCommandLine("COPY B:SAME.HEX A:MAP.HEX");
    EXPECT_EQ(readHostFile(driveA / "MAP.HEX"), "inside");

    // The drive's directory named through a link of its own.
    std::filesystem::create_directory_symlink(driveB, root / "LINKED-B");
    // The links now resolve to paths under the real directory, not under LINKED-B, so the
    // comparison works only if the drive's own path is resolved as well.
    platform::setDriveDirectory('B', (root / "LINKED-B").string());
    platform::fileOpen(1, "B:SAME.HEX", FileMode::Input);
    EXPECT_EQ(platform::fileReadLine(1), "inside");
    platform::fileClose(1);
    EXPECT_EQ(failureOf([] { platform::fileOpen(1, "B:SHADOW.HEX", FileMode::Input); }), 52);
}

// The temporaries of writes cut short (a program killed while it copied a floppy's file) are
// removed at the start, and only they: a temporary another running program still writes stays, as
// does every other name.
TEST_F(Files, StaleTemporariesAreRemovedAtTheStart) {
    // These have the form of a writer's temporary, a fixed beginning and six letters or digits,
    // and nobody holds them.
    for (const char* name : {".~writing.Ab12Cd", ".~writing.zzzzzz"}) writeHostFile(driveA / name, "stale");
    writeHostFile(driveB / ".~writing.B00000", "stale on B");
    // Near misses that must stay: five characters, eight characters, six with signs among them,
    // and names with another beginning.
    for (const char* name : {".~writing.short", ".~writing.toolong1", ".~writing.ab-cd!", "KEEP.TMP", ".hidden"})
        writeHostFile(driveA / name, "kept");
    // The name fits, but this is a directory, and the link below fits as well; the form of the
    // name alone must not decide.
    std::filesystem::create_directory(driveA / ".~writing.DIR123");
    writeHostFile(root / "TARGET", "outside");
    std::filesystem::create_symlink(root / "TARGET", driveA / ".~writing.LINK12");
    // A writer that still runs holds its temporary locked.
    platform::fileOpen(4, "A:KANKYO.DAT", FileMode::Output);
    platform::fileWrite(4, "being written");
    // Taken while channel 4 is open, so it includes that writer's temporary, whose name the test
    // cannot know beforehand. The expected list is therefore worked out from this one.
    std::vector<std::string> before = hostNames(driveA);

    // Unlike setDriveDirectory in the set-up, startDrive also clears away the leftovers.
    platform::startDrive('A', driveA.string());
    platform::startDrive('B', driveB.string());
    std::vector<std::string> expected;
    for (const std::string& name : before)
        if (name != ".~writing.Ab12Cd" && name != ".~writing.zzzzzz") expected.push_back(name);
    EXPECT_EQ(hostNames(driveA), expected);
    EXPECT_EQ(hostNames(driveB), std::vector<std::string>{});
    EXPECT_EQ(readHostFile(root / "TARGET"), "outside");
    // The close needs its temporary to put the new file in place, so this would show if the start
    // had taken it away.
    platform::fileClose(4);
    EXPECT_EQ(readHostFile(driveA / "KANKYO.DAT"), "being written");
}

TEST_F(Files, AnEventIsTakenBeforeAnOperationStarts) {
    // The key has to be switched on first, for the press below to count as an event.
    platform::enableEvent(platform::EventKey::F10, platform::Switch::On);
    platform::fileOpen(1, "A:D240501", FileMode::Append);
    platform::fileWrite(1, "1,2\r\n");
    platform::KeyPress press;
    press.isEvent = true;
    press.event = platform::EventKey::F10;
    platform::pushKeyPress(press);
    // The event is thrown before the write takes its text, so 3,4 never joins the record. The
    // throw uses the event up, and the close after it goes through with 1,2 alone.
    EXPECT_THROW(platform::fileWrite(1, "3,4\r\n"), platform::KeyEvent);
    platform::fileClose(1);
    EXPECT_EQ(readHostFile(driveA / "D240501"), "1,2\r\n");
}

}  // namespace
