// The simulated receiver: a vessel sailing out of a start position, its sentences paced in real
// time like a 4800-baud line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

#include "../nmea.h"
#include "gpssource.h"
#include "pacing.h"

namespace platform {

namespace {

double secondsSince(SteadyClock::time_point start) { return secondsBetween(start, SteadyClock::now()); }

// Each second of the run starts a new pair of sentences at the top of that second, sent at the
// wire speed; the rest of the second is quiet, as with a real receiver.
class SimSource final : public GpsSource {
public:
    SimSource(long longitude, long latitude)
        : longitude_(longitude), latitude_(latitude), start_(SteadyClock::now()), startUtc_(std::time(nullptr)) {}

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
            text_ = simulatedSecond(second, longitude_, latitude_, utcAt(second));
            loaded_ = second;
        }
        if (second != second_) index_ = 0;
        second_ = second;
    }

    // The clock in UTC at the top of a second of the run, as a receiver reports it.
    ClockReading utcAt(long second) const {
        const std::time_t moment = startUtc_ + second;
        std::tm utc{};
        gmtime_r(&moment, &utc);
        return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, std::min(utc.tm_sec, 59), 0};
    }

    long longitude_, latitude_;
    SteadyClock::time_point start_;
    std::time_t startUtc_;
    long second_ = 0;
    long loaded_ = -1;
    std::size_t index_ = 0;
    std::string text_;
    SteadyClock::time_point lastEmpty_{};
};

std::string withChecksum(const std::string& body) { return sentenceLine('$', body); }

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
    double course = leg.courseDegrees * std::numbers::pi / 180;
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

}  // namespace

std::unique_ptr<GpsSource> makeSimSource(SimulatorStart start) {
    return std::make_unique<SimSource>(start.longitude, start.latitude);
}

std::string simulatedSecond(long second, long startLongitude, long startLatitude, const ClockReading& utc) {
    if (second < 0) second = 0;
    char time[40], dateText[40];
    std::snprintf(time, sizeof time, "%02d%02d%02d", utc.hour, utc.minute, utc.second);
    std::snprintf(dateText, sizeof dateText, "%02d%02d%02d", utc.day, utc.month, utc.year % 100);
    const std::string date = dateText;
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
    double longitude = startLongitude + east / std::cos(latitude / 3600 * std::numbers::pi / 180);
    char speedCourse[32];
    std::snprintf(speedCourse, sizeof speedCourse, "%05.1f,%05.1f", leg.speedKnots, leg.courseDegrees);
    std::string rmc = "GPRMC," + std::string(time) + ".00,A," + degreesMinutes(latitude, 2) + "," +
                      (latitude < 0 ? "S" : "N") + "," + degreesMinutes(longitude, 3) + "," +
                      (longitude < 0 ? "W" : "E") + "," + speedCourse + "," + date + ",7.0,W";
    return withChecksum("GPRMB,A,0.00,R,,,,,,,,,,V,A") + withChecksum(rmc);
}

}  // namespace platform
