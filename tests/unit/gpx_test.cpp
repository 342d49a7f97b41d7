// The GPX exchange: drive A:'s files out as GPX and a GPX route in as a destination, through real
// files in a temporary drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "../../src/exchange/gpx.h"
#include "../../src/platform/text.h"
#include "drive_test_support.h"

namespace {

using platform::sjis;

class Gpx : public drivetest::DriveTest {
protected:
    std::string gpxFile(const std::string& name, const std::string& body) {
        const std::filesystem::path path = root / name;
        writeHostFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
        return path.string();
    }
};

TEST_F(Gpx, ExportHoldsEveryMarkRoutePointAndTrackPoint) {
    writeHostFile(driveA / "D261220", "486000,126000\r\n486060,126030\r\n-100,-3600\r\n");
    writeHostFile(driveA / "DTRIP", "1,2\r\n3");  // the last record is cut short
    writeHostFile(driveA / "SP261220", "486010,126010,\"09:15\"\r\n");
    writeHostFile(driveA / "MOKU3", "\"HOME         \"\r\n486000,126000\r\n487000,127000\r\n");
    writeHostFile(driveA / "MOKU4", "");  // in use, but without a name: no route
    writeHostFile(driveA / "KANKYO.DAT", "\"x\"\r\n");
    const std::string gpx = exchange::gpxOfDriveA();
    for (const char* expected : {
             "<gpx version=\"1.1\" creator=\"navigator\" xmlns=\"http://www.topografix.com/GPX/1/1\">",
             "<wpt lat=\"35.0027778\" lon=\"135.0027778\">\n    <name>2026-12-20 09:15</name>",
             "<name>HOME</name>\n    <number>3</number>",
             "<rtept lat=\"35.2777778\" lon=\"135.2777778\">\n      <name>WP-2</name>",
             "<name>D261220</name>", "<trkpt lat=\"-1.0000000\" lon=\"-0.0277778\"/>",
             "<name>DTRIP</name>\n    <trkseg>\n      <trkpt lat=\"0.0005556\" lon=\"0.0002778\"/>\n    </trkseg>",
         })
        EXPECT_NE(gpx.find(expected), std::string::npos) << "missing: " << expected << "\nin:\n" << gpx;
    EXPECT_EQ(gpx.find("<number>4</number>"), std::string::npos) << "an empty destination file is no route";
    EXPECT_LT(gpx.find("<wpt"), gpx.find("<rte>"));
    EXPECT_LT(gpx.find("<rte>"), gpx.find("<trk>")) << "GPX 1.1 orders waypoints, routes, tracks";
}

TEST_F(Gpx, ImportWritesTheDestinationFile) {
    const std::string path = gpxFile("harbour.gpx",
        "<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
        "<wpt lat=\"35\" lon=\"135\"/>"
        "<rte><name>Kobe &amp; back</name>"
        "<rtept lat=\"34.5\" lon=\"135.25\"/><rtept lat=\"-0.0002778\" lon=\"-135.0001389\"/></rte></gpx>");
    exchange::saveAsDestination(exchange::routeOfGpx(path), 7);
    EXPECT_EQ(readHostFile(driveA / "MOKU7"), "\"Kobe & back  \"\r\n486900,124200\r\n-486001,-1\r\n")
        << "the route before the waypoints; the nearest second, halves away from zero";
}

TEST_F(Gpx, ImportTakesWaypointsOrATrackWithoutARoute) {
    exchange::GpxRoute points = exchange::routeOfGpx(gpxFile("marks.gpx",
        "<gpx><wpt lat=\"1\" lon=\"2\"><name>a</name></wpt><wpt lat=\"3\" lon=\"4\"/></gpx>"));
    EXPECT_EQ(points.name, "marks") << "without any name, the file's";
    ASSERT_EQ(points.points.size(), 2u);
    EXPECT_EQ(points.points[1], (core::Position{4 * 3600, 3 * 3600}));

    exchange::GpxRoute track = exchange::routeOfGpx(gpxFile("t.gpx",
        "<gpx><trk><name>T</name><trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg>"
        "<trkseg><trkpt lat=\"2\" lon=\"2\"/></trkseg></trk></gpx>"));
    EXPECT_EQ(track.name, "T");
    EXPECT_EQ(track.points.size(), 2u);
}

TEST_F(Gpx, ImportRefusesWhatCannotBeADestinationAndWritesNothing) {
    std::string eleven;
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
            exchange::saveAsDestination(exchange::routeOfGpx(gpxFile("bad.gpx", c.body)), 2);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.name << ": " << error.what();
        }
        EXPECT_FALSE(std::filesystem::exists(driveA / "MOKU2")) << c.name;
    }
}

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
    EXPECT_EQ(exchange::gpxText("a\x01\x7f" "b"), "a??b") << "XML holds no control characters";
    EXPECT_EQ(exchange::gpxText("\x83"), "?") << "half a character is replaced";
}

}  // namespace
