// Destination files A:MOKU1 to A:MOKU12 and the route in use: names, the exact bytes written while
// registering and rewriting, and what listing and loading make of the files they find.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../src/platform/drives/drivefiles.h"
#include "../../src/platform/drives/drives.h"
#include "../../src/platform/files.h"
#include "../../src/platform/text.h"
#include "../../src/route/destination.h"
#include "../../src/route/display.h"
#include "drive_test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::sjis;

// Checks the destination files byte for byte against a temporary directory that stands for drive
// A:. A test puts raw bytes there or calls the route functions, then compares the file or the
// fields of the route table. The fixture maps the drive before each of its tests; afterwards it
// lifts the disk fault, closes the channels, restores the shared active route and deletes the
// directory, so that nothing carries over. The tests go from names through registering, rewriting
// and listing to loading and clearing.
class DestinationFiles : public ::testing::Test {
protected:
    fs::path drive;
    route::ActiveRoute savedRoute;

    void SetUp() override {
        // mkdtemp writes the chosen letters over the X's, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/destination-test-XXXXXX";
        drive = mkdtemp(pattern);
        platform::setDriveDirectory('A', drive.string());
        // The active route is shared by the whole process, and the clearing test changes it in
        // place; this copy is what TearDown puts back.
        savedRoute = route::activeRoute();
    }
    void TearDown() override {
        // The fault goes before the channels are closed, because a close can still write and would
        // fail under it.
        platform::setDiskFault('A', {});
        platform::fileCloseAll();
        route::editActiveRoute() = savedRoute;
        fs::remove_all(drive);
    }

    void writeFile(const char* name, const std::string& bytes) const {
        // The unnamed stream is destroyed at the end of the statement, so the bytes are on the
        // drive before the code under test looks for them. Binary mode keeps CR LF as given.
        std::ofstream(drive / name, std::ios::binary) << bytes;
    }
    std::string readFile(const char* name) const {
        std::ifstream in(drive / name, std::ios::binary);
        // A file that cannot be opened reads as an empty string, so a comparison with expected
        // bytes fails and does not crash.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST(DestinationFileName, SlotNumberWithoutPadding) {
    const struct {
        int slot;
        const char* name;
    } cases[] = {{1, "A:MOKU1"}, {9, "A:MOKU9"}, {10, "A:MOKU10"}, {12, "A:MOKU12"}};
    for (const auto& c : cases) EXPECT_EQ(route::destinationFileName(c.slot), c.name) << c.slot;
}

// The field is 13 bytes wide, counted in bytes and not in characters: OSAKA gets eight blanks, and
// six half-width katakana get seven. A character that would be halved is dropped whole and a blank
// takes its place.
TEST(FittedName, CutAtThirteenBytesWithoutSplittingACharacter) {
    const struct {
        const char* name;
        std::string typed, fitted;
    } cases[] = {
        {"five characters padded", "OSAKA", "OSAKA        "},
        {"twenty characters cut", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLM"},
        {"empty is all blanks", "", "             "},
        {"half-width katakana are one byte", sjis("ｺｳﾍﾞｺｳ"), sjis("ｺｳﾍﾞｺｳ") + "       "},
        // Twelve bytes, then a double-byte character that would need bytes 13 and 14.
        {"a double-byte character across byte 13", "ABCDEFGHIJKL" + sjis("港"), "ABCDEFGHIJKL "},
        {"a double-byte character ending at byte 13", "ABCDEFGHIJK" + sjis("港"), "ABCDEFGHIJK" + sjis("港")},
    };
    for (const auto& c : cases) EXPECT_EQ(route::fittedName(c.typed), c.fitted) << c.name;
}

// The name is stored between double quotes, so a quote inside it would end the item early.
// Double-byte text passes.
TEST(NameIsWritable, QuoteAndCommaWouldBreakTheQuotedItem) {
    EXPECT_TRUE(route::nameIsWritable("KOBE PORT"));
    EXPECT_TRUE(route::nameIsWritable(sjis("神戸港")));
    EXPECT_FALSE(route::nameIsWritable("KOBE\"PORT"));
    EXPECT_FALSE(route::nameIsWritable("KOBE,PORT"));
}

// Here each piece is on the drive as soon as its call returns, with the destination still
// unclosed, so the file is compared between the calls.
TEST_F(DestinationFiles, RegisteringWritesEachPieceAsItComes) {
    writeFile("MOKU4", "\"OLD          \"\r\n1,2\r\n");
    route::DestinationFile file = route::createDestination(4);
    // The old destination stays until the new one has its name.
    EXPECT_EQ(readFile("MOKU4"), "\"OLD          \"\r\n1,2\r\n");
    // Writing the name replaces the whole old file, its waypoint 1,2 included, and pads OSAKA to
    // 13 bytes.
    route::writeName(file, "OSAKA");
    EXPECT_EQ(readFile("MOKU4"), "\"OSAKA        \"\r\n");
    route::appendWaypoint(file, {488062, 124913});
    route::appendWaypoint(file, {-3600, -60});
    EXPECT_EQ(readFile("MOKU4"), "\"OSAKA        \"\r\n488062,124913\r\n-3600,-60\r\n");
    route::closeDestination(file);
    EXPECT_FALSE(platform::fileIsOpen(3));
}

// A piece the drive refuses leaves the file as the piece before left it: the old destination
// while the name is refused, the name and the waypoints so far while a waypoint is; and the next
// piece that goes through makes the whole destination, without the refused one.
TEST_F(DestinationFiles, APieceTheDriveRefusesLeavesTheLastWholeVersion) {
    const std::string kobe = "\"KOBE         \"\r\n486000,124000\r\n";
    writeFile("MOKU2", kobe);
    route::DestinationFile file = route::createDestination(2);
    // A fault of {0, 0} leaves no room for a single byte, which comes out as failure 61, disk
    // full.
    platform::setDiskFault('A', {0, 0});
    EXPECT_EQ(drivetest::failureOf([&] { route::writeName(file, "OSAKA"); }), 61);
    EXPECT_EQ(readFile("MOKU2"), kobe);

    platform::setDiskFault('A', {});
    route::writeName(file, "OSAKA");
    route::appendWaypoint(file, {1, 2});
    // With -1 the room is not the limit; the write fails with the host error EIO and so gives 57
    // and not 61.
    platform::setDiskFault('A', {-1, EIO});
    EXPECT_EQ(drivetest::failureOf([&] { route::appendWaypoint(file, {3, 4}); }), 57);
    EXPECT_EQ(readFile("MOKU2"), "\"OSAKA        \"\r\n1,2\r\n");
    platform::setDiskFault('A', {});
    // The refused waypoint 3,4 must not be kept in memory for a later write: after 1,2 comes 5,6
    // directly.
    route::appendWaypoint(file, {5, 6});
    EXPECT_EQ(readFile("MOKU2"), "\"OSAKA        \"\r\n1,2\r\n5,6\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(drive), fs::directory_iterator()), 1) << "no temporary is left";
    platform::setDiskFault('A', {});
}

TEST_F(DestinationFiles, SavingRewritesTheWholeFileFromTheTable) {
    writeFile("MOKU2", "\"OLD          \"\r\n1,2\r\n3,4\r\n5,6\r\n");
    route::ActiveRoute r;
    r.name = "KOBE         ";
    r.count = 2;
    // Waypoints are numbered from 1, so with a count of 2 the entries 1 and 2 are written.
    r.waypoints[1] = {10, 20};
    r.waypoints[2] = {30, 40};
    r.waypoints[3] = {50, 60};  // past the count: not written
    route::saveDestination(2, r);
    EXPECT_EQ(readFile("MOKU2"), "\"KOBE         \"\r\n10,20\r\n30,40\r\n");
}

// A slot without a file is free, one with a file of no bytes is empty but taken, and one held by
// something unreadable is unusable. Just the missing file may count as free, or registering could
// land on a slot in use.
TEST_F(DestinationFiles, ListingTellsFreeSlotsEmptyFilesAndNames) {
    writeFile("MOKU3", "");
    writeFile("MOKU5", "\"KOBE\"\r\n1,2\r\n");
    // What is no file to read holds the slot too, and the list goes on past it.
    fs::create_directory(drive / "MOKU6");
    // Opening a FIFO that has no writer would normally block, so this also shows that the probe
    // comes back.
    ASSERT_EQ(mkfifo((drive / "MOKU8").c_str(), 0600), 0);
    for (int slot : {6, 8}) {
        SCOPED_TRACE(slot);
        const route::SlotProbe held = route::probeDestination(slot);
        EXPECT_FALSE(held.free);
        EXPECT_TRUE(held.unusable);
        EXPECT_EQ(held.name, "");
    }
    EXPECT_FALSE(route::probeDestination(5).unusable);
    const route::SlotProbe missing = route::probeDestination(1);
    EXPECT_TRUE(missing.free);
    EXPECT_EQ(missing.name, "");
    const route::SlotProbe empty = route::probeDestination(3);
    EXPECT_FALSE(empty.free);
    EXPECT_TRUE(empty.empty);
    EXPECT_EQ(empty.name, "");
    const route::SlotProbe named = route::probeDestination(5);
    EXPECT_FALSE(named.free);
    EXPECT_FALSE(named.empty);
    // The probe gives the name as it stands in the file; loading is what pads it to 13 bytes.
    EXPECT_EQ(named.name, "KOBE");
    EXPECT_FALSE(platform::fileIsOpen(3));
}

TEST_F(DestinationFiles, LoadingFillsTheTable) {
    const struct {
        const char* name;
        std::string file;
        std::string routeName;
        int count;
        core::Position first, last;
    } cases[] = {
        {"one waypoint", "\"OSAKA        \"\r\n488062,124913\r\n", "OSAKA        ", 1, {488062, 124913},
         {488062, 124913}},
        {"a shorter name is padded", "\"KOBE\"\r\n1,2\r\n3,4\r\n", "KOBE         ", 2, {1, 2}, {3, 4}},
        {"a longer name is cut", "\"ABCDEFGHIJKLMNOP\"\r\n1,2\r\n", "ABCDEFGHIJKLM", 1, {1, 2}, {1, 2}},
        {"no final line end", "\"A\"\r\n1,2\r\n-5,-6", "A            ", 2, {1, 2}, {-5, -6}},
        {"eleven waypoints load the first ten",
         "\"A\"\r\n1,1\r\n2,2\r\n3,3\r\n4,4\r\n5,5\r\n6,6\r\n7,7\r\n8,8\r\n9,9\r\n10,10\r\n11,11\r\n",
         "A            ", 10, {1, 1}, {10, 10}},
    };
    for (const auto& c : cases) {
        writeFile("MOKU7", c.file);
        route::ActiveRoute r;
        // Loading aims nextTarget at the first waypoint but leaves nextIndex alone, which the
        // check for 0 below relies on.
        r.nextIndex = 0;
        route::loadDestination(7, r);
        EXPECT_EQ(r.name, c.routeName) << c.name;
        EXPECT_EQ(r.count, c.count) << c.name;
        EXPECT_EQ(r.waypoints[1], c.first) << c.name;
        EXPECT_EQ(r.waypoints[c.count], c.last) << c.name;
        EXPECT_EQ(r.finalDestination, c.last) << c.name;
        EXPECT_EQ(r.nextTarget, c.first) << c.name;
        EXPECT_EQ(r.nextIndex, 0) << c.name;
        EXPECT_FALSE(platform::fileIsOpen(3)) << c.name;
    }
}

TEST_F(DestinationFiles, ClearingKeepsTheWaypointsAndTheFiles) {
    writeFile("MOKU1", "\"A\"\r\n1,2\r\n3,4\r\n");
    route::loadDestination(1, route::editActiveRoute());
    route::editActiveRoute().nextIndex = 2;
    // The measured leg is kept apart from the route table, so clearing has to reset it too; values
    // other than 0 make that visible.
    route::setMeasuredLeg(3.5f, 90);
    route::clearActiveRoute();
    const route::ActiveRoute& r = route::activeRoute();
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.nextIndex, 0);
    // A cleared name is 13 blanks, the same width as a loaded one, and not an empty string.
    EXPECT_EQ(r.name, "             ");
    EXPECT_EQ(r.finalDestination, core::Position{});
    EXPECT_EQ(r.nextTarget, core::Position{});
    // The old entries stay in the table; the count of 0 is what puts them out of use.
    EXPECT_EQ(r.waypoints[2], (core::Position{3, 4}));
    EXPECT_EQ(route::leg().legDistance, 0);
    EXPECT_EQ(route::leg().legBearing, 0);
    EXPECT_EQ(readFile("MOKU1"), "\"A\"\r\n1,2\r\n3,4\r\n");
}

}  // namespace
