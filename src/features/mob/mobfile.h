// The man-overboard point's file on drive A:, written at once when the point is confirmed and
// again when it is ended: whole or not at all (the drive's output replaces a file only once it is
// complete and on the disk), so that a crash or a power cut at any moment leaves either the file
// before or the file after, never a part of one.
#pragma once

#include <optional>
#include <string>

#include "../../platform/clock.h"
#include "../../platform/geodesy.h"

namespace mob {

inline constexpr const char* pointFileName = "A:MOB.DAT";

struct StoredPoint {
    platform::EarthPoint position;
    // The local date and time of the press, and the fix's time of day as the receiver gave it.
    platform::ClockReading markedAt{};
    platform::ClockReading fixTime{};
};

// The file's one line: "MOB,LAT,LON,YYYY-MM-DD hh:mm:ss hh:mm:ss" (the press's local date and
// time, the fix's time of day) while a point stands, "NONE" once it has been ended.
std::string pointFileText(const std::optional<StoredPoint>& point);
// The point a file's text holds; none for "NONE" and for anything that is not a whole, sound line.
std::optional<StoredPoint> parsePointFile(const std::string& text);

// Writes the file; false when the drive refused it (told on standard error).
bool storePoint(const std::optional<StoredPoint>& point);
// The point of the file, when there is one.
std::optional<StoredPoint> loadPoint();

// Seconds from one local date and time to another (negative when `to` is the earlier).
double secondsBetween(const platform::ClockReading& from, const platform::ClockReading& to);

}  // namespace mob
