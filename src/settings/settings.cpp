// The settings file A:KANKYO.DAT: one line of eleven quoted fields, read item by item.
#include "settings.h"

#include <algorithm>
#include <cmath>

#include "../platform/files.h"
#include "../platform/text.h"

namespace settings {

namespace {

constexpr const char* fileName = "A:KANKYO.DAT";
constexpr int channel = 1;

// Both current() and edit() refer to this one object, so an edit is seen at once, before
// saveSettings() writes it to the file.
Settings record;

// Rounds to the nearest whole number, in the default rounding mode with halves going to the even
// one (2.5 gives 2), then clamps before the cast, because converting a double outside the range of
// int16_t is undefined: 40000 becomes 32767.
std::int16_t wholeNumber(const std::string& text) {
    const double value = std::nearbyint(numericValue(text));
    return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Starting at position 0, rfind can match only at the very beginning; a text shorter than the
// prefix gives false.
bool beginsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Fields 3 to 8 are written as the number with one leading blank: " 35", " 0".
std::string quotedNumber(int value) { return quoted(platform::signedNumberText(value)); }

}  // namespace

const Settings& current() { return record; }

void resetState() { record = Settings{}; }
Settings& edit() { return record; }

void loadSettings() {
    // A command abandoned half-way may have left the channel open; reading the settings anew must
    // not fail on that, or the restart that reads them would fail again and again.
    if (platform::fileIsOpen(channel)) platform::fileClose(channel);
    platform::fileOpen(channel, fileName, platform::FileMode::Input);
    // Filled apart from the shared record: if a read fails by throwing, the record keeps its
    // former values instead of a mixture of old and new.
    Settings loaded;
    loaded.chartFileName = platform::fileReadItem(channel);
    loaded.chartAreaName = platform::fileReadItem(channel);
    loaded.homeLatDegrees = wholeNumber(platform::fileReadItem(channel));
    loaded.homeLatMinutes = wholeNumber(platform::fileReadItem(channel));
    loaded.homeLatHundredths = wholeNumber(platform::fileReadItem(channel));
    loaded.homeLonDegrees = wholeNumber(platform::fileReadItem(channel));
    loaded.homeLonMinutes = wholeNumber(platform::fileReadItem(channel));
    loaded.homeLonHundredths = wholeNumber(platform::fileReadItem(channel));
    // Kept as text, unlike the six numbers before it, so saving writes back the same characters,
    // fractions included.
    loaded.trackIntervalMinutes = platform::fileReadItem(channel);
    loaded.distanceUnit = platform::fileReadItem(channel);
    loaded.speedUnit = platform::fileReadItem(channel);
    platform::fileClose(channel);
    record = loaded;
}

void saveSettings() {
    if (platform::fileIsOpen(channel)) platform::fileClose(channel);
    const Settings& s = record;
    // The fields stand in the order in which loadSettings() reads them, so a change to one must be
    // made in the other. A latitude of 35, 12, 50 gives " 35"," 12"," 50".
    const std::string line = quoted(s.chartFileName) + "," + quoted(s.chartAreaName) + "," +
                             quotedNumber(s.homeLatDegrees) + "," + quotedNumber(s.homeLatMinutes) + "," +
                             quotedNumber(s.homeLatHundredths) + "," + quotedNumber(s.homeLonDegrees) + "," +
                             quotedNumber(s.homeLonMinutes) + "," + quotedNumber(s.homeLonHundredths) + "," +
                             quoted(s.trackIntervalMinutes) + "," + quoted(s.distanceUnit) + "," +
                             quoted(s.speedUnit) + "\r\n";
    platform::fileOpen(channel, fileName, platform::FileMode::Output);
    platform::fileWrite(channel, line);
    platform::fileClose(channel);
}

double trackIntervalValue() { return numericValue(record.trackIntervalMinutes); }

core::Position homeHarbour(const Settings& s) {
    // Longitude goes first here, although the record and the file hold latitude first.
    return {core::secondsFromParts(s.homeLonDegrees, s.homeLonMinutes, s.homeLonHundredths),
            core::secondsFromParts(s.homeLatDegrees, s.homeLatMinutes, s.homeLatHundredths)};
}

// Case counts, and any other text, an empty one included, means nautical miles.
bool distanceUnitIsKm() { return beginsWith(record.distanceUnit, "Km"); }
bool speedUnitIsKnots() { return beginsWith(record.speedUnit, "Kt"); }
float distanceForDisplay(float km) { return distanceUnitIsKm() ? km : core::nauticalMilesFromKm(km); }
float speedForDisplay(float knots) { return speedUnitIsKnots() ? knots : core::kilometresPerHourFromKnots(knots); }

}  // namespace settings
