// The GPX exchange: drive A:'s files out as GPX and a GPX route in as a destination, through real
// files in a temporary drive.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <stdexcept>
#include <string>

#include "../../src/exchange/gpx.h"
#include "../../src/platform/text.h"
#include "drive_test_support.h"

namespace {

using platform::sjis;

// Checks how track, mark and destination files on a temporary drive become GPX text, and how a GPX
// file becomes a destination file. Export tests write into driveA and search the text from
// gpxOfDriveA for fragments; import tests pass a file made by gpxFile to routeOfGpx, and several
// hand the route to saveAsDestination and look at the MOKU file. Drive files hold whole seconds of
// arc, longitude first, while GPX names latitude first in degrees, so expected pairs are swapped
// and scaled by 3600. Refused input must throw std::runtime_error and leave no destination file.
class Gpx : public drivetest::DriveTest {
protected:
    // Puts the XML declaration in front of the body, so a DOCTYPE passed in stands after it, where
    // XML allows one. The name matters too: its stem becomes the route's name when the GPX holds
    // none.
    std::string gpxFile(const std::string& name, const std::string& body) {
        const std::filesystem::path path = root / name;
        writeHostFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
        return path.string();
    }
};

TEST_F(Gpx, ExportHoldsEveryMarkRoutePointAndTrackPoint) {
    // The third record lies south and west: -3600 / 3600 gives lat -1.0000000 and -100 / 3600
    // gives lon -0.0277778, so the sign must survive where the whole degrees are 0.
    writeHostFile(driveA / "D261220", "486000,126000\r\n486060,126030\r\n-100,-3600\r\n");
    writeHostFile(driveA / "DTRIP", "1,2\r\n3");  // the last record is cut short
    // The mark's name is built from the digits in the file name and the quoted time: 261220 and
    // 09:15 give "2026-12-20 09:15". Its longitude is 486010 / 3600 = 135.0027778.
    writeHostFile(driveA / "SP261220", "486010,126010,\"09:15\"\r\n");
    // The name is padded to 13 characters in the file and must come out trimmed. Points carry no
    // names here, so the second one is exported as WP-2, at 487000 / 3600 = 135.2777778.
    writeHostFile(driveA / "MOKU3", "\"HOME         \"\r\n486000,126000\r\n487000,127000\r\n");
    writeHostFile(driveA / "MOKU4", "");  // in use, but without a name: no route
    writeHostFile(driveA / "KANKYO.DAT", "\"x\"\r\n");
    const std::string gpx = exchange::gpxOfDriveA();
    // Fragments that span line ends pin the nesting as well as the values: DTRIP's segment must
    // close straight after its one point, which shows that the lone 3 made no second one.
    for (const char* expected : {
             "<gpx version=\"1.1\" creator=\"navigator\" xmlns=\"http://www.topografix.com/GPX/1/1\">",
             "<wpt lat=\"35.0027778\" lon=\"135.0027778\">\n    <name>2026-12-20 09:15</name>",
             "<name>HOME</name>\n    <number>3</number>",
             "<rtept lat=\"35.2777778\" lon=\"135.2777778\">\n      <name>WP-2</name>",
             "<name>D261220</name>", "<trkpt lat=\"-1.0000000\" lon=\"-0.0277778\"/>",
             "<name>DTRIP</name>\n    <trkseg>\n      <trkpt lat=\"0.0005556\" lon=\"0.0002778\"/>\n    </trkseg>",
         })
        EXPECT_NE(gpx.find(expected), std::string::npos) << "missing: " << expected << "\nin:\n" << gpx;
    // Searching for the number is enough, since a route is exported with the digit of its MOKU
    // file.
    EXPECT_EQ(gpx.find("<number>4</number>"), std::string::npos) << "an empty destination file is no route";
    EXPECT_LT(gpx.find("<wpt"), gpx.find("<rte>"));
    EXPECT_LT(gpx.find("<rte>"), gpx.find("<trk>")) << "GPX 1.1 orders waypoints, routes, tracks";
}

// A file the export cannot read is named and left out, and the rest of the drive is exported: a
// destination with an odd number of items, a track file linked to outside the drive. Every name
// is UTF-8, also that of a mark file whose name is no date.
TEST_F(Gpx, ExportLeavesOutWhatCannotBeReadAndConvertsEveryName) {
    writeHostFile(driveA / "MOKU3", "\"ODD          \"\r\n486000,126000\r\n487000\r\n");
    writeHostFile(driveA / "MOKU5", "\"FINE         \"\r\n1,2\r\n");
    // As a track point this would give latitude 456 / 3600 = 0.1266667. That text is searched for
    // below, to show that nothing was read through the link, not even under another name.
    writeHostFile(root / "PRIVATE", "123,456\r\n");
    std::filesystem::create_symlink(root / "PRIVATE", driveA / "DLINKED");
    writeHostFile(driveA / "D261220", "10,20\r\n");
    writeHostFile(driveA / "SPﾎｰﾑ", "30,40,\"10:15\"\r\n");
    std::vector<std::string> problems;
    std::string gpx;
    EXPECT_NO_THROW(gpx = exchange::gpxOfDriveA(&problems));
    // The whole list is compared, so an extra complaint about a readable file fails as well, and
    // so does a change of order: destinations are reported before tracks.
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "A:MOKU3 left out: failure 62 (input past end of file): A:MOKU3",
                            "A:DLINKED left out: failure 52 (bad file name or number): A:DLINKED: a link to outside the drive",
                        }));
    for (const char* expected : {"<name>SPﾎｰﾑ 10:15</name>", "<name>FINE</name>", "<name>D261220</name>"})
        EXPECT_NE(gpx.find(expected), std::string::npos) << "missing: " << expected << "\nin:\n" << gpx;
    for (const char* unexpected : {"ODD", "DLINKED", "0.1266667"})
        EXPECT_EQ(gpx.find(unexpected), std::string::npos) << "present: " << unexpected << "\nin:\n" << gpx;
}

TEST_F(Gpx, ImportWritesTheDestinationFile) {
    const std::string path = gpxFile("harbour.gpx",
        "<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
        "<wpt lat=\"35\" lon=\"135\"/>"
        "<rte><name>Kobe &amp; back</name>"
        "<rtept lat=\"34.5\" lon=\"135.25\"/><rtept lat=\"-0.0002778\" lon=\"-135.0001389\"/></rte></gpx>");
    // 135.25 * 3600 = 486900 and 34.5 * 3600 = 124200. The second longitude comes to about
    // -486000.5 and must be written as -486001, where cutting off the fraction would give -486000.
    // The 11 characters of "Kobe & back", its entity decoded, are padded with two blanks to 13.
    exchange::saveAsDestination(exchange::routeOfGpx(path), 7);
    EXPECT_EQ(readHostFile(driveA / "MOKU7"), "\"Kobe & back  \"\r\n486900,124200\r\n-486001,-1\r\n")
        << "the route before the waypoints; the nearest second, halves away from zero";
}

TEST_F(Gpx, ImportTakesWaypointsOrATrackWithoutARoute) {
    // The name "a" belongs to one waypoint and must not become the route's name.
    exchange::GpxRoute points = exchange::routeOfGpx(gpxFile("marks.gpx",
        "<gpx><wpt lat=\"1\" lon=\"2\"><name>a</name></wpt><wpt lat=\"3\" lon=\"4\"/></gpx>"));
    EXPECT_EQ(points.name, "marks") << "without any name, the file's";
    ASSERT_EQ(points.points.size(), 2u);
    EXPECT_EQ(points.points[1], (core::Position{4 * 3600, 3 * 3600}));

    // The points of both segments are joined into one list; the break between them is not kept.
    exchange::GpxRoute track = exchange::routeOfGpx(gpxFile("t.gpx",
        "<gpx><trk><name>T</name><trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg>"
        "<trkseg><trkpt lat=\"2\" lon=\"2\"/></trkseg></trk></gpx>"));
    EXPECT_EQ(track.name, "T");
    EXPECT_EQ(track.points.size(), 2u);
}

// An empty route or track (a route not yet planned) hides nothing after it: the first route that
// has points, else the waypoints, else the first track that has points.
TEST_F(Gpx, ImportPassesOverEmptyRoutesAndTracks) {
    // Each case also fixes where the name comes from: the route that was taken, else the
    // document's metadata, else the file, which is "t" here. The name of an empty route or track
    // that was passed over must not stick.
    const struct {
        const char* name;
        const char* body;
        const char* routeName;
        core::Position first;
    } cases[] = {
        {"an empty route before a route",
         "<gpx><rte><name>Empty</name></rte><wpt lat=\"9\" lon=\"9\"/><rte><name>Second</name>"
         "<rtept lat=\"1\" lon=\"2\"/></rte></gpx>", "Second", {2 * 3600, 3600}},
        {"an empty route before waypoints",
         "<gpx><rte><name>Empty</name></rte><wpt lat=\"3\" lon=\"4\"/></gpx>", "t", {4 * 3600, 3 * 3600}},
        {"empty routes and an empty track before a track",
         "<gpx><metadata><name>Doc</name></metadata><rte/><rte><name>E</name></rte><trk><name>E</name><trkseg/></trk>"
         "<trk><trkseg><trkpt lat=\"5\" lon=\"6\"/></trkseg></trk></gpx>", "Doc", {6 * 3600, 5 * 3600}},
    };
    for (const auto& c : cases) {
        exchange::GpxRoute route;
        // An exception is caught for each case, so the failure carries the case's name and the
        // remaining cases still run.
        try {
            route = exchange::routeOfGpx(gpxFile("t.gpx", c.body));
        } catch (const std::runtime_error& error) {
            ADD_FAILURE() << c.name << ": " << error.what();
            continue;
        }
        EXPECT_EQ(route.name, c.routeName) << c.name;
        // Stops the test if there is no point, because the next line reads the first element.
        ASSERT_EQ(route.points.size(), 1u) << c.name;
        EXPECT_EQ(route.points[0], c.first) << c.name;
    }
    EXPECT_THROW(exchange::routeOfGpx(gpxFile("t.gpx", "<gpx><rte/><trk><trkseg/></trk></gpx>")), std::runtime_error)
        << "a file of empty routes and tracks holds nothing to import";
}

TEST_F(Gpx, ImportRefusesWhatCannotBeADestinationAndWritesNothing) {
    std::string eleven;
    // One point more than a destination holds, with longitudes 0 to 10, all valid, so that only
    // the count can be the reason for refusal.
    for (int i = 0; i < 11; ++i) eleven += "<rtept lat=\"1\" lon=\"" + std::to_string(i) + "\"/>";
    struct Case {
        const char* name;
        std::string body;
        const char* message;
    } cases[] = {
        {"eleven points", "<gpx><rte>" + eleven + "</rte></gpx>", "the route has 11 points, and a destination holds at most 10"},
        {"no point", "<gpx><metadata/></gpx>", "holds no route, waypoint or track point"},
        {"not XML", "<gpx><rte>", "cannot be read as XML"},
        {"not GPX", "<kml/>", "is no GPX file"},
        {"latitude past the pole", "<gpx><wpt lat=\"90.5\" lon=\"0\"/></gpx>", "the lat of a point is '90.5'"},
        {"longitude not a number", "<gpx><wpt lat=\"1\" lon=\"east\"/></gpx>", "the lon of a point is 'east'"},
        {"coordinate missing", "<gpx><wpt lat=\"1\"/></gpx>", "the lon of a point is ''"},
    };
    for (const Case& c : cases) {
        try {
            // Both calls stand inside the try, so a refusal counts whether it comes from reading
            // the GPX or from saving the destination.
            exchange::saveAsDestination(exchange::routeOfGpx(gpxFile("bad.gpx", c.body)), 2);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.name << ": " << error.what();
        }
        // All cases aim at destination 2, so a file left behind by one would also show up in the
        // cases after it.
        EXPECT_FALSE(std::filesystem::exists(driveA / "MOKU2")) << c.name;
    }
}

// Hostile files are refused before they can cost much: a DOCTYPE or an entity (GPX has no DTD, and
// one entity used many times grows to gigabytes), a file larger than any route needs, a path that
// is no file (a FIFO would block the import for ever), a coordinate that is no decimal number.
// libxml2 says nothing of them on standard error.
TEST_F(Gpx, ImportRefusesHostileFilesAtOnceAndQuietly) {
    // Expanded, the name would be 4000 * 50,000 = 200 million characters, yet the file has only
    // about 150 kB. It passes the size limit, so the DOCTYPE itself has to be what stops it.
    std::string entities = "<!DOCTYPE gpx [<!ENTITY a \"" + std::string(4000, 'a') + "\">]>\n<gpx><rte><name>";
    for (int i = 0; i < 50000; ++i) entities += "&a;";
    entities += "</name><rtept lat=\"1\" lon=\"2\"/></rte></gpx>";
    // Valid on its own, so that the DOCTYPE put before it is the only ground for refusal.
    const std::string wellFormed = "<gpx><rte><rtept lat=\"1\" lon=\"2\"/></rte></gpx>";
    // Without the FIFO its case would test a missing path instead, so the test stops here if it
    // cannot be made.
    ASSERT_EQ(mkfifo((root / "pipe.gpx").c_str(), 0600), 0);
    // 5 << 20 is 5242880 bytes of blanks, above the limit of 4194304. The content is otherwise a
    // proper GPX file with one waypoint, so only its size can be refused.
    writeHostFile(root / "large.gpx", "<gpx>" + std::string(5 << 20, ' ') + "<wpt lat=\"1\" lon=\"2\"/></gpx>");
    struct Case {
        const char* name;
        std::string path;
        const char* message;
    } cases[] = {
        {"an entity used 50,000 times", gpxFile("entities.gpx", entities), "has a DOCTYPE"},
        {"a DOCTYPE alone", gpxFile("doctype.gpx", "<!DOCTYPE gpx SYSTEM \"http://example.invalid/gpx.dtd\">" + wellFormed),
         "has a DOCTYPE"},
        {"a hexadecimal latitude", gpxFile("hex.gpx", "<gpx><wpt lat=\"0x22\" lon=\"2\"/></gpx>"), "the lat of a point is '0x22'"},
        {"an exponent", gpxFile("exponent.gpx", "<gpx><wpt lat=\"1\" lon=\"1e1\"/></gpx>"), "the lon of a point is '1e1'"},
        {"infinity", gpxFile("inf.gpx", "<gpx><wpt lat=\"inf\" lon=\"1\"/></gpx>"), "the lat of a point is 'inf'"},
        {"more than a route needs", (root / "large.gpx").string(), "bytes: a GPX file to import has at most 4194304"},
        {"a FIFO", (root / "pipe.gpx").string(), "is not a regular file"},
        {"a folder", root.string(), "is not a regular file"},
        {"not XML", gpxFile("broken.gpx", "<gpx><rte>&undefined;"), "cannot be read as XML"},
    };
    // Should a FIFO be opened as a file, a writer comes after a while, so the test ends either way.
    std::promise<void> done;
    // Waits for the loop to finish, at most 1.5 seconds. That is longer than the one second
    // allowed for a case, so an import stuck on the FIFO is released but still fails its time
    // check.
    std::thread writer([this, finished = done.get_future()] {
        if (finished.wait_for(std::chrono::milliseconds(1500)) == std::future_status::ready) return;
        // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody has it open for
        // reading, so this thread cannot hang itself. If a reader is waiting, the open releases it
        // and the close gives it end of file.
        const int fd = ::open((root / "pipe.gpx").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    // Checks in this loop are EXPECT, not ASSERT: an ASSERT would return before the join, and
    // destroying a thread that is still joinable ends the whole program.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        // Each capture must be fetched before the next begins, as googletest allows one at a time;
        // the catch below lets a refused case reach that point.
        testing::internal::CaptureStderr();
        try {
            exchange::saveAsDestination(exchange::routeOfGpx(c.path), 2);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_FALSE(std::filesystem::exists(driveA / "MOKU2"));
    }
    // Wakes the writer early, so the join does not sit out the rest of its 1.5 seconds.
    done.set_value();
    writer.join();
    // Decimal numbers as GPX writes them still go in: signs, no integer part, blanks around.
    const exchange::GpxRoute plain = exchange::routeOfGpx(gpxFile("plain.gpx",
        "<gpx><wpt lat=\"+1.5\" lon=\" -.5 \"/><wpt lat=\"2.\" lon=\"3\"/></gpx>"));
    ASSERT_EQ(plain.points.size(), 2u);
    // Longitude first: -0.5 * 3600 = -1800 and 1.5 * 3600 = 5400.
    EXPECT_EQ(plain.points[0], (core::Position{-1800, 5400}));
}

// The length is counted in Shift-JIS bytes, not characters: three half-width katakana take 3 and
// three full-width ones 6, leaving 4 blanks up to 13. Twelve letters and one full-width character
// would need 14, so that character is dropped and a blank fills the last byte. A quote is replaced
// because the name stands between quotes in the file.
TEST(GpxNames, BetweenShiftJisAndUtf8) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string destination;  // Shift-JIS, 13 bytes
    } cases[] = {
        {"short names are padded", "HOME", "HOME         "},
        {"long names are cut", "A very long harbour name", "A very long h"},
        {"katakana, half and full width", "ﾎｰﾑホーム", sjis("ﾎｰﾑホーム") + "    "},
        {"a double-byte character that would be cut in half goes whole", "ABCDEFGHIJKLホ", "ABCDEFGHIJKL "},
        {"no Shift-JIS form: replaced", "Café ☃", "Caf? ?       "},
        {"quote and comma: replaced", "a\"b,c", "a?b?c        "},
        {"a line end: replaced", "a\nb", "a?b          "},
    };
    for (const Case& c : cases) EXPECT_EQ(exchange::destinationNameOf(c.utf8), c.destination) << c.name;

    EXPECT_EQ(exchange::gpxText(sjis("ホーム")), "ホーム");
    // The literal is split because a hexadecimal escape takes every hex digit that follows, and
    // the b would become part of it.
    EXPECT_EQ(exchange::gpxText("a\x01\x7f" "b"), "a??b") << "XML holds no control characters";
    EXPECT_EQ(exchange::gpxText("\x83"), "?") << "half a character is replaced";
}

}  // namespace
