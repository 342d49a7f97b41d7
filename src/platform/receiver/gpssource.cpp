// The recorded log and the simulated receiver: byte streams paced in real time like a 4800-baud
// line, and the simulator's sentences themselves.
#include "gpssource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// 4800 baud with 8N1 framing is ten bits a byte on the wire.
constexpr double wireBytesPerSecond = 480;

double secondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// Bytes are handed over in small bunches, as a serial adapter does (a USB one holds them for its
// latency timer of 16 ms): waking for every byte of a 4800-baud line would cost far more.
constexpr std::chrono::milliseconds deliveryLatency{16};

// Sleeps until `dueSeconds` after `start` (or a little later, to take a bunch of bytes at once) or
// until `deadline`, whichever comes first. Returns true when the due time was reached.
SteadyClock::time_point pointAfter(SteadyClock::time_point start, double seconds) {
    return start + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

// When a byte due `dueSeconds` after `start` is handed over by a reader who found nothing at
// `lastEmpty`: not before it is due, and a bunch's latency after the reader last looked.
SteadyClock::time_point deliveryTime(SteadyClock::time_point start, double dueSeconds, SteadyClock::time_point lastEmpty) {
    return std::max(pointAfter(start, dueSeconds), lastEmpty + deliveryLatency);
}

// Sleeps until `dueSeconds` after `start` (or a little later, to take a bunch of bytes at once) or
// until `deadline`, whichever comes first. Returns true when the due time was reached.
bool sleepUntilDue(SteadyClock::time_point start, double dueSeconds, SteadyClock::time_point deadline) {
    auto due = pointAfter(start, dueSeconds);
    if (due > deadline) {
        std::this_thread::sleep_until(deadline);
        return false;
    }
    std::this_thread::sleep_until(std::min(deadline, std::max(due, SteadyClock::now() + deliveryLatency)));
    return true;
}

SteadyClock::time_point deadlineAfter(double timeoutSeconds) {
    return pointAfter(SteadyClock::now(), timeoutSeconds > 0 ? timeoutSeconds : 0);
}

// A recorded log: the whole file goes out once from the moment the source is made, at the wire
// speed times the factor, whether or not anyone listens, and then the line falls silent.
class FileSource final : public GpsSource {
public:
    FileSource(std::string bytes, double speedFactor)
        : bytes_(std::move(bytes)), bytesPerSecond_(wireBytesPerSecond * speedFactor), start_(SteadyClock::now()) {}

    void open() override { next_ = arrivedByNow(); }
    void close() override {}

    std::optional<unsigned char> readByte(double timeoutSeconds) override {
        auto deadline = deadlineAfter(timeoutSeconds);
        for (;;) {
            if (next_ >= bytes_.size()) {
                std::this_thread::sleep_until(deadline);
                return std::nullopt;
            }
            // Byte n has been fully received once n + 1 byte times have passed.
            if (secondsSince(start_) >= (next_ + 1) / bytesPerSecond_) return static_cast<unsigned char>(bytes_[next_++]);
            lastEmpty_ = SteadyClock::now();
            if (!sleepUntilDue(start_, (next_ + 1) / bytesPerSecond_, deadline)) return std::nullopt;
        }
    }

    SteadyClock::time_point nextByteDue() override {
        if (next_ >= bytes_.size()) return SteadyClock::time_point::max();
        return deliveryTime(start_, (next_ + 1) / bytesPerSecond_, lastEmpty_);
    }

private:
    std::size_t arrivedByNow() const {
        double sent = std::floor(secondsSince(start_) * bytesPerSecond_);
        return sent >= static_cast<double>(bytes_.size()) ? bytes_.size() : static_cast<std::size_t>(sent);
    }

    std::string bytes_;
    double bytesPerSecond_;
    SteadyClock::time_point start_;
    std::size_t next_ = 0;
    // When a read last found no byte: the next bunch is handed over a latency later at the earliest.
    SteadyClock::time_point lastEmpty_{};
};

// The simulated receiver: each second of its run starts a new pair of sentences at the top of
// that second, sent at the wire speed; the rest of the second is quiet, as with a real receiver.
class SimSource final : public GpsSource {
public:
    SimSource(long longitude, long latitude) : longitude_(longitude), latitude_(latitude), start_(SteadyClock::now()) {}

    void open() override {
        double now = secondsSince(start_);
        second_ = static_cast<long>(std::floor(now));
        index_ = static_cast<std::size_t>(std::ceil((now - second_) * wireBytesPerSecond));
        load(second_);
        if (index_ >= text_.size()) load(second_ + 1);
    }
    void close() override {}

    std::optional<unsigned char> readByte(double timeoutSeconds) override {
        auto deadline = deadlineAfter(timeoutSeconds);
        for (;;) {
            double due = dueSeconds();
            if (secondsSince(start_) >= due) return static_cast<unsigned char>(text_[index_++]);
            lastEmpty_ = SteadyClock::now();
            if (!sleepUntilDue(start_, due, deadline)) return std::nullopt;
        }
    }

    SteadyClock::time_point nextByteDue() override { return deliveryTime(start_, dueSeconds(), lastEmpty_); }

private:
    // When the next byte has been fully received, in seconds of the run.
    double dueSeconds() {
        if (index_ >= text_.size()) load(second_ + 1);
        return second_ + (index_ + 1) / wireBytesPerSecond;
    }

    void load(long second) {
        if (second != loaded_) {
            text_ = simulatedSecond(second, longitude_, latitude_);
            loaded_ = second;
        }
        if (second != second_) index_ = 0;
        second_ = second;
    }

    long longitude_, latitude_;
    SteadyClock::time_point start_;
    long second_ = 0;
    long loaded_ = -1;
    std::size_t index_ = 0;
    std::string text_;
    SteadyClock::time_point lastEmpty_{};
};

std::string withChecksum(const std::string& body) {
    unsigned char sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// The simulated voyage: legs of five minutes, each with its own course and speed, that head out
// to the south-west on the whole and repeat after the last.
struct Leg {
    double courseDegrees;
    double speedKnots;
};
constexpr Leg legs[] = {{225, 6.0}, {212, 6.2}, {236, 5.9}, {219, 6.1}, {243, 5.8}, {208, 6.3}};
constexpr long legSeconds = 300;
constexpr long warmUpSeconds = 4;

// Arc seconds made good per second of sailing: a knot is one minute of latitude an hour.
constexpr double arcSecondsPerKnotSecond = 60.0 / 3600.0;

void advance(double& east, double& north, const Leg& leg, double seconds) {
    double course = leg.courseDegrees * M_PI / 180;
    double distance = leg.speedKnots * arcSecondsPerKnotSecond * seconds;
    north += distance * std::cos(course);
    east += distance * std::sin(course);
}

// Degrees and minutes with three decimals, as receivers write them ("3439.500").
std::string degreesMinutes(double arcSeconds, int degreeDigits) {
    long thousandths = std::lround(std::fabs(arcSeconds) / 60 * 1000);
    long degrees = thousandths / 60000;
    long rest = thousandths % 60000;
    char text[32];
    std::snprintf(text, sizeof text, "%0*ld%02ld.%03ld", degreeDigits, degrees, rest / 1000, rest % 1000);
    return text;
}

// Items of a settings file: separated by commas or line ends, a quoted item runs to its closing
// quote, an unquoted one loses its leading blanks.
std::vector<std::string> settingsItems(const std::string& text) {
    std::vector<std::string> items;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n')) ++i;
        if (i >= text.size()) break;
        std::string item;
        if (text[i] == '"') {
            std::size_t close = text.find('"', i + 1);
            if (close == std::string::npos) close = text.size();
            item = text.substr(i + 1, close - i - 1);
            i = close + 1;
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') ++i;
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') item += text[i++];
        }
        if (i < text.size()) ++i;
        items.push_back(item);
    }
    return items;
}

// The number at the start of an item, leading blanks skipped; none gives 0.
double leadingNumber(const std::string& item) {
    std::size_t start = item.find_first_not_of(' ');
    if (start == std::string::npos) return 0;
    char* end = nullptr;
    double value = std::strtod(item.c_str() + start, &end);
    return end == item.c_str() + start ? 0 : value;
}

}  // namespace

std::unique_ptr<GpsSource> makeFileSource(const std::string& path, double speedFactor) {
    if (!(speedFactor > 0)) throw std::runtime_error("the speed factor of " + path + " must be above 0");
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw std::runtime_error(path + " is a directory, not an NMEA log");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the NMEA log " + path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::make_unique<FileSource>(std::move(bytes), speedFactor);
}

std::unique_ptr<GpsSource> makeSimSource(const std::string& driveADirectory) {
    long longitude = 0, latitude = 0;
    simulatorStart(driveADirectory, longitude, latitude);
    return std::make_unique<SimSource>(longitude, latitude);
}

std::unique_ptr<GpsSource> makeGpsSource(const std::string& source, const std::string& driveADirectory) {
    if (source == "sim") return makeSimSource(driveADirectory);
    if (source.rfind("file:", 0) == 0) {
        std::string path = source.substr(5);
        double factor = 1;
        // A factor is given after the last '@'; an '@' followed by anything else is part of the name.
        if (std::size_t at = path.rfind('@'); at != std::string::npos) {
            std::string text = path.substr(at + 1);
            char* end = nullptr;
            double value = std::strtod(text.c_str(), &end);
            if (!text.empty() && *end == '\0') {
                if (!(value > 0) || !std::isfinite(value))
                    throw std::runtime_error("the speed factor in '" + source + "' must be a number above 0");
                factor = value;
                path.resize(at);
            }
        }
        if (path.empty()) throw std::runtime_error("'" + source + "' names no file (file:PATH or file:PATH@FACTOR)");
        return makeFileSource(path, factor);
    }
    if (source.empty() || source == "script")
        throw std::runtime_error("'" + source + "' is not a receiver of the desktop program (a device path, file:PATH[@FACTOR] or sim)");
    return makeDeviceSource(source);
}

std::string simulatedSecond(long second, long startLongitude, long startLatitude) {
    if (second < 0) second = 0;
    long daySecond = second % 86400;
    char time[16];
    std::snprintf(time, sizeof time, "%02ld%02ld%02ld", daySecond / 3600, daySecond / 60 % 60, daySecond % 60);
    const std::string date = "201226";
    if (second < warmUpSeconds) {
        return withChecksum("GPRMB,V,,,,,,,,,,,,V,N") + withChecksum("GPRMC," + std::string(time) + ",V,,,,,,," + date + ",,");
    }
    long sailed = second - warmUpSeconds;
    constexpr long legCount = sizeof legs / sizeof legs[0];
    double east = 0, north = 0;
    long legIndex = 0;
    for (; legIndex < sailed / legSeconds; ++legIndex) advance(east, north, legs[legIndex % legCount], legSeconds);
    const Leg& leg = legs[legIndex % legCount];
    advance(east, north, leg, sailed % legSeconds);

    double latitude = startLatitude + north;
    // A second of longitude is shorter than one of latitude by the cosine of the latitude.
    double longitude = startLongitude + east / std::cos(latitude / 3600 * M_PI / 180);
    char speedCourse[32];
    std::snprintf(speedCourse, sizeof speedCourse, "%05.1f,%05.1f", leg.speedKnots, leg.courseDegrees);
    std::string rmc = "GPRMC," + std::string(time) + ".00,A," + degreesMinutes(latitude, 2) + "," +
                      (latitude < 0 ? "S" : "N") + "," + degreesMinutes(longitude, 3) + "," +
                      (longitude < 0 ? "W" : "E") + "," + speedCourse + "," + date + ",7.0,W";
    return withChecksum("GPRMB,A,0.00,R,,,,,,,,,,V,A") + withChecksum(rmc);
}

void simulatorStart(const std::string& driveADirectory, long& longitude, long& latitude) {
    // Osaka Bay, off Kobe.
    longitude = 135 * 3600 + 15 * 60;
    latitude = 34 * 3600 + 35 * 60;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path file;
    for (fs::directory_iterator it(driveADirectory, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name == "KANKYO.DAT") file = it->path();
    }
    if (file.empty()) return;
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> items = settingsItems(text);
    if (items.size() < 8) return;
    auto seconds = [&](int first) {
        return std::lround(leadingNumber(items[first]) * 3600 + leadingNumber(items[first + 1]) * 60 +
                           leadingNumber(items[first + 2]) * 60 / 100);
    };
    latitude = seconds(2);
    longitude = seconds(5);
}

}  // namespace platform
