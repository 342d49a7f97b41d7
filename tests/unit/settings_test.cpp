// The settings file: what saveSettings writes, and what loadSettings reads from it and from files
// written by hand.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../src/platform/drives/drives.h"
#include "../../src/platform/failure.h"
#include "../../src/platform/files.h"
#include "../../src/platform/text.h"
#include "../../src/settings/settings.h"

namespace {

namespace fs = std::filesystem;
using platform::sjis;

// Compares the eleven values that the file holds. A value added to the file has to be added here
// too, or the tests that read it back would not notice its loss.
bool sameSettings(const settings::Settings& a, const settings::Settings& b) {
    return a.chartFileName == b.chartFileName && a.chartAreaName == b.chartAreaName &&
           a.homeLatDegrees == b.homeLatDegrees && a.homeLatMinutes == b.homeLatMinutes &&
           a.homeLatHundredths == b.homeLatHundredths && a.homeLonDegrees == b.homeLonDegrees &&
           a.homeLonMinutes == b.homeLonMinutes && a.homeLonHundredths == b.homeLonHundredths &&
           a.trackIntervalMinutes == b.trackIntervalMinutes && a.distanceUnit == b.distanceUnit &&
           a.speedUnit == b.speedUnit;
}

class SettingsFile : public ::testing::Test {
protected:
    fs::path drive;
    // The settings are shared by the whole test program, so they are kept here and put back in
    // TearDown.
    settings::Settings saved;

    void SetUp() override {
        // mkdtemp writes the name it has made over the six X, so the pattern must be an array that
        // can be changed and not a literal.
        char pattern[] = "/tmp/settings-test-XXXXXX";
        drive = mkdtemp(pattern);
        platform::setDriveDirectory('A', drive.string());
        saved = settings::current();
    }
    void TearDown() override {
        // A load that failed part way may have left a channel open on the file, so channels are
        // closed before the folder is removed.
        platform::fileCloseAll();
        settings::edit() = saved;
        fs::remove_all(drive);
    }

    // Binary mode keeps the CR LF and the Shift-JIS bytes as given, and the temporary stream has
    // closed the file when the function returns.
    void writeFile(const std::string& bytes) const { std::ofstream(drive / "KANKYO.DAT", std::ios::binary) << bytes; }
    std::string readFile() const {
        std::ifstream in(drive / "KANKYO.DAT", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

settings::Settings osaka() {
    settings::Settings s;
    s.chartFileName = "OSAKA.HEX";
    s.chartAreaName = sjis("大阪湾");
    s.homeLatDegrees = 34;
    s.homeLatMinutes = 39;
    // The one-digit 5, and the 0 of the longitude minutes, show that numbers are written without
    // leading zeros.
    s.homeLatHundredths = 5;
    s.homeLonDegrees = 135;
    s.homeLonMinutes = 0;
    s.homeLonHundredths = 80;
    s.trackIntervalMinutes = " 1";
    s.distanceUnit = sjis("Km(ｷﾛﾒ-ﾄﾙ)");
    s.speedUnit = sjis("Kt(ﾉｯﾄ)");
    return s;
}

// The file of osaka() as saveSettings writes it.
std::string osakaLine() {
    // Numbers are written as quoted text with a blank in the place of the sign, so 34 becomes "
    // 34" and 135 becomes " 135".
    return sjis("\"OSAKA.HEX\",\"大阪湾\",\" 34\",\" 39\",\" 5\",\" 135\",\" 0\",\" 80\","
                "\" 1\",\"Km(ｷﾛﾒ-ﾄﾙ)\",\"Kt(ﾉｯﾄ)\"\r\n");
}

TEST_F(SettingsFile, SavedLineHasTheExactFormatAndReadsBackEqual) {
    settings::edit() = osaka();
    settings::saveSettings();
    EXPECT_EQ(readFile(), osakaLine());
    // Emptying the record first makes sure that the values compared below come from the file.
    settings::edit() = settings::Settings{};
    settings::loadSettings();
    EXPECT_TRUE(sameSettings(settings::current(), osaka()));
}

TEST_F(SettingsFile, SavingReplacesTheWholeFile) {
    // The old content is longer than the new line, so bytes left over from it would show behind
    // the CR LF.
    writeFile(std::string(500, 'x'));
    settings::edit() = osaka();
    settings::saveSettings();
    EXPECT_EQ(readFile(), osakaLine());
}

TEST_F(SettingsFile, HandWrittenFilesAreReadItemByItem) {
    struct Case {
        const char* name;
        const char* file;  // UTF-8
        settings::Settings expected;
    };
    // The unit texts are taken over as they stand, so "NM" and "Kt" are not turned into the longer
    // forms that osaka() has.
    settings::Settings spread = osaka();
    spread.trackIntervalMinutes = "";
    spread.distanceUnit = "NM";
    spread.speedUnit = "Kt";
    settings::Settings unquoted = osaka();
    unquoted.chartAreaName = sjis("大阪 湾");
    // 34.6 becomes 35, the x read as a number gives 0, and 2.4 becomes 2. The remaining values are
    // those of osaka().
    settings::Settings rounded = osaka();
    rounded.homeLatDegrees = 35;
    rounded.homeLatMinutes = 0;
    rounded.homeLonMinutes = 2;
    const Case cases[] = {
        {"fields over several lines, short units, an empty interval",
         "\"OSAKA.HEX\",\"大阪湾\"\r\n34,39,5\r\n135,0,80\r\n\"\",NM,Kt\r\n", spread},
        {"unquoted items lose their leading blanks, quoted ones keep theirs",
         "  OSAKA.HEX,\"大阪 湾\",  34,39,5,135,0,80,\" 1\",Km(ｷﾛﾒ-ﾄﾙ),Kt(ﾉｯﾄ)\r\n", unquoted},
        {"numbers rounded to the nearest, text giving 0", "OSAKA.HEX,大阪湾,34.6,x,5,135,2.4,80,\" 1\","
                                                          "Km(ｷﾛﾒ-ﾄﾙ),Kt(ﾉｯﾄ)\r\n",
         rounded},
        {"line feeds alone end lines too", "OSAKA.HEX\n大阪湾\n34\n39\n5\n135\n0\n80\n\" 1\"\nKm(ｷﾛﾒ-ﾄﾙ)\nKt(ﾉｯﾄ)\n",
         osaka()},
    };
    for (const Case& c : cases) {
        writeFile(sjis(c.file));
        settings::loadSettings();
        EXPECT_TRUE(sameSettings(settings::current(), c.expected)) << c.name;
    }
}

TEST_F(SettingsFile, MissingOrShortFileFailsAndKeepsTheRecord) {
    settings::edit() = osaka();
    try {
        settings::loadSettings();
        ADD_FAILURE() << "a missing file was read";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.number, platform::failureFileNotFound);
    }
    // Ten fields, one short of the eleven: the speed unit is missing, so the read runs past the
    // end.
    writeFile("\"A\",\"B\",\" 1\",\" 2\",\" 3\",\" 4\",\" 5\",\" 6\",\" 7\",\"Km\"\r\n");
    try {
        settings::loadSettings();
        ADD_FAILURE() << "a file of ten fields was read";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.number, platform::failurePastEnd);
    }
    platform::fileCloseAll();
    // Ten values had been read when the load failed, and none of them may reach the record. The
    // settings are therefore replaced as a whole or not at all.
    EXPECT_TRUE(sameSettings(settings::current(), osaka()));
    // A channel left open by the failed read does not stand in the way of the next one.
    writeFile(osakaLine());
    settings::loadSettings();
    EXPECT_TRUE(sameSettings(settings::current(), osaka()));
}

// Leading blanks are skipped and the longest start that forms a decimal number counts: "12ab"
// gives 12, and "3E" gives 3 because no digits follow the E. The C library's strtod would read
// "0x1F" as 31 and "inf" as infinity, and would overflow on "1E999"; here these give 0, 0 and
// 1e300, so what is returned stays finite.
TEST(NumericValue, TheWayANumberIsReadFromText) {
    struct Case {
        const char* name;
        const char* text;
        double expected;
    } cases[] = {
        {"a blank before the digits", " 5", 5},
        {"several blanks", "   35", 35},
        {"a decimal fraction", "1.5", 1.5},
        {"a leading point", ".5", 0.5},
        {"a sign", "-12", -12},
        {"digits end at the first other character", "12ab", 12},
        {"an exponent", "1E2", 100},
        {"an exponent without digits is not one", "3E", 3},
        {"no number", "abc", 0},
        {"empty", "", 0},
        {"a sign alone", "-", 0},
        {"a point alone", ".", 0},
        {"hexadecimal is not read", "0x1F", 0},
        {"infinity is not read", "inf", 0},
        {"too large for a real is held finite", "1E999", 1e300},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(settings::numericValue(c.text), c.expected) << c.name;
}

}  // namespace
