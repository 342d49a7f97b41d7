// The receiver's word on its fix: GGA, GSA and RMC's mode, and the fix type they make.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../../src/gps/health.h"
#include "../../src/gps/sentence.h"

namespace {

// Puts the dollar sign before a bare body and the star and checksum after it. The sum is taken
// over the body alone, without either sign, and the four bytes of the buffer leave room for two
// hex digits and the ending zero.
std::string sentence(const std::string& body) {
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", gps::sentenceChecksum(body));
    return "$" + body + "*" + sum;
}

TEST(ReceiverHealth, EachSentenceSaysItsPartAndTheFixTypeFollows) {
    const std::string gga = sentence("GPGGA,090000.00,3440.5001,N,13515.0003,E,1,09,0.9,12.0,M,36.0,M,,");
    const std::string ggaEstimated = sentence("GNGGA,090000.00,3440.5001,N,13515.0003,E,6,04,2.5,12.0,M,36.0,M,,");
    const std::string ggaNone = sentence("GPGGA,090000.00,,,,,0,00,99.9,,M,,M,,");
    const std::string gsa3 = sentence("GPGSA,A,3,01,03,06,09,12,17,19,22,25,,,,1.6,0.9,1.3");
    // The HDOP here is 1.9, yet the 2D case expects 0.9: the figure is GGA's, and GSA adds only
    // the 2D or 3D.
    const std::string gsa2 = sentence("GNGSA,A,2,01,03,06,,,,,,,,,,2.6,1.9,1.3");
    const std::string rmcDead = sentence("GPRMC,090000.00,A,3440.5001,N,13515.0003,E,0.0,45.0,201226,,,E");
    // An empty optional means the receiver has not said. PGGGA ends in GGA too: read as one, it
    // would give quality 6, 7 satellites and an HDOP of 8 instead of the 1, 9 and 0.9 expected.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::optional<int> quality, satellites;
        std::optional<double> hdop;
        std::optional<gps::FixType> type;
    } cases[] = {
        {"nothing heard", {}, {}, {}, {}, {}},
        {"GGA and GSA of a 3D fix", {gga, gsa3}, 1, 9, 0.9, gps::FixType::ThreeD},
        {"GSA of a 2D fix", {gga, gsa2}, 1, 9, 0.9, gps::FixType::TwoD},
        {"GGA alone tells no type", {gga}, 1, 9, 0.9, {}},
        {"GGA's quality 6 is estimated", {ggaEstimated, gsa3}, 6, 4, 2.5, gps::FixType::Estimated},
        {"RMC's mode E is estimated", {gga, gsa3, rmcDead}, 1, 9, 0.9, gps::FixType::Estimated},
        {"GGA's quality 0 is none", {ggaNone}, 0, 0, 99.9, gps::FixType::None},
        {"a bad checksum changes nothing", {gga, gsa3, gga.substr(0, gga.size() - 2) + "00"}, 1, 9, 0.9,
         gps::FixType::ThreeD},
        {"a proprietary sentence changes nothing", {gga, sentence("PGGGA,1,2,3,4,5,6,7,8")}, 1, 9, 0.9, {}},
    };
    for (const Case& c : cases) {
        // Starts empty for each case, so that nothing heard in one case carries over into the
        // next.
        gps::HealthLines lines;
        for (const std::string& line : c.lines) gps::takeHealthLine(lines, line);
        const gps::ReceiverHealth health = gps::healthOf(lines);
        EXPECT_EQ(health.quality, c.quality) << c.name;
        EXPECT_EQ(health.satellites, c.satellites) << c.name;
        EXPECT_EQ(health.hdop, c.hdop) << c.name;
        EXPECT_EQ(gps::fixTypeOf(health), c.type) << c.name;
    }
}

TEST(RmcReport, KeepsEveryDigitOfThePositionBesideTheWholeSeconds) {
    const std::optional<gps::RmcReport> report =
        gps::rmcReport(sentence("GNRMC,090000.00,A,3440.123456,S,13515.000012,W,0.0,45.0,201226,,,A"));
    ASSERT_TRUE(report);
    EXPECT_DOUBLE_EQ(report->latitudeDegrees, -(34 + 40.123456 / 60));
    EXPECT_DOUBLE_EQ(report->longitudeDegrees, -(135 + 15.000012 / 60));
    // 0.123456 of a minute is 7.4 seconds, which becomes 7; the sign for south goes on the whole
    // sum, giving -124807.
    EXPECT_EQ(report->latitudeSeconds, -(34 * 3600 + 40 * 60 + 7));
}

}  // namespace
