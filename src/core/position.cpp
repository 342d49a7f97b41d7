// Plane arithmetic on whole seconds of arc, and the units the user sees.
#include "position.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "../platform/clock.h"
#include "../platform/text.h"
#include "texts.h"

namespace core {

namespace {

constexpr float kilometresPerMile = 1.852f;
constexpr float speedFactor = 1.85f;
constexpr float metresPerMile = 1852.0f;
// The bearing's degrees are rounded from pi to five places, as the original arithmetic had it: a
// closer pi moves a bearing that lies near a half degree to the next whole one.
constexpr float fivePlacePi = 3.14159f;

// The bearing keeps its coordinate differences in 16 bits; a difference beyond that range is held
// at the range's end so that the direction stays roughly right instead of wrapping around.
std::int16_t asBearingDifference(std::int64_t difference) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(difference, -32767, 32767));
}

}  // namespace

std::int32_t secondsFromHundredths(int hundredths) {
    // hundredths × 0.6 never ends in exactly one half, so plain rounding has no ties to settle.
    return static_cast<std::int32_t>(std::lround(hundredths * 60.0 / 100.0));
}

std::int32_t secondsFromParts(int degrees, int minutes, int hundredths) {
    return degrees * 3600 + minutes * 60 + secondsFromHundredths(hundredths);
}

// For negative values the parts are cut towards zero, so each carries the sign and its magnitude
// is the part of the magnitude: the cursor shows them without their signs.
std::int16_t degreesPart(std::int32_t seconds) { return static_cast<std::int16_t>(seconds / 3600); }

std::int16_t minutesPart(std::int32_t seconds) {
    return static_cast<std::int16_t>((seconds - degreesPart(seconds) * 3600) / 60);
}

std::int16_t secondsPart(std::int32_t seconds) {
    return static_cast<std::int16_t>(seconds - degreesPart(seconds) * 3600 - minutesPart(seconds) * 60);
}

int hundredthsFromSeconds(int seconds) {
    // seconds × 100 / 60 has a fractional part of 0, 1/3 or 2/3: no ties.
    return static_cast<int>(std::lround(seconds * 100.0 / 60.0));
}

namespace {
bool hemispheres = false;
}  // namespace

void setHemispheresShown(bool shown) { hemispheres = shown; }
bool hemispheresShown() { return hemispheres; }

const char* hemisphereLetter(Axis axis, bool negative) {
    const bool southOrWest = hemispheres && negative;
    return axis == Axis::Latitude ? (southOrWest ? "S" : "N") : (southOrWest ? "W" : "E");
}

ShownAxis shownAxis(Axis axis, int degrees, int minutes, int hundredths) {
    const char* letter = hemisphereLetter(axis, degrees < 0 || minutes < 0 || hundredths < 0);
    if (hemispheres) return {std::abs(degrees), std::abs(minutes), std::abs(hundredths), letter};
    return {degrees, minutes, hundredths, letter};
}

ShownAxis shownAxis(Axis axis, std::int32_t seconds) {
    return shownAxis(axis, degreesPart(seconds), minutesPart(seconds), hundredthsFromSeconds(secondsPart(seconds)));
}

float distanceKm(Position from, Position to) {
    const double dx = static_cast<double>(static_cast<std::int64_t>(from.longitude) - to.longitude);
    const double dy = static_cast<double>(static_cast<std::int64_t>(from.latitude) - to.latitude);
    const float r = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    return r * kilometresPerMile / 60.0f;
}

float bearingDegrees(Position from, Position to) {
    std::int16_t dx = asBearingDifference(static_cast<std::int64_t>(from.longitude) - to.longitude);
    const std::int16_t dy = asBearingDifference(static_cast<std::int64_t>(from.latitude) - to.latitude);
    // A point due north or south would divide by zero; taking the east-west difference as one
    // second keeps the arithmetic going and tilts close targets a little off 360 or 180.
    if (dx == 0) dx = 1;
    const float ratio = static_cast<float>(dy) / static_cast<float>(dx);
    const float a = std::nearbyint(std::fabs(std::atan(ratio)) * 180.0f / fivePlacePi);
    if (dy < 0 && dx < 0) return 90.0f - a;
    if (dy < 0) return a + 270.0f;
    if (dx >= 0) return 270.0f - a;
    return a + 90.0f;
}

float minutesToGo(float distanceKm, float speedKnots) {
    if (speedKnots == 0.0f) return 0.0f;
    return distanceKm / (speedKnots * metresPerMile) * 60000.0f;
}

std::string arrivalTimeText(float minutesToGo) {
    if (minutesToGo == 0.0f) return "--:--";
    const platform::ClockReading clock = platform::clockNow();
    const float now = static_cast<float>(clock.hour * 60 + clock.minute);
    const float t = minutesToGo + now;
    const float days = std::floor(t / 1440.0f);
    const float hours = std::floor((t - days * 1440.0f) / 60.0f);
    const float minutes = std::floor(t - days * 1440.0f - hours * 60.0f);
    auto whole = [](float value) { return std::to_string(static_cast<long>(value)); };
    // English screens show the minutes with two digits ("13:05"); the Japanese ones as they are.
    std::string minutesText = whole(minutes);
    if (englishShown() && minutesText.size() < 2) minutesText.insert(0, 1, '0');
    std::string text = whole(hours) + ":" + minutesText;
    if (days >= 1.0f) text = " " + whole(days) + core::text(Text::DaysLater) + text;
    return text;
}

float nauticalMilesFromKm(float km) { return km / kilometresPerMile; }
float kilometresPerHourFromKnots(float knots) { return knots * speedFactor; }

}  // namespace core
