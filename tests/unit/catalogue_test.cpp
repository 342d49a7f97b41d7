// The track catalogue: today's entry, and the entries the listing of drive A: gives, from drives of
// different contents.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "../support/fake_backend.h"
#include "drive_test_support.h"
#include "platform/text.h"
#include "track/catalogue.h"

namespace {

// Builds the track catalogue from temporary folders standing in for drive A: and compares its
// entries, marks and error messages with fixed expectations. Entry 0 is today's track, made from
// the clock; the entries after it come from the drive's listing, newest first, and trackCount
// counts both kinds. Building writes the listing to TEMPF on the same drive, so a drive that
// cannot be written ends the program. The catalogue is one shared object that buildTrackCatalogue
// fills, so a test has to arrange the files before building and read the entries after.
TEST(TrackCatalogue, TodaysEntryNamesTheDayOfTheClock) {
    testsupport::InstalledBackend backend;
    char pattern[] = "/tmp/navigator-catalogue-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    platform::setDriveDirectory('A', root.string());
    backend.clock = {2027, 1, 5, 23, 59, 0, 0};
    track::buildTrackCatalogue();
    const track::TrackCatalogue& catalogue = track::trackCatalogue();
    EXPECT_EQ(catalogue.trackEntries[0], platform::sjis("D270105   本日  "));
    EXPECT_EQ(catalogue.trackEntries[0].size(), 16u);
    EXPECT_EQ(catalogue.trackMarks[0], ' ');
    EXPECT_EQ(catalogue.trackCount, 1);
    std::filesystem::remove_all(root);
}

// A line of the listing: name, extension, size, date and time in their columns.
std::string line(const char* name, const char* extension, const char* size, const char* date, const char* time) {
    // The columns are fixed: the name starts at 0, the extension at 9, the size at 13, the date at
    // 23 and the time at 34, which puts the time's colon at 36. Callers have to pad each part to
    // its full width.
    return std::string(name) + " " + extension + " " + size + " " + date + "   " + time;
}

TEST(TrackCatalogue, ListingItemsThatDescribeFiles) {
    struct Case {
        const char* label;
        std::string item;
        // An entry is the 8-character name field followed directly by the 8-character date, 16 in
        // all; the extension and size are left out. Items that are not files give no entry.
        std::optional<std::string> entry;
    };
    const std::vector<Case> cases = {
        {"track file", line("D261220 ", "   ", "       24", "26-12-20", "09:05"), "D261220 26-12-20"},
        {"titled track", line("DCRUISE ", "   ", "       10", "26-12-19", "18:40"), "DCRUISE 26-12-19"},
        {"file with an extension", line("DATA    ", "TXT", "        0", "25-01-02", "00:00"), "DATA    25-01-02"},
        {"directory", line("DSUB    ", "   ", "<DIR>    ", "26-12-01", "10:00"), std::nullopt},
        {"heading", " Directory of  A:\\", std::nullopt},
        {"total", "        2 File(s)   1234567 bytes free", std::nullopt},
        {"one short of the time's colon", line("D261220 ", "   ", "       24", "26-12-20", "09").substr(0, 36),
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(track::catalogueEntryOfListingItem(c.item), c.entry) << c.label;
    }
}

class Catalogue : public drivetest::DriveTest {
protected:
    void file(const std::string& name, int day, int minute = 0) {
        writeHostFile(driveA / name, "1,2\r\n");
        // Has to come after the write, which sets the file's time to the present.
        modified(driveA / name, day, minute);
    }

    // A local time on a day of December 2026.
    static void modified(const std::filesystem::path& path, int day, int minute) {
        std::tm local{};
        // tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026.
        local.tm_year = 126;
        local.tm_mon = 11;
        local.tm_mday = day;
        local.tm_hour = 10;
        local.tm_min = minute;
        // Leaves it to mktime to find out whether summer time applies, so the hour stays 10 local
        // time in any zone.
        local.tm_isdst = -1;
        const std::time_t when = std::mktime(&local);
        timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    static std::vector<std::string> listedEntries() {
        track::buildTrackCatalogue();
        const track::TrackCatalogue& catalogue = track::trackCatalogue();
        std::vector<std::string> entries;
        // Starts at 1 to pass over today's entry, which depends on the clock and not on the files.
        for (int i = 1; i < catalogue.trackCount; ++i) {
            entries.push_back(catalogue.trackEntries[i]);
            EXPECT_EQ(catalogue.trackMarks[i], ' ') << i;
        }
        return entries;
    }
};

TEST_F(Catalogue, EntriesOfTheDrive) {
    struct Case {
        const char* label;
        std::function<void()> fill;
        std::vector<std::string> entries;
    };
    const std::vector<Case> cases = {
        {"an empty drive lists nothing but today", [] {}, {}},
        {"a D directory is not listed, nor a file of another name",
         [this] {
             std::filesystem::create_directory(driveA / "DSUB");
             modified(driveA / "DSUB", 1, 0);
             file("D261219", 19);
             file("SP261219", 19);
         },
         {"D261219 26-12-19"}},
        {"a titled track by its name, newest first",
         [this] {
             file("D261218", 18);
             file("DCRUISE", 19);
         },
         {"DCRUISE 26-12-19", "D261218 26-12-18"}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty drive; files left from the case before would appear in
        // its listing.
        std::filesystem::remove_all(driveA);
        std::filesystem::create_directories(driveA);
        c.fill();
        EXPECT_EQ(listedEntries(), c.entries) << c.label;
    }
}

// With more track files than the catalogue holds, the newest 99 are kept: a new day's track is
// never the one left out.
TEST_F(Catalogue, OfMoreThanNinetyNineFilesTheNewestAreListed) {
    for (int i = 1; i <= 120; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "D%03d", i);
        // Gives each file a later time than the one before: D059 is from day 1 at 10:59, D060 from
        // day 2 at 10:00 and D120 from day 3 at 10:00. The newest 99 of the 120 are therefore D120
        // down to D022.
        file(name, 1 + i / 60, i % 60);
    }
    const std::vector<std::string> entries = listedEntries();
    // Stops the test here on a wrong size, since front() and back() must not be called on an empty
    // vector.
    ASSERT_EQ(entries.size(), 99u);
    EXPECT_EQ(entries.front(), "D120    26-12-03");
    EXPECT_EQ(entries.back(), "D022    26-12-01");
    // 99 files and today's entry make 100, so the last one used is number 99 and number 100 stays
    // empty.
    EXPECT_EQ(track::trackCatalogue().trackCount, 100);
    EXPECT_EQ(track::trackCatalogue().trackEntries[100], "");
}

// A drive A: that cannot take the listing stops the program with the missing listing's screen,
// and standard error says why: the drive is full, or cannot be written, and where it lives.
TEST_F(Catalogue, AnUnwritableDriveStopsWithTheReasonAndTheFolder) {
    struct Case {
        const char* label;
        platform::DiskFault fault;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"full", {0, 0}, "is full: failure 61 (disk full): A:TEMPF: No space left on device"},
        {"read-only", {-1, EROFS}, "cannot be written: failure 57 (device I/O error): A:TEMPF: Read-only file system"},
    };
    file("D261219", 19);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        platform::setDiskFault('A', c.fault);
        testing::internal::CaptureStderr();
        EXPECT_THROW(track::buildTrackCatalogue(), platform::ProgramEnded);
        // Ends the capture as well as returning the text, so it has to run before the next round
        // starts a new one.
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "navigator: drive A: (" + driveA.string() + ") " + c.reason + "\n");
        EXPECT_EQ(platform::textRow(1).substr(0, 5), "TEMPF");
    }
    // A folder in the listing's place is named as the reason.
    platform::setDiskFault('A', {});
    // The disk fault is lifted first, so the folder standing where the listing file should go is
    // the only thing left to fail.
    std::filesystem::create_directory(driveA / "TEMPF");
    testing::internal::CaptureStderr();
    EXPECT_THROW(track::buildTrackCatalogue(), platform::ProgramEnded);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "navigator: drive A: (" + driveA.string() + ") cannot be written: failure 57 (device I/O error): A:TEMPF: Is a directory\n");
}

TEST_F(Catalogue, MarksToggleAndAreClearedTogether) {
    file("D261219", 19);
    track::buildTrackCatalogue();
    // The result is the new state: true when the entry is now marked, false when the mark has been
    // taken off.
    EXPECT_TRUE(track::toggleTrackMark(1));
    EXPECT_FALSE(track::toggleTrackMark(1));
    EXPECT_TRUE(track::toggleTrackMark(0));
    // An entry beyond the listing was never filled: its first toggle gives " ", as for any mark
    // that is not " ".
    EXPECT_FALSE(track::toggleTrackMark(150));
    track::clearTrackMarks();
    const track::TrackCatalogue& catalogue = track::trackCatalogue();
    EXPECT_EQ(catalogue.trackMarks[0], ' ');
    EXPECT_EQ(catalogue.trackMarks[1], ' ');
    // One file makes a count of 2, so entry 2 lies beyond the listing: clearing reaches past the
    // entries in use.
    EXPECT_EQ(catalogue.trackMarks[2], ' ');
}

}  // namespace
