// The reader for receivers of today on small receiver inputs, and the watch for a receiver that
// sends no cue to the old receivers' reader.
#include <gtest/gtest.h>

#include <string>

#include "../../src/core/position.h"
#include "../../src/gps/reader.h"
#include "../../src/platform/failure.h"
#include "../../src/platform/files.h"
#include "../../src/platform/program.h"
#include "../../src/platform/serial.h"
#include "../../src/platform/text.h"
#include "../../src/settings/settings.h"
#include "../support/fake_backend.h"

namespace {

using platform::sjis;

// Puts raw receiver bytes into a fake backend, lets gps::readFix work through them and checks the
// fix, the screen rows and the state of the serial port. The reader keeps an unfinished sentence
// between calls, so several tests deliver one sentence in two pieces. When the fake receiver has
// nothing more to give, waiting shows up as a platform::Failure, which the tests use as proof that
// no fix was made. The reading rule, the settings and the port are shared state, set up before
// each test and put back after it.
class AnyReader : public ::testing::Test {
protected:
    testsupport::InstalledBackend backend;
    settings::Settings saved;

    void SetUp() override {
        saved = settings::current();
        // The speed checked on row 22 is expected in knots, so the unit is fixed here whatever the
        // settings held.
        settings::edit().speedUnit = sjis("Kt(ﾉｯﾄ)");
        platform::textClear();
        gps::chooseReadingRule(gps::ReadingRule::AnyRmc);
    }
    void TearDown() override {
        // The rule also decides how shownAxis signs its parts and whether fileCloseAll closes the
        // port, so leaving it changed would reach into other tests.
        gps::chooseReadingRule(gps::ReadingRule::CueThenRmc);
        if (platform::serialIsOpen()) platform::serialClose();
        settings::edit() = saved;
    }

    void receive(const std::string& bytes) {
        // Replaces the bytes and starts again at the first one. What the reader has already taken
        // in is not touched, so a sentence cut off in one call can go on in the next.
        backend.receiverBytes = bytes;
        backend.receiverNext = 0;
    }
};

// The fake receiver hands over everything at once, so all of it has arrived when the reader looks.
TEST_F(AnyReader, TakesTheNewestValidSentenceAndSkipsTheOlderOnes) {
    const long before = platform::fixesReturned();
    // The sentences end in CR LF, LF alone, CR alone and CR LF, and the last has no end yet. The
    // second has no checksum and still counts; its 12.40 minutes are 12 minutes 24 seconds.
    receive("$GNRMC,1,A,3512.34,N,13945.67,E,5.5,,,,,A\r\n"
            "$GPRMC,2,A,3512.40,N,13945.70,E,6.0,,,,\n"
            "$GPRMC,3,V,3500.00,N,13900.00,E,7.0,,,,\r"
            "$GPRMC,4,A,3500.00,N,13900.00,E,7.0,,,,*00\r\n"
            "$GPRMC,5,A,3500.00,N,139");
    gps::readFix();
    const gps::Fix& fix = gps::currentFix();
    EXPECT_EQ(gps::positionOfFix(fix), (core::Position{139 * 3600 + 45 * 60 + 42, 35 * 3600 + 12 * 60 + 24}))
        << "the second sentence: the third has status V, the fourth a wrong checksum, the fifth is unfinished";
    EXPECT_EQ(fix.latHundredths, 40);
    EXPECT_FLOAT_EQ(fix.speedKnots, 6.0f);
    EXPECT_EQ(platform::fixesReturned(), before + 1) << "one fix, not one for every sentence";
    EXPECT_EQ(platform::textRow(22).substr(71, 5), "  6.0");
    EXPECT_EQ(platform::textRow(1).substr(0, 57), std::string(57, ' '));

    // The unfinished sentence goes on in the next bytes; nothing else has come, so the reader waits.
    receive("00.00,E,2,,,,\r\n");
    // The held piece ends in "139" and the new bytes begin with "00.00", which together make
    // 13900.00, or 139° E.
    gps::readFix();
    EXPECT_EQ(gps::positionOfFix(gps::currentFix()), (core::Position{139 * 3600, 35 * 3600}));
    EXPECT_THROW(gps::readFix(), platform::Failure) << "no sentence since the last fix: the reader waits";
}

TEST_F(AnyReader, SouthAndWestHaveEveryPartNegative) {
    receive("$GPRMC,1,A,0030.50,S,00012.34,W,0.5,,,,\r\n");
    gps::readFix();
    const gps::Fix& fix = gps::currentFix();
    // 30.50 minutes is 30 minutes 30 seconds; 12.34 minutes is 12 minutes 20 seconds (20.4).
    EXPECT_EQ(fix.latDegrees, 0);
    // With 0 degrees there is no sign to carry in the degrees, so the minutes and smaller parts
    // have to say that the position is south.
    EXPECT_EQ(fix.latMinutes, -30);
    EXPECT_EQ(fix.latSeconds, -30);
    EXPECT_EQ(fix.latHundredths, -50);
    EXPECT_EQ(fix.lonMinutes, -12);
    EXPECT_EQ(fix.lonSeconds, -20);
    // 0.34 minute is 20.4 seconds, cut to 20, and 20/60 of a minute is 33 hundredths, not the 34
    // received.
    EXPECT_EQ(fix.lonHundredths, -33) << "the hundredths of the seconds held, as every position in seconds shows";
    EXPECT_FLOAT_EQ(fix.speedKnots, 0.0f) << "1 knot or less is at rest";
    EXPECT_EQ(gps::positionOfFix(fix), (core::Position{-(12 * 60 + 20), -(30 * 60 + 30)}));

    const core::ShownAxis latitude = core::shownAxis(core::Axis::Latitude, fix.latDegrees, fix.latMinutes, fix.latHundredths);
    EXPECT_EQ(latitude.degrees, 0);
    EXPECT_EQ(latitude.minutes, 30);
    EXPECT_EQ(latitude.hundredths, 50);
    // The degrees are 0, so the letter can only come from the sign of the minutes or hundredths.
    EXPECT_STREQ(latitude.letter, "S");
    EXPECT_STREQ(core::shownAxis(core::Axis::Longitude, -(12 * 60 + 20)).letter, "W");
    EXPECT_EQ(core::shownAxis(core::Axis::Longitude, -(12 * 60 + 20)).hundredths, 33);
}

TEST_F(AnyReader, TheOldRuleShowsPartsAsTheyAreWithNorthAndEast) {
    gps::chooseReadingRule(gps::ReadingRule::CueThenRmc);
    const core::ShownAxis latitude = core::shownAxis(core::Axis::Latitude, -3, 12, 34);
    EXPECT_EQ(latitude.degrees, -3);
    EXPECT_STREQ(latitude.letter, "N");
    EXPECT_STREQ(core::shownAxis(core::Axis::Longitude, -100).letter, "E");
}

TEST_F(AnyReader, PortStaysOpenWhenEveryFileIsClosed) {
    receive("$GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,\r\n");
    gps::readFix();
    platform::fileCloseAll();
    EXPECT_TRUE(platform::serialIsOpen());

    gps::chooseReadingRule(gps::ReadingRule::CueThenRmc);
    platform::fileCloseAll();
    EXPECT_FALSE(platform::serialIsOpen()) << "the old receivers' reader opens the port afresh anyway";
}

TEST_F(AnyReader, RestartAfterATimeOutShowsTheMessageAndReadsAfresh) {
    receive("$GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,\r\n$GPRMC,2,A,35");
    // Takes the finished sentence and leaves the piece "$GPRMC,2,A,35" held, so the next call
    // finds nothing complete and fails.
    gps::readFix();
    EXPECT_THROW(gps::readFix(), platform::Failure);
    receive("");
    // There are still no bytes, so the restart fails too, but the message it put on row 1 stays
    // there to be checked.
    EXPECT_THROW(gps::restartReadFix(true), platform::Failure);
    const std::string message = sjis("          ＧＰＳの接続異常です。ｴﾗ- 24 ");
    EXPECT_EQ(platform::textRow(1).substr(0, message.size()), message);
    receive("12.40,N,13945.70,E,6.0,,,,\r\n$GPRMC,3,A,3500.00,N,13900.00,E,7.0,,,,\r\n");
    gps::restartReadFix(true);
    EXPECT_EQ(gps::positionOfFix(gps::currentFix()), (core::Position{139 * 3600, 35 * 3600}))
        << "the piece of a sentence from before the restart is not joined to what comes after";
    EXPECT_EQ(platform::textRow(1).substr(0, 57), std::string(57, ' ')) << "cleared by the fix";
}

}  // namespace

// While a command is open the port is looked at without waiting and nothing of the screen is
// written; the main loop's next read returns the very fix taken then (keeping its time), and a
// newer one when one has come.
TEST_F(AnyReader, AFixTakenWhileACommandIsOpenIsTheMainLoopsNextOne) {
    receive("$GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,\r\n");
    gps::readFix();
    const long before = platform::fixesReturned();
    platform::textClear();
    receive("$GPRMC,2,A,3500.00,N,13900.00,E,7.0,,,,\r\n$GPRMC,3,A,3501.00,N,139");
    ASSERT_TRUE(gps::takeFixWhileCommandOpen());
    EXPECT_EQ(gps::positionOfFix(gps::currentFix()), (core::Position{139 * 3600, 35 * 3600}));
    EXPECT_EQ(platform::fixesReturned(), before) << "not a fix returned to the main loop";
    EXPECT_EQ(platform::textRow(22), std::string(80, ' ')) << "the speed is the command's screen's to keep";
    EXPECT_FALSE(gps::takeFixWhileCommandOpen()) << "nothing new: the unfinished sentence waits";
    const double age = gps::secondsSinceFix();

    gps::readFix();
    EXPECT_EQ(gps::positionOfFix(gps::currentFix()), (core::Position{139 * 3600, 35 * 3600}));
    EXPECT_TRUE(gps::fixTakenDuringCommand());
    EXPECT_EQ(platform::fixesReturned(), before + 1);
    EXPECT_GE(gps::secondsSinceFix(), age) << "the fix keeps the time it was taken at";

    // Taken during a command, then a newer one before the main loop looks: the newer one.
    receive("$GPRMC,4,A,3502.00,N,13900.00,E,7.0,,,,\r\n");
    ASSERT_TRUE(gps::takeFixWhileCommandOpen());
    receive("$GPRMC,5,A,3503.00,N,13900.00,E,7.0,,,,\r\n");
    gps::readFix();
    EXPECT_EQ(gps::positionOfFix(gps::currentFix()).latitude, 35 * 3600 + 3 * 60);
    EXPECT_FALSE(gps::fixTakenDuringCommand());
    EXPECT_THROW(gps::readFix(), platform::Failure) << "the one taken during the command is not taken twice";
}

// The old receivers' rule: during a command only a $GPRMC straight after its $GPRMB cue is a fix,
// and a checksum that is wrong makes none; the old reader's next read opens the port afresh.
TEST_F(AnyReader, WhileACommandIsOpenTheOldRuleTakesOnlyACuedRmc) {
    gps::chooseReadingRule(gps::ReadingRule::CueThenRmc);
    if (platform::serialIsOpen()) platform::serialClose();
    receive("$GPRMC,1,A,3500.00,N,13900.00,E,7.0,,,,\r\n"
            "$GPRMB,A,,,,,,,,,,,,A\r\n$GNRMC,2,A,3500.00,N,13900.00,E,7.0,,,,\r\n"
            "$GPRMB,A,,,,,,,,,,,,A\r\n$GPRMC,3,A,3500.00,N,13900.00,E,7.0,,,,*00\r\n");
    EXPECT_FALSE(gps::takeFixWhileCommandOpen()) << "no cue, another talker, a wrong checksum";
    EXPECT_TRUE(platform::serialIsOpen()) << "a closed port is opened for the look";
    receive("$GPRMB,A,,,,,,,,,,,,A\r\n$GPRMC,4,A,3501.00,N,13901.00,E,7.0,,,,\r\n");
    ASSERT_TRUE(gps::takeFixWhileCommandOpen());
    EXPECT_EQ(gps::positionOfFix(gps::currentFix()), (core::Position{139 * 3600 + 60, 35 * 3600 + 60}));
}
