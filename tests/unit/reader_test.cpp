// The fix reader on small receiver inputs and on every recorded log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "../../src/gps/reader.h"
#include "../../src/platform/failure.h"
#include "../../src/platform/keyboard.h"
#include "../../src/platform/serial.h"
#include "../../src/platform/text.h"
#include "../../src/settings/settings.h"
#include "../support/fake_backend.h"

namespace {

namespace fs = std::filesystem;
using platform::sjis;
using namespace std::string_literals;

// Feeds byte strings to the fix reader through the fake backend's receiver and checks the fixes,
// the lines passed to an observer and the text screen. Most tests go through fixesOf, which loads
// the bytes, calls readFix until it throws, and copies the current fix after each return. The
// reader's fix, its details, the settings and the screen are program-wide state, so a test looks
// at them after the run that set them. The later tests read recorded logs from NMEA_DIR, as stored
// and with their line ends made CR LF.
struct ExpectedFix {
    int latDegrees, latMinutes, latSeconds, latHundredths;
    int lonDegrees, lonMinutes, lonSeconds, lonHundredths;
    float speedKnots;
};

// The speed is compared with == and no tolerance, so an expected speed must be the very float the
// reader stores.
bool matches(const gps::Fix& f, const ExpectedFix& e) {
    return f.latDegrees == e.latDegrees && f.latMinutes == e.latMinutes && f.latSeconds == e.latSeconds &&
           f.latHundredths == e.latHundredths && f.lonDegrees == e.lonDegrees && f.lonMinutes == e.lonMinutes &&
           f.lonSeconds == e.lonSeconds && f.lonHundredths == e.lonHundredths && f.speedKnots == e.speedKnots;
}

// The parts stand in the order of ExpectedFix, so a failure message can be held against the table:
// tokyoBay would read "35 12 20 34 / 139 45 40 67 / 5.500000".
std::string describe(const gps::Fix& f) {
    return std::to_string(f.latDegrees) + " " + std::to_string(f.latMinutes) + " " + std::to_string(f.latSeconds) +
           " " + std::to_string(f.latHundredths) + " / " + std::to_string(f.lonDegrees) + " " +
           std::to_string(f.lonMinutes) + " " + std::to_string(f.lonSeconds) + " " +
           std::to_string(f.lonHundredths) + " / " + std::to_string(f.speedKnots);
}

// The fixture restores the settings after each test but not the reading rule or the observer of
// lines; a test that changes those must put them back itself.
class Reader : public ::testing::Test {
protected:
    // As a member it outlives TearDown, so the port is closed while the backend still exists.
    testsupport::InstalledBackend backend;
    settings::Settings saved;

    void SetUp() override {
        saved = settings::current();
        settings::edit().speedUnit = sjis("Kt(ﾉｯﾄ)");
        // Tests compare stretches of rows including their blanks, so text left by an earlier test
        // would fail them.
        platform::textClear();
    }
    void TearDown() override {
        if (platform::serialIsOpen()) platform::serialClose();
        settings::edit() = saved;
    }

    // Every fix the reader takes from the bytes, until the receiver falls silent.
    std::vector<gps::Fix> fixesOf(const std::string& bytes) {
        // Bytes and position are both set anew, so one test can feed several inputs in turn.
        backend.receiverBytes = bytes;
        backend.receiverNext = 0;
        std::vector<gps::Fix> fixes;
        // Only the catch leaves this loop: input that has run out shows as a thrown timeout, not
        // as a return value.
        for (;;) {
            try {
                gps::readFix();
            } catch (const platform::Failure& failure) {
                // EXPECT and not ASSERT, because a fatal assertion returns without a value and
                // cannot stand in a function that returns the fixes.
                EXPECT_EQ(failure.number, platform::failureDeviceTimeout);
                // A timeout with bytes still unread would cut the list short, so the whole input
                // must have been consumed.
                EXPECT_EQ(backend.receiverNext, bytes.size()) << "the reader stopped before the end";
                return fixes;
            }
            // Copied at once, since the next readFix that succeeds replaces the current fix.
            fixes.push_back(gps::currentFix());
        }
    }
};

// Receivers end each sentence with CR LF; a line read up to the CR starts with the LF before it, so
// each input begins with a line end for its first sentence to count.
TEST_F(Reader, SentencesToFixes) {
    // Seconds and hundredths both come from the decimals of the minutes: 3512.34 is 35 degrees 12
    // minutes with 34 hundredths, and 34 x 0.6 = 20.4 gives 20 seconds; 13945.67 gives 67
    // hundredths and, from 40.2, 40 seconds.
    const ExpectedFix tokyoBay{35, 12, 20, 34, 139, 45, 40, 67, 5.5f};
    struct Case {
        const char* name;
        // A std::string keeps its length, so the garbage case can hold NUL bytes; its literal
        // needs the s suffix, or it would end at the first NUL.
        std::string input;
        // In order of arrival; an empty list means the input was read to its end without a fix.
        std::vector<ExpectedFix> expected;
    } cases[] = {
        {"a cue and a valid sentence",
         "\r\n$GPRMB,A,,,,,,,,,,,,V*71\r\n$GPRMC,120000,A,3512.34,N,13945.67,E,5.5,90.0,201226,7.0,W*6A\r\n",
         {tokyoBay}},
        {"status V gives nothing",
         "\r\n$GPRMB,A,,,,,,,,,,,,V*71\r\n$GPRMC,120000,V,3512.34,N,13945.67,E,5.5,90.0,201226,7.0,W*6A\r\n", {}},
        {"status other than exactly A gives nothing",
         "\r\n$GPRMB,A,,,,,,,,,,,,V*71\r\n$GPRMC,120000,A ,3512.34,N,13945.67,E,5.5,90.0,201226,7.0,W*6A\r\n", {}},
        {"a sentence without its cue is never used",
         "\r\n$GPGGA,120000,3512.34,N\r\n$GPRMC,120000,A,3512.34,N,13945.67,E,5.5,90.0,201226,7.0,W*6A\r\n", {}},
        {"the cue must be the GP talker's",
         "\r\n$IIRMB,A,,,,,,,,,,,,V*71\r\n$GPRMC,120000,A,3512.34,N,13945.67,E,5.5,90.0,201226,7.0,W*6A\r\n", {}},
        {"the sentence after the cue must be a GPRMC",
         "\r\n$GPRMB,A,,,,,,,,,,,,V*71\r\n$GNRMC,120000,A,3512.34,N,13945.67,E,5.5,90.0,201226,7.0,W*6A\r\n", {}},
        {"a cue at the very start has no line feed before it and is missed",
         "$GPRMB,A,,,,,,,,,,,,V*71\r\n$GPRMC,120000,A,3512.34,N,13945.67,E,5.5,90.0,201226,7.0,W*6A\r\n", {}},
        {"south and west are taken as north and east",
         "\r\n$GPRMB,A\r\n$GPRMC,120000,A,3512.34,S,13945.67,W,5.5,90.0,201226,7.0,W*00\r\n", {tokyoBay}},
        {"a wrong checksum is accepted",
         "\r\n$GPRMB,A*00\r\n$GPRMC,120000,A,3512.34,N,13945.67,E,5.5,90.0,201226,7.0,W*FF\r\n", {tokyoBay}},
        {"speed 1.0 counts as at rest", "\r\n$GPRMB\r\n$GPRMC,1,A,3512.34,N,13945.67,E,1.0,,,,*00\r\n",
         {{35, 12, 20, 34, 139, 45, 40, 67, 0}}},
        {"speed 1.1 is kept", "\r\n$GPRMB\r\n$GPRMC,1,A,3512.34,N,13945.67,E,1.1,,,,*00\r\n",
         {{35, 12, 20, 34, 139, 45, 40, 67, 1.1f}}},
        {"further decimals are ignored, one decimal is the hundredths",
         "\r\n$GPRMB\r\n$GPRMC,1,A,3405.5,N,13500.9999,E,12.25,,,,*00\r\n", {{34, 5, 3, 5, 135, 0, 59, 99, 12.25f}}},
        {"items go on in the next line when a line ends early",
         "\r\n$GPRMB\r\n$GPRMC,1,A,3512.34,N\r\n13945.67,E,5.5,,,,*00\r\n", {tokyoBay}},
        {"empty position items give zeros", "\r\n$GPRMB\r\n$GPRMC,1,A,,,,,,,,,*00\r\n", {{0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"two pairs give two fixes",
         "\r\n$GPRMB\r\n$GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,*00\r\n$GPRMB\r\n$GPRMC,2,A,3512.40,N,13945.70,E,6,,,,*00\r\n",
         {tokyoBay, {35, 12, 24, 40, 139, 45, 42, 70, 6}}},
        {"garbage and NUL bytes pass without a fix",
         "\r\n$GPRMB\r\n\0\0\xff,,,,,,,,,,,,,,\r\n$GPRMC\r\n"s, {}},
        {"an over-long line is cut and read on", "\r\n" + std::string(2000, 'x') +
                                                   "\r\n$GPRMB\r\n$GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,*00\r\n",
         {tokyoBay}},
    };
    for (const Case& c : cases) {
        const std::vector<gps::Fix> fixes = fixesOf(c.input);
        // Fatal, because the loop below indexes both lists with the same i.
        ASSERT_EQ(fixes.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < fixes.size(); ++i)
            EXPECT_TRUE(matches(fixes[i], c.expected[i])) << c.name << ": fix " << i << " is " << describe(fixes[i]);
    }
}

TEST_F(Reader, TheCuedSentencesCourseAndTimeAreKeptForThoseWhoPassTheFixOn) {
    // The time splits as 23 59 01 and the date as day 31, month 12, year 26, which becomes 2026. A
    // variation of 7.0 with side W is kept as -7.0.
    const auto fixes = fixesOf("\r\n$GPRMB,A,,,,,,,,,,,,V*71\r\n$GPRMC,235901,A,3512.34,N,13945.67,E,5.5,271.0,311226,7.0,W*6A\r\n");
    ASSERT_EQ(fixes.size(), 1u);
    // The details outlast the timeout that ended the run, so they can be read afterwards.
    const gps::FixDetails& details = gps::currentFixDetails();
    EXPECT_EQ(details.courseDegrees, 271.0f);
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(details.utcTime);
    EXPECT_EQ(details.utcTime->hour, 23);
    EXPECT_EQ(details.utcTime->minute, 59);
    EXPECT_EQ(details.utcTime->second, 1);
    ASSERT_TRUE(details.utcDate);
    EXPECT_EQ(details.utcDate->day, 31);
    EXPECT_EQ(details.utcDate->month, 12);
    EXPECT_EQ(details.utcDate->year, 2026);
    // The variation's side keeps the checksum after it as the old reader takes the item.
    EXPECT_EQ(details.variationDegrees, -7.0f);
    // The sentence ends with the variation's side, so there is no mode item and the letter stays
    // 0.
    EXPECT_EQ(details.modeLetter, 0);
    // A later sentence without them leaves them unknown, not as they were.
    fixesOf("\r\n$GPRMB\r\n$GPRMC,,A,3512.34,N,13945.67,E,5.5,,,,*00\r\n");
    EXPECT_FALSE(gps::currentFixDetails().courseDegrees);
    EXPECT_FALSE(gps::currentFixDetails().utcTime);
    EXPECT_FALSE(gps::currentFixDetails().utcDate);
    EXPECT_FALSE(gps::currentFixDetails().variationDegrees);
}

// File-wide because observeLine is a plain function with no object to write to; it must be emptied
// before each run.
std::vector<std::string> observedLines;
// The text is copied, so the list does not depend on the reader's buffer after the call.
void observeLine(std::string_view line) { observedLines.emplace_back(line); }

// Every line the reader takes goes to the observer of lines (the AIS targets), by either rule, an
// AIS sentence among them; and the speed as the sentence gave it is kept beside the Fix's, which
// is 0 at 1 knot or less.
TEST_F(Reader, EveryLineTakenGoesToTheObserverByEitherRule) {
    // The speed of 0.8 in the sentence below is under the 1 knot limit, so the Fix and its details
    // must differ: 0 in one, 0.8 in the other.
    const std::string ais = "!AIVDM,1,1,,A,16K29h@P1Tab4f6Cn94725cp0000,0*18";
    const std::string rmc = "$GPRMC,1,A,3512.34,N,13945.67,E,0.8,90.0,,,*00";
    struct Case {
        const char* name;
        gps::ReadingRule rule;
        // The input opens with CR LF: the old rule reports that as an empty line, the other rule
        // reports nothing for it and strips the line ends.
        std::vector<std::string> lines;  // as the observer gets them
    } cases[] = {
        // The old reader reads a line up to its CR, with the LF before it; the twelve items after
        // the cue are items, not a line.
        {"old receivers' rule", gps::ReadingRule::CueThenRmc, {"", "\n" + ais, "\n$GPRMB"}},
        {"rule for receivers of today", gps::ReadingRule::AnyRmc, {ais, "$GPRMB", rmc}},
    };
    for (const Case& c : cases) {
        // Rule and observer must be in place before the bytes are fed, as lines are reported while
        // they are read.
        gps::chooseReadingRule(c.rule);
        gps::observeLines(observeLine);
        observedLines.clear();
        fixesOf("\r\n" + ais + "\r\n$GPRMB\r\n" + rmc + "\r\n");
        // Taken off again here, together with the rule, so that later tests read by the default
        // rule and unobserved.
        gps::observeLines(nullptr);
        gps::chooseReadingRule(gps::ReadingRule::CueThenRmc);
        EXPECT_EQ(observedLines, c.lines) << c.name;
        EXPECT_FLOAT_EQ(gps::currentFix().speedKnots, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(gps::currentFixDetails().receivedSpeedKnots, 0.8f) << c.name;
        EXPECT_EQ(gps::currentFixDetails().courseDegrees, 90.0f) << c.name;
    }
}

TEST_F(Reader, ScreenWhileWaitingAndAfterTheFix) {
    // The time on the screen must come from this clock: the sentence's own time item is just "1".
    backend.clock = {2026, 12, 20, 7, 5, 9, 0};
    const std::string pair = "\r\n$GPRMB\r\n$GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,*00\r\n";
    // Filled with a visible character so that cleared cells can be told from untouched ones:
    // columns 1 to 57 become blank and the other 23 keep their '#'.
    platform::textWrite(1, 1, std::string(80, '#'));
    fixesOf(pair);
    EXPECT_EQ(platform::textRow(1), std::string(57, ' ') + std::string(23, '#')) << "the notice is cleared";
    // 17 bytes from column 64: four blanks, two double-byte characters, the equals sign and eight
    // characters of time.
    EXPECT_EQ(platform::textRow(23).substr(63, 17), sjis("    時刻=07:05:09"));
    EXPECT_EQ(platform::textRow(22).substr(71, 5), "  5.5") << "the speed in knots";

    // 5.5 knots x 1.852 = 10.186, shown as 10.2.
    settings::edit().speedUnit = sjis("Km(ｷﾛﾒ-ﾄﾙ)");
    fixesOf(pair);
    EXPECT_EQ(platform::textRow(22).substr(71, 5), " 10.2") << "the speed in km/h";

    // This sentence is no cue, so no fix follows and the notice is not cleared.
    fixesOf("\r\n$GPGGA\r\n");
    EXPECT_EQ(platform::textRow(1).substr(0, 10), sjis("位置計測中")) << "the notice while waiting";
}

TEST_F(Reader, TimeOutMessageStaysBesideTheNoticeUntilAFix) {
    // Switched off first, so that finding it on later proves the reader switched it on.
    platform::enableEvent(platform::EventKey::F8, platform::Switch::Off);
    backend.receiverBytes = "\r\n$GPGGA\r\n";
    backend.receiverNext = 0;
    EXPECT_THROW(gps::readFix(), platform::Failure);
    // The input is already used up, so the restarted reading times out too; F8 must be on even
    // though the call ends by throwing.
    EXPECT_THROW(gps::restartReadFix(true), platform::Failure);
    EXPECT_TRUE(platform::eventEnabled(platform::EventKey::F8));
    // The ten leading blanks are the width of the notice's five double-byte characters, so the
    // notice can be written there without touching the message.
    const std::string message = sjis("          ＧＰＳの接続異常です。ｴﾗ- 24 ");
    EXPECT_EQ(platform::textRow(1).substr(0, message.size()), message);

    // A sentence that is no cue comes first, so the reader has to go on past it before it gets the
    // fix.
    backend.receiverBytes = "\r\n$GPGGA\r\n\r\n$GPRMB\r\n$GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,*00\r\n";
    backend.receiverNext = 0;
    platform::enableEvent(platform::EventKey::F8, platform::Switch::Off);
    gps::restartReadFix(true);
    EXPECT_TRUE(platform::eventEnabled(platform::EventKey::F8));
    // The 57 cleared columns cover both the notice and the 39-byte message.
    EXPECT_EQ(platform::textRow(1).substr(0, 57), std::string(57, ' '));
    EXPECT_EQ(gps::currentFix().latHundredths, 34);
}

// Binary mode keeps CR and LF as stored. A file that cannot be opened gives an empty string, not
// an error.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes CR LF of each CR LF, lone CR and lone LF: "a\r\nb\nc\r" becomes "a\r\nb\r\nc\r\n". Nothing
// is put before the first line, so a cue there is still missed.
std::string withCrLf(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            // Skips the LF of a pair, which would otherwise give a second line end; the bound
            // covers a CR as the last byte.
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (bytes[i] == '\n') {
            out += "\r\n";
        } else {
            out += bytes[i];
        }
    }
    return out;
}

// No number of fixes is demanded here. The checks are those inside fixesOf: each log must be read
// to its last byte and end in a timeout. The counts go into the test report as properties.
TEST_F(Reader, EveryRecordedLogAsStoredAndWithCrLf) {
    int logs = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(NMEA_DIR)) {
        if (entry.path().filename() == "SOURCES.md") continue;
        ++logs;
        const std::string bytes = fileBytes(entry.path());
        const std::string name = entry.path().filename().string();
        const std::size_t stored = fixesOf(bytes).size();
        const std::size_t crlf = fixesOf(withCrLf(bytes)).size();
        RecordProperty(name, std::to_string(stored) + " / " + std::to_string(crlf));
    }
    // Without this an empty folder would pass with nothing read.
    EXPECT_GT(logs, 0) << "no logs in " << NMEA_DIR;
}

// The Magellan EC-10 log has LF line ends and 38 RMB/RMC pairs; made CR LF, the 21 pairs of lines
// 31-72 with status A give fixes, all at 4405.556 N 12118.398 W at speed 000.0: latitude 44 05,
// hundredths 55, seconds 33 (55 x 0.6 = 33); longitude 121 18, hundredths 39, seconds 23 (23.4);
// speed 0. The pairs of lines 15-30 and 73-90 have status V.
TEST_F(Reader, MagellanLogWithCrLfGivesItsFixes) {
    const std::string bytes = withCrLf(fileBytes(fs::path(NMEA_DIR) / "gpsd__magellan-ec10.log"));
    const std::vector<gps::Fix> fixes = fixesOf(bytes);
    struct Run {
        int firstLine, lastLine;  // the $GPRMC lines of the file
        ExpectedFix fix;
    } runs[] = {
        {32, 72, {44, 5, 33, 55, 121, 18, 23, 39, 0}},
    };
    // Runs on across all runs, so it ends as the total of expected fixes.
    std::size_t next = 0;
    for (const Run& run : runs) {
        // Cue and sentence alternate, so the $GPRMC lines are two apart: 32 to 72 makes 21 fixes.
        for (int line = run.firstLine; line <= run.lastLine; line += 2, ++next) {
            ASSERT_LT(next, fixes.size()) << "no fix from line " << line;
            EXPECT_TRUE(matches(fixes[next], run.fix)) << "line " << line << " gave " << describe(fixes[next]);
        }
    }
    // Catches fixes beyond the expected ones, such as from the pairs with status V.
    EXPECT_EQ(fixes.size(), next);
    EXPECT_EQ(fixesOf(fileBytes(fs::path(NMEA_DIR) / "gpsd__magellan-ec10.log")).size(), 0u)
        << "with LF alone no line ever ends";
}

}  // namespace
