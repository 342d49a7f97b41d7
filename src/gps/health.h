// What a receiver of today says of its own fix besides the position: GGA's quality, satellites in
// use and horizontal dilution of precision, GSA's fix type, and RMC's mode letter.
#pragma once

#include <optional>
#include <string>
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

// The latest GGA, GSA and RMC of any talker heard whole (checksums checked when present), as they
// came. The reader hands over every line, and a replay's lines come far faster than anyone asks
// what they said: each is kept as it is, and read only when the health is asked for.
struct HealthLines {
    std::string gga, gsa, rmc;
};

// Takes one line: a GGA, GSA or RMC with the fields the health reads replaces the one before it;
// any other line leaves them as they were.
void takeHealthLine(HealthLines& lines, std::string_view line);

// What the latest lines say.
ReceiverHealth healthOf(const HealthLines& lines);

// The fix type the health says: estimated when GGA's quality or RMC's mode says so, else GSA's
// type, else none when GGA's quality is 0 or RMC's mode N; unknown when nothing was said.
std::optional<FixType> fixTypeOf(const ReceiverHealth& health);

}  // namespace gps
