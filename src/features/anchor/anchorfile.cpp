// The anchor watch's file.
#include "anchorfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../../core/number.h"
#include "../../platform/failure.h"
#include "../../platform/files.h"
#include "watch.h"

namespace anchor {

namespace {

// A channel of its own, apart from those of the track and the route.
constexpr int channel = 14;
// A drive that refuses is told once, not at every fix it is tried again.
bool refusalTold = false;

// The channel closed after a failure, whatever the close itself says.
void closeQuietly() {
    // Both callers run this inside their own catch handler, where a second failure would escape
    // them; swallowing it lets them still return their result.
    try {
        if (platform::fileIsOpen(channel)) platform::fileClose(channel);
    } catch (const platform::Failure&) {
    }
}

}  // namespace

std::string watchFileText(const std::optional<StoredWatch>& watch) {
    if (!watch) return "NONE\r\n";
    char line[128];
    const platform::ClockReading& t = watch->droppedAt;
    // The radius is written in whole metres, so 50.4 comes back as 50 after a restart.
    std::snprintf(line, sizeof line, "ANCHOR,%.9f,%.9f,%.0f,%04d-%02d-%02d %02d:%02d:%02d\r\n",
                  watch->position.latitudeDegrees, watch->position.longitudeDegrees, watch->radiusM, t.year, t.month,
                  t.day, t.hour, t.minute, t.second);
    return line;
}

std::optional<StoredWatch> parseWatchFile(const std::string& text) {
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    std::string items[5];
    std::size_t count = 0;
    // Cuts the line at its commas into at most five items. The loop stops at the fifth, so a sixth
    // would go unnoticed here; the comma count below refuses it.
    for (std::size_t start = 0; count < 5;) {
        const std::size_t comma = line.find(',', start);
        items[count++] = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (count != 5 || std::count(line.begin(), line.end(), ',') != 4 || items[0] != "ANCHOR" || line.size() > 120)
        return std::nullopt;
    const std::optional<double> latitude = core::decimalWithin(items[1], -90, 90);
    const std::optional<double> longitude = core::decimalWithin(items[2], -180, 180);
    const std::optional<double> radius = core::decimalWithin(items[3], smallestRadiusM, largestRadiusM);
    if (!latitude || !longitude || !radius) return std::nullopt;
    StoredWatch watch{{*latitude, *longitude}, *radius, {}};
    platform::ClockReading& t = watch.droppedAt;
    char tail = 0;
    // The trailing %c catches anything after the seconds: a clean date converts six items, while
    // "12:30:00x" converts seven and is refused. A second of 60 is let through.
    if (std::sscanf(items[4].c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                    &t.second, &tail) != 6 ||
        t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 60 ||
        t.year < 1980 || t.hour < 0 || t.minute < 0 || t.second < 0)
        return std::nullopt;
    return watch;
}

// An ended watch is stored as the "NONE" line rather than by deleting the file, so the next start
// reads no watch from it.
bool storeWatch(const std::optional<StoredWatch>& watch) {
    try {
        // A store that a key's command interrupted left the channel open: its file is made
        // anew here, whole, at once after.
        if (platform::fileIsOpen(channel)) platform::fileClose(channel);
        platform::fileOpen(channel, watchFileName, platform::FileMode::Output);
        platform::fileWrite(channel, watchFileText(watch));
        // The close stays inside the try, since a failure there also means the store did not
        // succeed; true is returned only after it.
        platform::fileClose(channel);
        // A store that succeeds arms the report again, so a later refusal is told anew.
        refusalTold = false;
        return true;
    } catch (const platform::Failure& failure) {
        closeQuietly();
        if (!refusalTold) platform::reportUnwritableDrive('A', failure);
        refusalTold = true;
        return false;
    }
}

std::optional<StoredWatch> loadWatch() {
    if (!platform::fileExists(watchFileName)) return std::nullopt;
    try {
        platform::fileOpen(channel, watchFileName, platform::FileMode::Input);
        // An empty file gives an empty line, which the parser refuses for having one item instead
        // of five, so it counts as no watch.
        const std::string line = platform::fileEof(channel) ? std::string() : platform::fileReadLine(channel);
        platform::fileClose(channel);
        return parseWatchFile(line);
    } catch (const platform::Failure&) {
        // Frees the channel after a failed read, so that the file does not stay open behind the
        // missing watch.
        closeQuietly();
        return std::nullopt;
    }
}

}  // namespace anchor
