// The coastline drawing: records, the search for the start record, the stopping rules of both
// scans, and what files of no use draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../src/chart/chartview.h"
#include "../../src/chart/coastline.h"
#include "../../src/platform/drives/drives.h"
#include "../../src/platform/graphics.h"
#include "../../src/platform/text.h"

namespace {

namespace fs = std::filesystem;
using chart::ChartView;
using chart::CoastSegment;
using core::Position;

// The worked centre: 34°40'30" N, 135°30'00" E; at span 50 one dot is 4.1667 seconds of arc.
constexpr std::int32_t centreLon = 487800;
constexpr std::int32_t centreLat = 124830;
const ChartView view50{{centreLon, centreLat}, 50};

// A position at a dot offset from the reference dot (250, 200) at span 50, rounded to seconds.
Position atDot(double x, double y) {
    const double k = 50.0 * 1000 / 12000;
    return {static_cast<std::int32_t>(centreLon + (x - 250) * k + (x >= 250 ? 0.5 : -0.5)),
            static_cast<std::int32_t>(centreLat - (y - 200) * k + (y <= 200 ? 0.5 : -0.5))};
}

std::string field(std::int32_t value) {
    return {static_cast<char>(value / 10000), static_cast<char>(value / 100 % 100), static_cast<char>(value % 100)};
}

std::string record(const CoastSegment& s) {
    return field(s.a.longitude) + field(s.a.latitude) + field(s.b.longitude) + field(s.b.latitude);
}

// A segment no window near the centre shows: end A far east of the box, on the centre latitude.
CoastSegment missAtCentreLatitude() { return {{centreLon + 20000, centreLat}, {centreLon + 20010, centreLat}}; }

class CoastlineDrawing : public ::testing::Test {
protected:
    fs::path drive;

    void SetUp() override {
        char pattern[] = "/tmp/coastline-test-XXXXXX";
        drive = mkdtemp(pattern);
        platform::setDriveDirectory('A', drive.string());
        platform::graphicsReset();
        platform::textClear();
    }
    void TearDown() override { fs::remove_all(drive); }
    // A new empty drive and screen, for each row of a table.
    void fresh() {
        TearDown();
        SetUp();
    }

    void writeMap(const std::string& bytes) const { std::ofstream(drive / "MAP.HEX", std::ios::binary) << bytes; }
    void writeMap(const std::vector<CoastSegment>& segments) const {
        std::string bytes;
        for (const auto& s : segments) bytes += record(s);
        writeMap(bytes);
    }

    static int dotsOfColour(int colour, int x0 = 0, int y0 = 0, int x1 = 639, int y1 = 399) {
        int count = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) count += platform::pointColour(0, x, y) == colour;
        return count;
    }
    // A vertical segment drawn from end A at (x, 200) up to (x, 150) lights these 51 dots.
    static bool verticalAt(int x) { return dotsOfColour(7, x, 150, x, 200) == 51; }
    static CoastSegment verticalFrom(int x) { return {atDot(x, 200), atDot(x, 150)}; }
};

TEST(CoastRecord, FieldsAreBase100DigitsMostSignificantFirst) {
    const std::string worked("\x30\x4E\x00\x0C\x30\x1E\x30\x4E\x3C\x0C\x30\x1E", 12);
    EXPECT_EQ(chart::decodeCoastRecord(worked), (CoastSegment{{487800, 124830}, {487860, 124830}}));
    // Bytes above 99 are not refused: each is a digit of its own value.
    EXPECT_EQ(chart::coastField(std::string("\xFF\xFF\xFF", 3)), 255 * 10000 + 255 * 100 + 255);
    EXPECT_EQ(chart::coastField(std::string("\x63\x63\x63", 3)), 999999);
}

// South and west: a first byte of 100 to 199 marks a negative value, the rest of the field its
// magnitude; every value of the north and east keeps its three bytes.
TEST(CoastRecord, SouthAndWestFieldsRoundTripAndNorthEastBytesStay) {
    struct Row {
        std::int32_t value;
        std::string bytes;
    };
    const Row rows[] = {
        {0, std::string("\x00\x00\x00", 3)},        {487800, std::string("\x30\x4E\x00", 3)},
        {999999, std::string("\x63\x63\x63", 3)},   {-1, std::string("\x64\x00\x01", 3)},
        {-5400, std::string("\x64\x36\x00", 3)},    {-120600, std::string("\x70\x06\x00", 3)},
        {-999999, std::string("\xC7\x63\x63", 3)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(chart::encodeCoastField(row.value), row.bytes) << row.value;
        EXPECT_EQ(chart::coastField(row.bytes), row.value) << row.value;
    }
    // A first byte of 200 and more is read as it always was.
    EXPECT_EQ(chart::coastField(std::string("\xC8\x00\x00", 3)), 2000000);
    const CoastSegment southWest{{-5400, -120600}, {-5040, -120240}};
    EXPECT_EQ(chart::decodeCoastRecord(chart::encodeCoastRecord(southWest)), southWest);
}

TEST_F(CoastlineDrawing, WorkedRecordFromCentreOneMinuteEast) {
    writeMap(std::string("\x30\x4E\x00\x0C\x30\x1E\x30\x4E\x3C\x0C\x30\x1E", 12) +
             record(missAtCentreLatitude()));
    chart::drawCoastline(view50);
    EXPECT_EQ(dotsOfColour(7, 250, 200, 264, 200), 15);
    EXPECT_EQ(dotsOfColour(7), 15) << "only the worked segment is drawn";
    // The window's border: only its right edge, x = 501, falls on the screen.
    EXPECT_EQ(platform::pointColour(0, 501, 100), 1);
    EXPECT_EQ(platform::textRow(1), std::string(80, ' ')) << "the message is cleared";
    const auto whole = platform::view();
    EXPECT_EQ(whole.x1 - whole.x0, 639);
    EXPECT_EQ(platform::drawPage(), 0);
    EXPECT_EQ(platform::shownPage(), 0);
}

TEST_F(CoastlineDrawing, FilesOfNoUseDrawNothingAndClearTheMessage) {
    struct Case {
        const char* name;
        bool present;
        std::string bytes;
    } cases[] = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"one record", true, record(verticalFrom(100))},
        {"less than one record", true, record(verticalFrom(100)).substr(0, 11)},
        {"ragged: two records and a piece", true,
         record(verticalFrom(100)) + record(verticalFrom(300)) + std::string("\x01\x02\x03\x04\x05", 5)},
    };
    for (const auto& c : cases) {
        fresh();
        if (c.present) writeMap(c.bytes);
        platform::textWrite(1, 1, "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
        chart::drawCoastline(view50);
        EXPECT_EQ(dotsOfColour(7), 0) << c.name;
        EXPECT_EQ(platform::textRow(1), std::string(80, ' ')) << c.name;
        EXPECT_EQ(fs::exists(drive / "MAP.HEX"), c.present) << c.name << ": the drawing creates no file";
        EXPECT_EQ(chart::coastlineRecordsRead(), 0) << c.name;
    }
}

TEST_F(CoastlineDrawing, OnlyEndADecides) {
    struct Case {
        const char* name;
        CoastSegment segment;
        int expectedDots;  // of colour 7 in row 200
    } cases[] = {
        {"end A on the left edge (x = 0) is skipped", {atDot(0, 200), atDot(20, 200)}, 0},
        {"end A at x = 1 is drawn", {atDot(1, 200), atDot(20, 200)}, 20},
        {"end A on the top edge (y = 0) is skipped", {atDot(100, 0), atDot(100, 300)}, 0},
        {"end A inside, end B on the left edge: drawn", {atDot(20, 200), atDot(0, 200)}, 21},
        {"end A at x = 999 is drawn and clipped away", {atDot(999, 200), atDot(400, 200)}, 101},
        {"end A at x = 1000 is skipped", {atDot(1000, 200), atDot(400, 200)}, 0},
        {"end A at y = 1000 is skipped", {atDot(100, 1000), atDot(100, 200)}, 0},
    };
    for (const auto& c : cases) {
        fresh();
        writeMap({c.segment, missAtCentreLatitude()});
        chart::drawCoastline(view50);
        EXPECT_EQ(dotsOfColour(7, 0, 200, 500, 200), c.expectedDots) << c.name;
    }
}

// All records on the centre latitude: the search stops at its first read, record (1 + n) / 2, and
// the drawing of each record depends only on how the scans run from there.
TEST_F(CoastlineDrawing, SearchStopsOnTheCentreLatitude) {
    std::vector<CoastSegment> segments(7, missAtCentreLatitude());
    writeMap(segments);
    chart::drawCoastline(view50);
    // One read by the search (record 4), records 4 to 7 northwards and 4 to 1 southwards.
    EXPECT_EQ(chart::coastlineRecordsRead(), 1 + 4 + 4);
}

TEST_F(CoastlineDrawing, StartRecordIsTheLastOneTheSearchRead) {
    // Records 1 to 201 lie 1 s south of the centre, 202 to 401 1 s north. The search reads 201,
    // 301, 251, 226, 213, 207, 204 and last 202, north of the centre: the start record is 202.
    std::vector<CoastSegment> segments;
    for (int i = 1; i <= 401; ++i) {
        const std::int32_t lat = i <= 201 ? centreLat - 1 : centreLat + 1;
        segments.push_back({{centreLon + 20000, lat}, {centreLon + 20010, lat}});
    }
    // Northwards from 202, records 202 to 300 are not drawn: 99 in a row, so 301 is still visited.
    // A start one record further south would end the scan just before it.
    segments[301 - 1] = {{atDot(100, 200).longitude, centreLat + 1}, atDot(100, 150)};
    writeMap(segments);
    chart::drawCoastline(view50);
    EXPECT_TRUE(verticalAt(100));
}

TEST_F(CoastlineDrawing, MissRunEndsAScan) {
    // 201 records on the centre latitude: the start record is 101. Northwards the target lies
    // after `misses` records that are not drawn, counting the start record.
    struct Case {
        const char* name;
        int misses;
        bool drawn;
    } cases[] = {
        {"99 records not drawn: the scan goes on", 99, true},
        {"100 records not drawn: the scan stops", 100, false},
    };
    for (const auto& c : cases) {
        fresh();
        std::vector<CoastSegment> segments(201, missAtCentreLatitude());
        segments[101 - 1 + c.misses] = verticalFrom(100);
        writeMap(segments);
        chart::drawCoastline(view50);
        EXPECT_EQ(verticalAt(100), c.drawn) << c.name;
    }
}

TEST_F(CoastlineDrawing, SouthwardScanStartsItsOwnMissRun) {
    // The northward scan ends on 100 records not drawn (101 to 200); the southward scan still
    // draws record 100, the first one after the start record.
    std::vector<CoastSegment> segments(201, missAtCentreLatitude());
    segments[100 - 1] = verticalFrom(300);
    segments[201 - 1] = verticalFrom(100);
    writeMap(segments);
    chart::drawCoastline(view50);
    EXPECT_FALSE(verticalAt(100)) << "the northward scan stopped";
    EXPECT_TRUE(verticalAt(300)) << "the southward scan drew its first record";
}

TEST_F(CoastlineDrawing, RecordsReadDependOnTheWindowNotOnTheFile) {
    // The same band of 300 segments around the centre, alone and between 20000 records far north
    // and far south of the window.
    auto band = [] {
        std::vector<CoastSegment> segments;
        for (int i = 0; i < 300; ++i) {
            const Position a = atDot(50 + i, 50 + i);
            segments.push_back({a, {a.longitude + 10, a.latitude + 10}});
        }
        return segments;
    };
    std::vector<CoastSegment> small = band();
    std::sort(small.begin(), small.end(), [](auto& x, auto& y) { return x.a.latitude < y.a.latitude; });
    writeMap(small);
    chart::drawCoastline(view50);
    const long smallReads = chart::coastlineRecordsRead();
    const int smallDots = dotsOfColour(7);

    std::vector<CoastSegment> large;
    for (int i = 0; i < 10000; ++i) large.push_back({{centreLon, 60000 + i}, {centreLon, 60001 + i}});
    large.insert(large.end(), small.begin(), small.end());
    for (int i = 0; i < 10000; ++i) large.push_back({{centreLon, 200000 + i}, {centreLon, 200001 + i}});
    fresh();
    writeMap(large);
    chart::drawCoastline(view50);
    EXPECT_EQ(dotsOfColour(7), smallDots);
    // Beyond the band: the search's few more reads and 26 records past each window edge.
    EXPECT_LE(chart::coastlineRecordsRead(), smallReads + 2 * 26 + 20);
    EXPECT_GE(chart::coastlineRecordsRead(), smallReads + 2 * 26 - 10);
}

}  // namespace
