// What a receiver of today says of its own fix besides the position: GGA's quality, satellites in
// use and horizontal dilution of precision, GSA's fix type, and RMC's mode letter.
#pragma once

#include <optional>
#include <string_view>

namespace gps {

enum class FixType { None, TwoD, ThreeD, Estimated };

struct ReceiverHealth {
    std::optional<int> quality;     // GGA: 0 none, 1 GPS, 2 DGPS, ... 6 estimated
    std::optional<int> satellites;  // GGA: satellites in use
    std::optional<double> hdop;     // GGA
    std::optional<int> gsaFixType;  // GSA: 1 none, 2 2D, 3 3D
    char rmcMode = 0;               // RMC's mode letter (NMEA 2.3), 0 when none heard
};

// Takes one line into the health: a GGA, GSA or RMC of any talker (checksums checked when
// present) changes what it says; any other line leaves it as it was.
void takeHealthLine(ReceiverHealth& health, std::string_view line);

// The fix type the health says: estimated when GGA's quality or RMC's mode says so, else GSA's
// type, else none when GGA's quality is 0 or RMC's mode N; unknown when nothing was said.
std::optional<FixType> fixTypeOf(const ReceiverHealth& health);

}  // namespace gps
