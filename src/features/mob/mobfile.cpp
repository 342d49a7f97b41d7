// The man-overboard point's file.
#include "mobfile.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "../../core/number.h"
#include "../../platform/failure.h"
#include "../../platform/files.h"

namespace mob {

namespace {

// A channel of its own, apart from those of the track, the route and the anchor watch.
constexpr int channel = 15;
// A drive that refuses is told once, not at every fix the file is tried again.
bool refusalTold = false;

}  // namespace

std::string pointFileText(const std::optional<StoredPoint>& point) {
    // A missing point is written as NONE, not as an empty file; parsePointFile turns that down at
    // its prefix test, so an ended point loads as no point.
    if (!point) return "NONE\r\n";
    char line[128];
    const platform::ClockReading& t = point->markedAt;
    const platform::ClockReading& f = point->fixTime;
    // The layout must stay in step with parsePointFile: exactly three commas, then fields parted
    // by one blank. The remainders hold the fix's figures to the two digits read back there.
    std::snprintf(line, sizeof line, "MOB,%.9f,%.9f,%04d-%02d-%02d %02d:%02d:%02d %02d:%02d:%02d\r\n",
                  point->position.latitudeDegrees, point->position.longitudeDegrees, t.year, t.month, t.day, t.hour,
                  t.minute, t.second, f.hour % 100, f.minute % 100, f.second % 100);
    return line;
}

std::optional<StoredPoint> parsePointFile(const std::string& text) {
    // Cutting at the first CR or LF lets the whole text of pointFileText and a line already
    // stripped of its ending parse alike.
    const std::string line = text.substr(0, text.find_first_of("\r\n"));
    if (line.size() > 120 || line.compare(0, 4, "MOB,") != 0) return std::nullopt;
    const std::size_t first = line.find(',', 4);
    // A missing first comma is carried on as npos, so the one test of `second` below covers both.
    // In "MOB,59.5,10.7,..." the commas lie at 8 and 13, which gives "59.5" and "10.7".
    const std::size_t second = first == std::string::npos ? first : line.find(',', first + 1);
    if (second == std::string::npos || line.find(',', second + 1) != std::string::npos) return std::nullopt;
    const std::optional<double> latitude = core::decimalWithin(line.substr(4, first - 4), -90, 90);
    const std::optional<double> longitude = core::decimalWithin(line.substr(first + 1, second - first - 1), -180, 180);
    if (!latitude || !longitude) return std::nullopt;
    StoredPoint point{{*latitude, *longitude}, {}, {}};
    platform::ClockReading& t = point.markedAt;
    platform::ClockReading& f = point.fixTime;
    char tail = 0;
    // Nine conversions mean a whole line: fewer is a cut one, and anything after the last seconds
    // fills `tail` and makes ten. Second 60 passes, as a leap second can give it.
    if (std::sscanf(line.c_str() + second + 1, "%4d-%2d-%2d %2d:%2d:%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day,
                    &t.hour, &t.minute, &t.second, &f.hour, &f.minute, &f.second, &tail) != 9 ||
        f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 60 ||
        t.year < 1980 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 ||
        t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 60)
        return std::nullopt;
    return point;
}

bool storePoint(const std::optional<StoredPoint>& point) {
    try {
        // A store that a command's key cut short left the channel open: its file is made anew
        // here, whole, at once after.
        if (platform::fileIsOpen(channel)) platform::fileClose(channel);
        platform::fileOpen(channel, pointFileName, platform::FileMode::Output);
        platform::fileWrite(channel, pointFileText(point));
        platform::fileClose(channel);
        // A write that succeeds rearms the message, so a later refusal is told again.
        refusalTold = false;
        return true;
    } catch (const platform::Failure& failure) {
        // Closing may fail as well; that second failure is swallowed so that the first is the one
        // reported and the caller still gets false.
        try {
            if (platform::fileIsOpen(channel)) platform::fileClose(channel);
        } catch (const platform::Failure&) {
        }
        if (!refusalTold) platform::reportUnwritableDrive('A', failure);
        refusalTold = true;
        return false;
    }
}

std::optional<StoredPoint> loadPoint() {
    if (!platform::fileExists(pointFileName)) return std::nullopt;
    try {
        platform::fileOpen(channel, pointFileName, platform::FileMode::Input);
        // An empty file gives an empty line, which parses as no point.
        const std::string line = platform::fileEof(channel) ? std::string() : platform::fileReadLine(channel);
        platform::fileClose(channel);
        return parsePointFile(line);
    } catch (const platform::Failure&) {
        // The channel is shared with storePoint, so it is not left open after a failed read.
        if (platform::fileIsOpen(channel)) platform::fileClose(channel);
        return std::nullopt;
    }
}

double secondsBetween(const platform::ClockReading& from, const platform::ClockReading& to) {
    using namespace std::chrono;
    // Counting whole days from 1970 carries the difference over midnight, month and year ends:
    // 23:59:50 to 00:00:10 the next day is 86410 - 86390 = 20 seconds.
    auto secondsOf = [](const platform::ClockReading& t) {
        const sys_days date{year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)}};
        return static_cast<double>(date.time_since_epoch().count()) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
    };
    return secondsOf(to) - secondsOf(from);
}

}  // namespace mob
