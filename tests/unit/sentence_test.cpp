// Lines out of a receiver's byte stream, and the RMC report of a line, for receivers of today.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../../src/gps/sentence.h"

namespace {

using gps::rmcReport;

// A sentence with its checksum, as a receiver sends it.
std::string sentence(const std::string& body) {
    // Two hex digits and the terminating zero need three of the four bytes. The checksum is taken
    // over the body alone, without the "$" and "*" that are added around it afterwards.
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", gps::sentenceChecksum(body));
    return "$" + body + "*" + sum;
}

// The same frame with the hex digits a to f in lower case, for the case that expects a reader to
// take either.
std::string lowerCaseChecksum(const std::string& body) {
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02x", gps::sentenceChecksum(body));
    return "$" + body + "*" + sum;
}

TEST(LineAssembler, AnyLineEndAndWhatIsLeftForLater) {
    // The pieces are what successive reads might deliver, cut at arbitrary places; left is the
    // unfinished tail that must still be waiting in the assembler after the last piece.
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> lines;
        std::string left;
    } cases[] = {
        {"CR LF", {"$A\r\n$B\r\n"}, {"$A", "$B"}, ""},
        {"LF alone", {"$A\n$B\n"}, {"$A", "$B"}, ""},
        {"CR alone", {"$A\r$B\r"}, {"$A", "$B"}, ""},
        {"mixed, empty lines left out", {"\r\n\r\n$A\n\n\r$B\r\n"}, {"$A", "$B"}, ""},
        {"a line across pieces", {"$GPR", "MC,1", "\r", "\n$GN"}, {"$GPRMC,1"}, "$GN"},
        {"an over-long line is dropped whole", {std::string(300, 'x') + "\r\n$A\r\n"}, {"$A"}, ""},
        {"a line of the longest length is kept", {std::string(gps::maxSentenceBytes, 'y') + "\n"},
         {std::string(gps::maxSentenceBytes, 'y')}, ""},
    };
    // One assembler serves all the pieces of a case, since the start of a line has to survive from
    // one call to the next. In "a line across pieces" the CR ends "$GPRMC,1"; the LF that opens
    // the next piece must not add an empty line, and "$GN" stays behind.
    for (const Case& c : cases) {
        gps::LineAssembler assembler;
        std::vector<std::string> lines;
        for (const std::string& piece : c.pieces)
            for (const std::string& line : gps::completeLines(assembler, piece)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.name;
        // Checked as well as the lines: a tail that was lost, or an over-long line still held,
        // would only show up in the next read.
        EXPECT_EQ(assembler.partial, c.left) << c.name;
    }
}

// Positions are whole seconds of arc, so the fraction of a minute is rounded: 0.34 minutes are
// 20.4 seconds, which gives 20, and the latitude is 126000 + 720 + 20 = 126740.
constexpr std::int32_t tokyoLat = 35 * 3600 + 12 * 60 + 20;  // 35 12.34 (20.4 seconds)
// 0.67 minutes are 40.2 seconds, which gives 40: 500400 + 2700 + 40 = 503140.
constexpr std::int32_t tokyoLon = 139 * 3600 + 45 * 60 + 40;  // 139 45.67 (40.2 seconds)

// What a reader has to put up with: different talkers, fields that later NMEA versions added at
// the end, a missing or lower-case checksum, and the rest of a cut line in front of the "$" that
// counts. The rounding cases show that halves go away from zero, also in the south: 721.5 seconds
// become 722 and the sign is put on the result.
TEST(RmcReport, ValidSentencesOfAnyTalker) {
    // Mind the order: the expected longitude comes before the latitude here, while the sentence
    // gives the latitude first.
    struct Case {
        const char* name;
        std::string line;
        std::int32_t longitude, latitude;
        float speed;
    } cases[] = {
        {"GP with checksum", sentence("GPRMC,120000,A,3512.34,N,13945.67,E,5.5,90.0,201226,7.0,W"), tokyoLon, tokyoLat, 5.5f},
        {"GN, NMEA 2.3 mode A", sentence("GNRMC,120000.00,A,3512.34,N,13945.67,E,5.5,,201226,,,A"), tokyoLon, tokyoLat, 5.5f},
        {"GL, mode D", sentence("GLRMC,1,A,3512.34,N,13945.67,E,0.1,,,,,D"), tokyoLon, tokyoLat, 0.1f},
        {"GA", sentence("GARMC,1,A,3512.34,N,13945.67,E,1,,,,"), tokyoLon, tokyoLat, 1},
        {"GB", sentence("GBRMC,1,A,3512.34,N,13945.67,E,1,,,,"), tokyoLon, tokyoLat, 1},
        {"BD", sentence("BDRMC,1,A,3512.34,N,13945.67,E,1,,,,"), tokyoLon, tokyoLat, 1},
        {"QZ", sentence("QZRMC,1,A,3512.34,N,13945.67,E,1,,,,"), tokyoLon, tokyoLat, 1},
        {"II, NMEA 4.1 with a navigational status", sentence("IIRMC,1,A,3512.34,N,13945.67,E,2,,,,,A,V"), tokyoLon, tokyoLat, 2},
        {"no checksum at all", "$GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,", tokyoLon, tokyoLat, 5.5f},
        {"lower-case checksum", lowerCaseChecksum("GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,"), tokyoLon, tokyoLat, 5.5f},
        {"trailing blanks", sentence("GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,") + "  ", tokyoLon, tokyoLat, 5.5f},
        {"a cut line before it", "$SDDPT,5.$GPRMB,A" + sentence("GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,"), tokyoLon, tokyoLat, 5.5f},
        {"south and west are negative", sentence("GPRMC,1,A,3512.34,S,13945.67,W,5.5,,,,"), -tokyoLon, -tokyoLat, 5.5f},
        {"all the decimals: 12.3456789 minutes is 740.74 seconds",
         sentence("GPRMC,1,A,3512.3456789,N,13945.00001,E,0,,,,"), 139 * 3600 + 45 * 60, 35 * 3600 + 741, 0},
        {"half a second goes up: 12.025 minutes is 721.5 seconds",
         sentence("GPRMC,1,A,3512.025,S,00000.025,E,0,,,,"), 2, -(35 * 3600 + 722), 0},
        {"rounding carries into the degrees", sentence("GPRMC,1,A,3559.9999,N,13959.9999,W,0,,,,"), -140 * 3600, 36 * 3600, 0},
        {"no decimals", sentence("GPRMC,1,A,3512,N,13945,E,0,,,,"), 139 * 3600 + 45 * 60, 35 * 3600 + 12 * 60, 0},
        {"the poles and the date line", sentence("GPRMC,1,A,9000.0,S,18000.0,W,0,,,,"), -180 * 3600, -90 * 3600, 0},
        {"an empty speed is 0", sentence("GPRMC,1,A,3512.34,N,13945.67,E,,,,,"), tokyoLon, tokyoLat, 0},
    };
    for (const Case& c : cases) {
        const std::optional<gps::RmcReport> report = rmcReport(c.line);
        // An ASSERT, because the lines below read through the optional. It ends the whole test, so
        // the cases after a failing one are not run.
        ASSERT_TRUE(report) << c.name << ": " << c.line;
        EXPECT_EQ(report->longitudeSeconds, c.longitude) << c.name;
        EXPECT_EQ(report->latitudeSeconds, c.latitude) << c.name;
        EXPECT_FLOAT_EQ(report->speedKnots, c.speed) << c.name;
    }
}

// Most cases take a good sentence and spoil one thing. sentence() works out the checksum after the
// damage, so that such a line has to be refused for the damaged field and not for its checksum.
// The cases about the checksum itself write it out by hand or add to it.
TEST(RmcReport, LinesThatGiveNoFix) {
    struct Case {
        const char* name;
        std::string line;
    } cases[] = {
        {"status V", sentence("GPRMC,1,V,3512.34,N,13945.67,E,5.5,,,,")},
        {"status empty", sentence("GPRMC,1,,3512.34,N,13945.67,E,5.5,,,,")},
        {"status other than exactly A", sentence("GPRMC,1,A ,3512.34,N,13945.67,E,5.5,,,,")},
        {"mode indicator N", sentence("GNRMC,1,A,3512.34,N,13945.67,E,5.5,,,,,N")},
        {"wrong checksum", "$GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,*00"},
        {"checksum of one digit", "$GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,*7"},
        {"checksum not hexadecimal", "$GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,*G1"},
        {"checksum followed by more", sentence("GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,") + "0"},
        {"another sentence", sentence("GPGGA,1,3512.34,N,13945.67,E,1,08,1.0,10,M,,M,,")},
        {"RMB", sentence("GPRMB,A,,,,,,,,,,,,V")},
        {"talker of digits", sentence("G1RMC,1,A,3512.34,N,13945.67,E,5.5,,,,")},
        {"proprietary", sentence("PGRMC,1,A,3512.34,N,13945.67,E,5.5,,,,")},
        {"no dollar", "GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,"},
        {"cut short before the speed", "$GPRMC,1,A,3512.34,N,13945.67,E"},
        {"no hemisphere", sentence("GPRMC,1,A,3512.34,,13945.67,E,5.5,,,,")},
        {"hemisphere letters swapped", sentence("GPRMC,1,A,3512.34,E,13945.67,N,5.5,,,,")},
        {"latitude with three digits before the minutes", sentence("GPRMC,1,A,03512.34,N,13945.67,E,5.5,,,,")},
        {"longitude with two", sentence("GPRMC,1,A,3512.34,N,3945.67,E,5.5,,,,")},
        {"empty position (no fix yet, status A anyway)", sentence("GPRMC,1,A,,,,,5.5,,,,")},
        {"minutes 60", sentence("GPRMC,1,A,3560.00,N,13945.67,E,5.5,,,,")},
        {"latitude past the pole", sentence("GPRMC,1,A,9000.01,N,13945.67,E,5.5,,,,")},
        {"longitude past the date line", sentence("GPRMC,1,A,3512.34,N,18001.00,E,5.5,,,,")},
        {"a sign in the angle", sentence("GPRMC,1,A,-512.34,N,13945.67,E,5.5,,,,")},
        {"garbage in the decimals", sentence("GPRMC,1,A,3512.3x,N,13945.67,E,5.5,,,,")},
        {"absurd coordinates of a damaged record", "$GPRMC,1,A,40004205.686,N,8888801147.298,E,5.5,,,,"},
    };
    // The line is printed with the name, as several cases differ in a single character only.
    for (const Case& c : cases) EXPECT_FALSE(rmcReport(c.line)) << c.name << ": " << c.line;
}

// These fields are extras to the fix. When one is missing, garbled or out of range it comes out
// empty and the report still stands, unlike a bad position, which refuses the line. Each is judged
// by itself: a garbled time leaves the date in place, and a date with month 13 leaves the time.
TEST(RmcReport, CourseTimeDateVariationAndModeForThoseWhoPassTheFixOn) {
    // The numbers behind timed and dated count only when the flag is true; the zeros elsewhere are
    // fillers. A variation to the west is negative, so "7.0,W" is -7, and a mode of 0 means that
    // the sentence gave none. Two-digit years fall in two centuries: 26 is 2026 and 99 is 1999.
    struct Case {
        const char* name;
        std::string line;
        std::optional<float> course;
        bool timed;
        int hour, minute, second, hundredths;
        bool dated;
        int day, month, year;
        std::optional<float> variation;
        char mode;
    } cases[] = {
        {"all of them", sentence("GNRMC,235959.25,A,3512.34,N,13945.67,E,5.5,271.5,311226,3.1,E,D"), 271.5f, true, 23, 59, 59, 25, true, 31, 12, 2026, 3.1f, 'D'},
        {"whole seconds, no mode", sentence("GPRMC,120000,A,3512.34,N,13945.67,E,5.5,90,201226,7.0,W"), 90.0f, true, 12, 0, 0, 0, true, 20, 12, 2026, -7.0f, 0},
        {"one decimal of a second, a year of the 1990s", sentence("GPRMC,010203.5,A,3512.34,N,13945.67,E,5.5,0.0,010199,,,A"), 0.0f, true, 1, 2, 3, 50, true, 1, 1, 1999, std::nullopt, 'A'},
        {"no course, no time", sentence("GPRMC,,A,3512.34,N,13945.67,E,5.5,,,,,A"), std::nullopt, false, 0, 0, 0, 0, false, 0, 0, 0, std::nullopt, 'A'},
        // A receiver that knows the time before the date (vdrpi__Hakefjord-Sweden-1m.txt): the
        // time is kept.
        {"a time without a date", sentence("GPRMC,092210,A,5812.34,N,01145.67,E,5.5,90.0,,,"), 90.0f, true, 9, 22, 10, 0, false, 0, 0, 0, std::nullopt, 0},
        {"a garbled course and date", sentence("GPRMC,120000,A,3512.34,N,13945.67,E,5.5,-3,2012,,,A"), std::nullopt, true, 12, 0, 0, 0, false, 0, 0, 0, std::nullopt, 'A'},
        {"a course of 360 and month 13", sentence("GPRMC,120000,A,3512.34,N,13945.67,E,5.5,360.0,011326,,"), std::nullopt, true, 12, 0, 0, 0, false, 0, 0, 0, std::nullopt, 0},
        {"a garbled time, a variation without its side", sentence("GPRMC,12:00,A,3512.34,N,13945.67,E,5.5,,201226,3.0,,A"), std::nullopt, false, 0, 0, 0, 0, true, 20, 12, 2026, std::nullopt, 'A'},
        {"a variation past 180", sentence("GPRMC,120000,A,3512.34,N,13945.67,E,5.5,,201226,181.0,E,A"), std::nullopt, true, 12, 0, 0, 0, true, 20, 12, 2026, std::nullopt, 'A'},
        {"cut short after the speed", sentence("GPRMC,120000,A,3512.34,N,13945.67,E,5.5"), std::nullopt, true, 12, 0, 0, 0, false, 0, 0, 0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const std::optional<gps::RmcReport> report = rmcReport(c.line);
        ASSERT_TRUE(report) << c.name;
        // Comparing the optionals themselves also checks emptiness: a course of 0.0 is a real
        // course, to the north, and must not pass for a missing one.
        EXPECT_EQ(report->courseDegrees, c.course) << c.name;
        EXPECT_EQ(report->modeLetter, c.mode) << c.name;
        EXPECT_EQ(report->variationDegrees, c.variation) << c.name;
        // Asserted before the members are read, since the arrow on an empty optional is undefined
        // behaviour.
        ASSERT_EQ(report->utcTime.has_value(), c.timed) << c.name;
        if (c.timed) {
            EXPECT_EQ(report->utcTime->hour, c.hour) << c.name;
            EXPECT_EQ(report->utcTime->minute, c.minute) << c.name;
            EXPECT_EQ(report->utcTime->second, c.second) << c.name;
            // The decimals are a fraction and not a count: ".5" is 50 hundredths, ".25" is 25.
            EXPECT_EQ(report->utcTime->hundredths, c.hundredths) << c.name;
        }
        ASSERT_EQ(report->utcDate.has_value(), c.dated) << c.name;
        if (c.dated) {
            EXPECT_EQ(report->utcDate->day, c.day) << c.name;
            EXPECT_EQ(report->utcDate->month, c.month) << c.name;
            EXPECT_EQ(report->utcDate->year, c.year) << c.name;
        }
    }
}

// Tells a receiver that says it has no fix from a line that is merely of no use here. Status V,
// mode N and GGA quality 0 count as its word, even beside a filled-in position as in the mode N
// case. A failed checksum, a proprietary sentence or an AIS message says nothing about the fix.
TEST(NoFixReport, TheReceiversOwnWordThatItHasNoFix) {
    const struct {
        const char* name;
        std::string line;
        bool noFix;
    } cases[] = {
        {"RMC with status V", sentence("GPRMC,120000,V,,,,,,,201226,,,N"), true},
        {"RMC of another talker with mode N", sentence("GNRMC,120000,A,3512.34,N,13945.67,E,0.0,,201226,,,N"), true},
        {"GGA with quality 0", sentence("GPGGA,120000,,,,,0,00,99.9,,M,,M,,"), true},
        {"a valid RMC", sentence("GPRMC,120000,A,3512.34,N,13945.67,E,5.5,,201226,,,A"), false},
        {"a GGA with a fix", sentence("GPGGA,120000,3512.34,N,13945.67,E,1,08,0.9,10.0,M,,M,,"), false},
        {"a wrong checksum", "$GPRMC,120000,V,,,,,,,201226,,,N*00", false},
        {"a proprietary sentence", sentence("PGRMC,120000,V"), false},
        {"AIS", "!AIVDM,1,1,,A,16K29h@P1Tab4f6Cn94725cp0000,0*18", false},
    };
    for (const auto& c : cases) EXPECT_EQ(gps::noFixReport(c.line).has_value(), c.noFix) << c.name;
    // The time it was said at goes on, for the void sentences of the steering output.
    const auto said = gps::noFixReport(sentence("GPRMC,120005.50,V,,,,,,,201226,,,N"));
    // All three are needed before the reads below: the report, its time and its date are each
    // optional.
    ASSERT_TRUE(said && said->utcTime && said->utcDate);
    EXPECT_EQ(said->utcTime->second, 5);
    EXPECT_EQ(said->utcTime->hundredths, 50);
    EXPECT_EQ(said->utcDate->day, 20);
}

}  // namespace
