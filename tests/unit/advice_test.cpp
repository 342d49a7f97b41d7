// The advice to start with --nmea any: due once 30 seconds of reading by the old receivers' reader
// brought no fix while the stream held RMC sentences that the reader of receivers of today takes;
// only the time spent reading counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../src/gps/advice.h"

namespace {

using gps::ReaderAdvice;

TEST(ReaderAdvice, TheRule) {
    struct Case {
        const char* name;
        bool readableRmc, cue;
        double readingSeconds;
        ReaderAdvice advice;
    } cases[] = {
        {"readable RMC without a cue for 30 seconds", true, false, 30, ReaderAdvice::NoCue},
        {"readable RMC and a cue for 30 seconds", true, true, 30, ReaderAdvice::NoRmcAfterCue},
        {"not yet 30 seconds", true, false, 29.9, ReaderAdvice::None},
        {"nothing that the other reader takes either", false, false, 300, ReaderAdvice::None},
        {"a cue alone", false, true, 300, ReaderAdvice::None},
    };
    for (const Case& c : cases) {
        const gps::ReadingSinceFix reading{0, c.readableRmc, c.cue};
        EXPECT_EQ(gps::adviceFor(reading, c.readingSeconds), c.advice) << c.name;
    }
}

void feed(gps::AdviceWatch& watch, const std::string& bytes) {
    for (char byte : bytes) gps::noteTakenByte(watch, static_cast<unsigned char>(byte));
}

const std::string todaysFix = "$GNRMC,120000,A,3512.340,N,13945.670,E,5.5,90.0,201226,,,A*58\n";

TEST(ReaderAdvice, OnlyTheTimeSpentReadingCounts) {
    gps::AdviceWatch watch;
    gps::startReading(watch, 0);
    feed(watch, todaysFix);
    EXPECT_EQ(gps::adviceAt(watch, 29), ReaderAdvice::None);
    EXPECT_EQ(gps::adviceAt(watch, 30), ReaderAdvice::NoCue);

    // A command ran from 10 to 50: nobody read the port meanwhile.
    gps::AdviceWatch paused;
    gps::startReading(paused, 0);
    feed(paused, todaysFix);
    gps::stopReading(paused, 10);
    EXPECT_EQ(gps::adviceAt(paused, 45), ReaderAdvice::None) << "nothing reads";
    gps::startReading(paused, 50);
    EXPECT_EQ(gps::adviceAt(paused, 69), ReaderAdvice::None) << "29 seconds of reading";
    EXPECT_EQ(gps::adviceAt(paused, 70), ReaderAdvice::NoCue);

    // A fix starts the count again and forgets what was met.
    gps::AdviceWatch fixed;
    gps::startReading(fixed, 0);
    feed(fixed, todaysFix);
    gps::noteFix(fixed, 25);
    EXPECT_EQ(gps::adviceAt(fixed, 60), ReaderAdvice::None) << "no readable RMC since the fix";
    feed(fixed, todaysFix);
    EXPECT_EQ(gps::adviceAt(fixed, 54), ReaderAdvice::None);
    EXPECT_EQ(gps::adviceAt(fixed, 55), ReaderAdvice::NoCue);
}

TEST(ReaderAdvice, WhatTheStreamHeld) {
    struct Case {
        const char* name;
        std::string bytes;
        ReaderAdvice advice;
    } cases[] = {
        {"today's RMC, LF line ends", todaysFix, ReaderAdvice::NoCue},
        {"today's RMC, CR line ends", "$GPRMC,120000,A,3512.34,N,13945.67,E,5.5,90.0,201226,,*2B\r", ReaderAdvice::NoCue},
        {"RMC with status V", "$GPRMC,,V,,,,,,,,,,N*53\r\n", ReaderAdvice::None},
        {"RMC with a bad checksum", "$GPRMC,120000,A,3512.34,N,13945.67,E,5.5,90.0,201226,,*00\r\n", ReaderAdvice::None},
        {"other sentences", "$GPGGA,,,,,,0,,,,M,,M,,*66\r\n", ReaderAdvice::None},
        {"a cue, and the RMC elsewhere in the cycle",
         "$GPRMB,A,,,,,,,,,,,,A\r\n$GPGGA,,,,,,0,,,,M,,M,,*66\r\n" + todaysFix, ReaderAdvice::NoRmcAfterCue},
        {"an unfinished line is no sentence yet", todaysFix.substr(0, todaysFix.size() - 1), ReaderAdvice::None},
    };
    for (const Case& c : cases) {
        gps::AdviceWatch watch;
        gps::startReading(watch, 0);
        feed(watch, c.bytes);
        EXPECT_EQ(gps::adviceAt(watch, 40), c.advice) << c.name;
    }
}

std::string logBytes(const char* name) {
    std::ifstream in(std::filesystem::path(NMEA_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whole recorded logs, read for 40 seconds without a fix.
TEST(ReaderAdvice, RecordedLogs) {
    struct Case {
        const char* log;
        ReaderAdvice advice;
    } cases[] = {
        // $GPRMB before the $GPRMC of the next cycle, never right before one.
        {"byc2018__nmea_log.txt", ReaderAdvice::NoRmcAfterCue},
        {"avnav__20160815.nmea", ReaderAdvice::NoRmcAfterCue},
        {"gpsd__foretrex-201.log", ReaderAdvice::NoRmcAfterCue},
        // $GPRMB mostly followed by $IIRMC, which the old reader does not take.
        {"vdrpi__Hakefjord-Sweden-1m.txt", ReaderAdvice::NoRmcAfterCue},
        // No $GPRMB at all.
        {"gpsd__telit-he910.log", ReaderAdvice::NoCue},
        {"gpsd__ublox-zed-f9p-nmea.log", ReaderAdvice::NoCue},
        // Positions only with status V: the other reader gives no fix either.
        {"gpsd__GPSmap-76S.log", ReaderAdvice::None},
    };
    for (const Case& c : cases) {
        gps::AdviceWatch watch;
        gps::startReading(watch, 0);
        feed(watch, logBytes(c.log));
        EXPECT_EQ(gps::adviceAt(watch, 40), c.advice) << c.log;
    }
}

}  // namespace
