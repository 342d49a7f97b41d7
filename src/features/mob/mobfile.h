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
    // The local date and time of the fix marked.
    platform::ClockReading markedAt{};
};

// The file's one line: "MOB,LAT,LON,YYYY-MM-DD hh:mm:ss" while a point stands, "NONE" once it
// has been ended.
std::string pointFileText(const std::optional<StoredPoint>& point);
// The point a file's text holds; none for "NONE" and for anything that is not a whole, sound line.
std::optional<StoredPoint> parsePointFile(const std::string& text);

// Writes the file; false when the drive refused it (told on standard error).
bool storePoint(const std::optional<StoredPoint>& point);

}  // namespace mob
