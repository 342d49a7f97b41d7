// Positions, units and navigation arithmetic: plane arithmetic on whole seconds of arc.
#pragma once

#include <cstdint>
#include <string>

namespace core {

// A point in whole seconds of arc, longitude first, east and north positive.
struct Position {
    std::int32_t longitude = 0;
    std::int32_t latitude = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

std::int32_t secondsFromParts(int degrees, int minutes, int hundredths);
// Hundredths of a minute as whole seconds, rounded.
std::int32_t secondsFromHundredths(int hundredths);
std::int16_t degreesPart(std::int32_t seconds);
std::int16_t minutesPart(std::int32_t seconds);
std::int16_t secondsPart(std::int32_t seconds);
int hundredthsFromSeconds(int seconds);

// Whether positions show their hemispheres. With the reader for receivers of today a fix can lie
// south or west: every shown position then shows its parts without their signs and the letter of
// its sign (N or S, E or W). Otherwise positions show as the old receivers' fixes are taken, north
// and east: the parts as they are, with N and E.
enum class Axis { Latitude, Longitude };
void setHemispheresShown(bool shown);
bool hemispheresShown();
// The fields of one shown axis of a position: degrees, minutes, hundredths of a minute, letter.
struct ShownAxis {
    int degrees, minutes, hundredths;
    const char* letter;
};
// From parts that each carry the sign of the angle (a Fix's)...
ShownAxis shownAxis(Axis axis, int degrees, int minutes, int hundredths);
// ...or from seconds of arc: degreesPart, minutesPart and hundredthsFromSeconds of secondsPart.
ShownAxis shownAxis(Axis axis, std::int32_t seconds);
// The letter alone, for an axis whose value is negative or not.
const char* hemisphereLetter(Axis axis, bool negative);

float distanceKm(Position from, Position to);
float bearingDegrees(Position from, Position to);
float minutesToGo(float distanceKm, float speedKnots);
// Shift-JIS text: "--:--", "9:5", " 1日後0:15" (on English screens "9:05", " 1d+0:15").
std::string arrivalTimeText(float minutesToGo);

// The units the user can choose (the settings choose them: settings::distanceForDisplay).
float nauticalMilesFromKm(float km);
// The speed shown when the speed unit is not knots: the knots times 1.85.
float kilometresPerHourFromKnots(float knots);

}  // namespace core
