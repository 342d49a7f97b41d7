// The receiver byte sources: the simulator's sentences, its start from the settings file, the
// recorded log's pacing and the tty source on a real pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "platform/drives/drives.h"
#include "platform/failure.h"
#include "platform/receiver/gpssource.h"
#include "platform/receiver/sourcechoice.h"
#include "receiver_test_support.h"
#include "settings/settings.h"
#include "top/startup.h"

namespace {

namespace fs = std::filesystem;
// The simulator's bytes at a clock that stands still: its sentences' time and date come from
// the clock, the rest from the second of its run.
constexpr platform::ClockReading simulatorClock{2026, 12, 20, 9, 0, 0, 0};
std::string simulatedSecond(long second, long lon, long lat) {
    return platform::simulatedSecond(second, lon, lat, simulatorClock);
}

using receivertest::Pty;
using receivertest::TempDir;

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// The sentences of a simulated second, each checked for its frame and checksum.
std::vector<std::string> sentencesOf(const std::string& bytes) {
    std::vector<std::string> sentences;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "sentence not ended by CR LF: " << bytes.substr(start);
        if (end == std::string::npos) break;
        std::string sentence = bytes.substr(start, end - start);
        start = end + 2;
        EXPECT_EQ(sentence[0], '$') << sentence;
        std::size_t star = sentence.find('*');
        EXPECT_EQ(star, sentence.size() - 3) << sentence;
        unsigned sum = 0;
        for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(sentence[i]);
        EXPECT_EQ(std::strtoul(sentence.substr(star + 1).c_str(), nullptr, 16), sum) << "checksum of " << sentence;
        sentences.push_back(sentence.substr(0, star));
    }
    return sentences;
}

// Position of a simulated $GPRMC in seconds of arc, read as receivers write it (ddmm.mmm).
struct Reported {
    double longitude, latitude, speedKnots, courseDegrees;
};

Reported reportedAt(long second, long lon, long lat) {
    std::vector<std::string> rmc = split(sentencesOf(simulatedSecond(second, lon, lat)).at(1), ',');
    auto arc = [](const std::string& item, int degreeDigits) {
        return std::stod(item.substr(0, degreeDigits)) * 3600 + std::stod(item.substr(degreeDigits)) * 60;
    };
    return {arc(rmc.at(5), 3), arc(rmc.at(3), 2), std::stod(rmc.at(7)), std::stod(rmc.at(8))};
}

constexpr long osakaLon = 135 * 3600 + 25 * 60 + 48;
constexpr long osakaLat = 34 * 3600 + 39 * 60 + 30;

TEST(SimulatedSecond, SentencesAreFramedWithRightChecksumsAndStatusVBeforeTheFirstFix) {
    struct Case {
        const char* name;
        long second;
        const char* status;
    } cases[] = {
        {"first second", 0, "V"}, {"last second without fix", 3, "V"}, {"first fix", 4, "A"},
        {"within the first leg", 100, "A"}, {"after an hour", 3600, "A"}, {"after a day", 90000, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> sentences = sentencesOf(simulatedSecond(c.second, osakaLon, osakaLat));
        ASSERT_EQ(sentences.size(), 2u);
        EXPECT_EQ(sentences[0].substr(0, 7), "$GPRMB,");
        std::vector<std::string> rmc = split(sentences[1], ',');
        EXPECT_EQ(rmc.at(0), "$GPRMC");
        // The reader takes the twelve comma-separated items of an NMEA 2.0 $GPRMC.
        EXPECT_EQ(rmc.size(), 12u) << sentences[1];
        EXPECT_EQ(rmc.at(2), c.status);
        // Sent at 4800 baud, a second's sentences must fit in one second.
        EXPECT_LT(simulatedSecond(c.second, osakaLon, osakaLat).size(), 480u);
    }
}

TEST(SimulatedSecond, RmcCarriesTheClocksTimeAndDateInUtc) {
    struct Case {
        const char* name;
        long second;
        platform::ClockReading utc;
        const char* time;
        const char* date;
    } cases[] = {
        {"before the first fix", 1, {2027, 1, 4, 14, 5, 30, 0}, "140530", "040127"},
        {"a fix", 100, {2027, 1, 4, 14, 7, 9, 0}, "140709.00", "040127"},
        {"the last second of a year", 3600, {2026, 12, 31, 23, 59, 59, 0}, "235959.00", "311226"},
        {"the first of the next", 3601, {2027, 1, 1, 0, 0, 0, 0}, "000000.00", "010127"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rmc =
            split(sentencesOf(platform::simulatedSecond(c.second, osakaLon, osakaLat, c.utc)).at(1), ',');
        EXPECT_EQ(rmc.at(1), c.time);
        EXPECT_EQ(rmc.at(9), c.date);
    }
}

TEST(SimulatedSecond, FirstFixIsTheStartPositionInTheReadersCharacterPositions) {
    std::vector<std::string> rmc = split(sentencesOf(simulatedSecond(4, osakaLon, osakaLat)).at(1), ',');
    // 34°39.50' N, 135°25.80' E: degrees, minutes and hundredths where the reader looks for them.
    EXPECT_EQ(rmc.at(3).substr(0, 7), "3439.50");
    EXPECT_EQ(rmc.at(4), "N");
    EXPECT_EQ(rmc.at(5).substr(0, 8), "13525.80");
    EXPECT_EQ(rmc.at(6), "E");
}

TEST(SimulatedSecond, VesselSailsAboutSixKnotsWithoutJumps) {
    double previousLon = reportedAt(4, osakaLon, osakaLat).longitude;
    double previousLat = reportedAt(4, osakaLon, osakaLat).latitude;
    double cosLat = std::cos(osakaLat / 3600.0 * M_PI / 180);
    for (long second = 5; second < 2000; ++second) {
        Reported now = reportedAt(second, osakaLon, osakaLat);
        EXPECT_GT(now.speedKnots, 5);
        EXPECT_LT(now.speedKnots, 7);
        // A knot is a minute of latitude an hour: 6 knots make 0.1 second of arc a second.
        double made = std::hypot((now.longitude - previousLon) * cosLat, now.latitude - previousLat);
        EXPECT_LT(made, 0.2) << "second " << second;
        previousLon = now.longitude;
        previousLat = now.latitude;
    }
    Reported hourLater = reportedAt(3604, osakaLon, osakaLat);
    double milesMade = std::hypot((hourLater.longitude - osakaLon) * cosLat, hourLater.latitude - osakaLat) / 60;
    EXPECT_GT(milesMade, 5.5);
    EXPECT_LT(milesMade, 6.5);
    EXPECT_LT(hourLater.latitude, osakaLat) << "heads out to the south";
}

TEST(SimulatorStart, ReadsTheHomeHarbourOfTheSettingsFile) {
    struct Case {
        const char* name;
        const char* fileName;
        const char* contents;
        long longitude, latitude;
    } cases[] = {
        {"as the menu writes it", "KANKYO.DAT",
         "\"OSAKA.HEX\",\"\x91\xe5\x8d\xe3\x98\x70\",\" 34\",\" 39\",\" 50\",\" 135\",\" 25\",\" 80\",\" 1\",\"Km\",\"Kt\"\r\n",
         osakaLon, osakaLat},
        {"lower-case name, fields on several lines, unquoted", "kankyo.dat",
         "MAP.HEX,Bay\r\n35,12,34\r\n139,45,67\r\n 0,NM,Kt\r\n", 139 * 3600 + 45 * 60 + 40, 35 * 3600 + 12 * 60 + 20},
        {"too few fields", "KANKYO.DAT", "\"A\",\"B\",\" 35\"\r\n", 135 * 3600 + 15 * 60, 34 * 3600 + 35 * 60},
        {"no settings file", "OTHER.DAT", "", 135 * 3600 + 15 * 60, 34 * 3600 + 35 * 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir drive;
        drive.write(c.fileName, c.contents);
        platform::setDriveDirectory('A', drive.path.string());
        platform::SimulatorStart start = top::simulatorStart();
        long longitude = start.longitude, latitude = start.latitude;
        EXPECT_EQ(longitude, c.longitude);
        EXPECT_EQ(latitude, c.latitude);
    }
}

TEST(SimulatorStart, LeavesTheSettingsInUseAsTheyWere) {
    TempDir drive;
    drive.write("KANKYO.DAT", "\"MAP.HEX\",\"Bay\",\" 35\",\" 12\",\" 34\",\" 139\",\" 45\",\" 67\",\" 1\",\"Km\",\"Kt\"\r\n");
    platform::setDriveDirectory('A', drive.path.string());
    settings::edit().chartAreaName = "in use";
    settings::edit().homeLatDegrees = 1;
    platform::SimulatorStart start = top::simulatorStart();
    EXPECT_EQ(start.latitude, 35 * 3600 + 12 * 60 + 20);
    EXPECT_EQ(settings::current().chartAreaName, "in use");
    EXPECT_EQ(settings::current().homeLatDegrees, 1);
    settings::edit() = settings::Settings{};
}

TEST(ParseGpsChoice, OneReadingOfTheSourceForBothBackends) {
    using Kind = platform::GpsChoice::Kind;
    struct Case {
        std::string source;
        Kind kind;
        std::string path;
        double factor;
    } cases[] = {
        {"", Kind::Script, "", 1},
        {"script", Kind::Script, "", 1},
        {"sim", Kind::Sim, "", 1},
        {"file:log.nmea", Kind::File, "log.nmea", 1},
        {"file:/data/log.nmea@12.5", Kind::File, "/data/log.nmea", 12.5},
        {"file:a@b@3", Kind::File, "a@b", 3},
        {"/dev/ttyUSB0", Kind::Device, "/dev/ttyUSB0", 1},
        // A device is a path: a name with a slash in it.
        {"./ttyS0", Kind::Device, "./ttyS0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        platform::GpsChoice choice = platform::parseGpsChoice(c.source);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.path, c.path);
        EXPECT_EQ(choice.speedFactor, c.factor);
    }
    // A factor that is a number must be above 0, and a file must be named; a factor that is no
    // number is a mistake unless the whole name is a file. A name without a slash is no device.
    for (const char* bad : {"file:log@0", "file:log@-2", "file:log@inf", "file:log@nan", "file:", "file:@4",
                            "file:LOG@abc", "ttyS0", "simulator", "bogus", "tcp://host:2947"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(platform::parseGpsChoice(bad), std::runtime_error);
    }
    TempDir dir;
    dir.write("a@b.nmea", "$GPRMB\r\n");
    std::string named = (dir.path / "a@b.nmea").string();
    platform::GpsChoice choice = platform::parseGpsChoice("file:" + named);
    EXPECT_EQ(choice.kind, Kind::File);
    EXPECT_EQ(choice.path, named);
}

TEST(MakeGpsSource, RejectsWhatCannotBeAReceiver) {
    TempDir dir;
    dir.write("log.nmea", "$GPRMB\r\n");
    dir.write("a@b.nmea", "$GPRMB\r\n");
    std::string log = (dir.path / "log.nmea").string();
    struct Case {
        std::string source;
        bool accepted;
    } cases[] = {
        {"sim", true}, {"file:" + log, true}, {"file:" + log + "@20", true}, {"file:" + log + "@0.5", true},
        {"file:" + (dir.path / "a@b.nmea").string(), true},
        {"file:", false}, {"file:@2", false}, {"file:" + log + "@0", false}, {"file:" + log + "@-3", false},
        {"file:" + (dir.path / "missing.nmea").string(), false}, {"file:" + dir.path.string(), false},
        {"script", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        if (c.accepted) {
            EXPECT_NO_THROW(platform::makeGpsSource(c.source, platform::Options{}));
        } else {
            EXPECT_THROW(platform::makeGpsSource(c.source, platform::Options{}), std::runtime_error);
        }
    }
}

TEST(FileSource, SendsTheLogInOrderAtTheWireSpeedThenFallsSilent) {
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 480; ++i) bytes += static_cast<char>('A' + i % 26);
    dir.write("log.nmea", bytes);
    // Ten times the wire speed: 4800 bytes a second, so the 480 bytes take a tenth of a second.
    auto source = platform::makeFileSource((dir.path / "log.nmea").string(), 10);
    source->open();
    auto started = std::chrono::steady_clock::now();
    std::string received;
    while (received.size() < bytes.size()) {
        auto byte = source->readByte(1);
        ASSERT_TRUE(byte.has_value()) << "silent after " << received.size() << " bytes";
        received += static_cast<char>(*byte);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(received, bytes);
    EXPECT_GE(seconds, 0.09) << "sent faster than the line allows";
    EXPECT_FALSE(source->readByte(0.01).has_value());
}

// The window's wait looks at the source without waiting and then sleeps until the source says the
// next bunch is due: all the bytes come in, a bunch at a wake, not a wake a byte.
TEST(FileSource, AReaderThatDoesNotWaitIsToldWhenTheNextBunchIsDue) {
    TempDir dir;
    std::string bytes(480, 'n');
    dir.write("log.nmea", bytes);
    auto source = platform::makeFileSource((dir.path / "log.nmea").string(), 10);
    source->open();
    std::size_t received = 0;
    int wakes = 0;
    auto started = std::chrono::steady_clock::now();
    while (received < bytes.size() && wakes < 1000) {
        while (source->readByte(0)) ++received;
        if (received == bytes.size()) break;
        auto due = source->nextByteDue();
        ASSERT_LT(due - std::chrono::steady_clock::now(), std::chrono::seconds(1)) << "after " << received;
        std::this_thread::sleep_until(due);
        ++wakes;
    }
    EXPECT_EQ(received, bytes.size());
    // A tenth of a second of bytes in bunches of at least 16 ms.
    EXPECT_LE(wakes, 9);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(90));
    EXPECT_FALSE(source->readByte(0).has_value());
    EXPECT_EQ(source->nextByteDue(), std::chrono::steady_clock::time_point::max()) << "the log has ended";
}

// The log is read from its file in pieces as it goes out: one longer than a piece still arrives
// whole and in order.
TEST(FileSource, ALogLongerThanAPieceArrivesWholeAndInOrder) {
    TempDir dir;
    std::string bytes;
    for (int i = 0; bytes.size() < 150000; ++i) bytes += "$GPTXT,01,01,02,line " + std::to_string(i) + "*00\r\n";
    dir.write("log.nmea", bytes);
    auto source = platform::makeFileSource((dir.path / "log.nmea").string(), 1000);
    source->open();
    // At this speed a few bytes may go out between making the source and opening it (a slow build
    // takes microseconds): what arrives is the rest of the log, from there to its end.
    std::string received;
    while (auto byte = source->readByte(0.5)) received += static_cast<char>(*byte);
    ASSERT_GT(received.size(), bytes.size() - 1000) << "most of the log, over several pieces";
    EXPECT_TRUE(received == bytes.substr(bytes.size() - received.size())) << "the log as it stands in the file";
}

TEST(FileSource, OpeningSkipsWhatWasSentBefore) {
    TempDir dir;
    std::string bytes(4800, 'x');
    bytes.replace(0, 10, "0123456789");
    dir.write("log.nmea", bytes);
    auto source = platform::makeFileSource((dir.path / "log.nmea").string(), 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    source->open();
    auto byte = source->readByte(1);
    ASSERT_TRUE(byte.has_value());
    EXPECT_EQ(*byte, 'x') << "the first bytes went out before the port was opened";
}

TEST(DeviceSource, ReadsARealTtyAtFortyEightHundredBaudLineByLineWithNoByteEdited) {
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    auto source = platform::makeDeviceSource(pty.path);
    source->open();
    termios settings{};
    ASSERT_EQ(tcgetattr(pty.slave, &settings), 0);
    EXPECT_EQ(cfgetispeed(&settings), B4800);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB), 0u);

    EXPECT_FALSE(source->readByte(0.05).has_value()) << "nothing sent yet";
    // A line comes whole, at its end: the program wakes once a line, not once a byte.
    ASSERT_EQ(write(pty.master, "$GPRMB", 6), 6);
    EXPECT_FALSE(source->readByte(0.05).has_value()) << "a line before its end";
    // CR stays CR, LF stays LF, and what would erase, kill, end a file, interrupt or stop a
    // terminal's line is a byte like any other.
    std::string sent = std::string(",A\x7f\x15\x04\x03\x13\x11\x17\x16\x00\r\n\n", 15) + "$GPRMC\r";
    ASSERT_EQ(write(pty.master, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    sent = "$GPRMB" + sent;
    std::string received;
    while (received.size() < sent.size()) {
        auto byte = source->readByte(1);
        ASSERT_TRUE(byte.has_value()) << "after " << received.size() << " bytes";
        received += static_cast<char>(*byte);
    }
    EXPECT_EQ(received, sent);
}

TEST(DeviceSource, RunsAtTheSpeedAskedForAndASpeedTheTtyRefusesIsTold) {
    struct Case {
        int baud;
        bool taken;
    };
    for (Case c : {Case{9600, true}, Case{38400, true}, Case{115200, true}, Case{12345, false}, Case{0, false}}) {
        Pty pty;
        ASSERT_FALSE(pty.path.empty());
        std::string reason;
        bool speedRefused = false;
        auto source = platform::openDeviceSource(pty.path, c.baud, reason, speedRefused);
        EXPECT_EQ(source != nullptr, c.taken) << c.baud << " baud: " << reason;
        EXPECT_EQ(speedRefused, !c.taken) << c.baud << " baud";
        if (c.taken) {
            termios settings{};
            ASSERT_EQ(tcgetattr(pty.slave, &settings), 0);
            speed_t expected = c.baud == 9600 ? B9600 : c.baud == 38400 ? B38400 : B115200;
            EXPECT_EQ(cfgetispeed(&settings), expected) << c.baud << " baud";
            EXPECT_EQ(cfgetospeed(&settings), expected) << c.baud << " baud";
        } else {
            EXPECT_NE(reason.find(std::to_string(c.baud) + " baud"), std::string::npos) << reason;
        }
    }
    // A device that is not there is no refusal: it may be plugged in later.
    std::string reason;
    bool speedRefused = true;
    EXPECT_EQ(platform::openDeviceSource("/dev/no-such-receiver", 9600, reason, speedRefused), nullptr);
    EXPECT_FALSE(speedRefused);
}

TEST(DeviceSource, AReaderThatDoesNotWaitPollsTheDescriptorOrWaitsForTheNextAttempt) {
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    auto source = platform::makeDeviceSource(pty.path);
    source->open();
    EXPECT_FALSE(source->readByte(0).has_value());
    ASSERT_GE(source->descriptor(), 0);
    EXPECT_EQ(source->nextByteDue(), std::chrono::steady_clock::time_point::max()) << "the descriptor tells";
    ASSERT_EQ(write(pty.master, "$\r", 2), 2);
    pollfd waiting{source->descriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 1000), 1);
    EXPECT_EQ(source->readByte(0), std::optional<unsigned char>('$'));

    auto missing = platform::makeDeviceSource("/dev/no-such-receiver");
    auto opened = std::chrono::steady_clock::now();
    missing->open();
    EXPECT_FALSE(missing->readByte(0).has_value());
    EXPECT_LT(missing->descriptor(), 0);
    auto retry = missing->nextByteDue() - opened;
    EXPECT_GE(retry, std::chrono::milliseconds(900));
    EXPECT_LE(retry, std::chrono::milliseconds(1100));
}

TEST(DeviceSource, VanishedDeviceFailsWithDeviceFaultAndAMissingOneSendsNothing) {
    {
        Pty pty;
        auto source = platform::makeDeviceSource(pty.path);
        source->open();
        close(pty.master);
        pty.master = -1;
        try {
            source->readByte(1);
            ADD_FAILURE() << "no failure after the other end closed";
        } catch (const platform::Failure& failure) {
            EXPECT_EQ(failure.number, platform::failureDeviceFault);
            EXPECT_NE(failure.detail.find(pty.path), std::string::npos) << failure.detail;
        }
    }
    // A device that cannot be opened is a receiver that is not plugged in: reads wait their time
    // and bring nothing (so the reader times out and says so), and it is tried again once a
    // second, never in a tight loop.
    auto missing = platform::makeDeviceSource("/dev/no-such-receiver");
    testing::internal::CaptureStderr();
    missing->open();
    EXPECT_FALSE(missing->readByte(0.1).has_value());
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(missing->readByte(1.5).has_value());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, "navigator: cannot open the receiver /dev/no-such-receiver: No such file or directory (tried again "
                    "every second)\n");
}

}  // namespace
