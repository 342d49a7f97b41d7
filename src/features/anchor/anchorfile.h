// The anchor watch's file on drive A:, so that a watch outlives a crash, a power cut or a restart:
// written whole or not at all at every change (the drive's output replaces a file only once it is
// complete), taken up at the next start.
#pragma once

#include <optional>
#include <string>

#include "../../platform/clock.h"
#include "../../platform/geodesy.h"

namespace anchor {

inline constexpr const char* watchFileName = "A:ANCHOR.DAT";

struct StoredWatch {
    platform::EarthPoint position;
    double radiusM = 0;
    platform::ClockReading droppedAt{};
};

// The file's one line: "ANCHOR,LAT,LON,RADIUS,YYYY-MM-DD hh:mm:ss" while a watch stands, "NONE"
// once it has ended.
std::string watchFileText(const std::optional<StoredWatch>& watch);
// The watch a file's text holds; none for "NONE" and for anything that is not a whole, sound line
// (a latitude beyond 90, a radius out of its bounds, a date that is no date).
std::optional<StoredWatch> parseWatchFile(const std::string& text);

// Writes the file; false when the drive refused (told on standard error; the watch goes on).
bool storeWatch(const std::optional<StoredWatch>& watch);
// The watch of the file, when there is one.
std::optional<StoredWatch> loadWatch();

}  // namespace anchor
