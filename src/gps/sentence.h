// NMEA 0183 as receivers of today send it: lines out of a byte stream, and the position report of
// an RMC sentence of any talker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../platform/clock.h"
#include "../platform/nmea.h"

namespace gps {

// The envelope of a sentence, its checksum and the longest line that can be one, as
// platform/nmea.h has them for every reader.
using platform::maxSentenceBytes;
using platform::sentenceChecksum;

// Splits a byte stream into lines at CR, LF or CR LF. What has come of an unfinished line waits
// here for the rest.
struct LineAssembler {
    std::string partial;
    bool overlong = false;
};

// The fields of a sentence's body between its commas, the address first: at most maxFields, as no
// sentence a reader looks at has more (the rest is left out), with room for them made at once.
constexpr std::size_t maxFields = 25;
std::vector<std::string_view> fieldsOf(std::string_view body);

// Appends bytes to the assembler and returns the lines they complete, empty ones left out.
std::vector<std::string> completeLines(LineAssembler& assembler, std::string_view bytes);

// What an RMC sentence reports, when it reports a fix: the position to the nearest whole second of
// arc from all the decimals of the minutes, south and west negative, and the speed as sent.
struct RmcReport {
    std::int32_t longitudeSeconds = 0;
    std::int32_t latitudeSeconds = 0;
    // The same position with every digit the receiver sent (to a millionth of a millionth of a
    // minute), in degrees, south and west negative: the anchor's circle is narrower than a second.
    double latitudeDegrees = 0;
    double longitudeDegrees = 0;
    float speedKnots = 0;
    // Besides the position, for those who pass the fix on: the course made good, the time of
    // the fix in UTC and its date (each known on its own: a receiver may send its time before it
    // knows the date), the magnetic variation (east positive) and NMEA 2.3's mode letter (0 when
    // the sentence has none).
    std::optional<float> courseDegrees;
    std::optional<platform::ClockReading> utcTime;  // hour, minute, second, hundredths
    std::optional<platform::ClockReading> utcDate;  // year, month, day
    std::optional<float> variationDegrees;
    char modeLetter = 0;
};

// The report of one line when it holds an RMC sentence of any talker ($GPRMC, $GNRMC, $GLRMC,
// $BDRMC, $IIRMC...; not the proprietary $P...) with status A, a mode indicator other than N when it has one, a right
// checksum when it has one, and a well-formed position. Anything before the last '$' of the line
// is left out, as a receiver's line cut short and followed by the next sentence shows it.
std::optional<RmcReport> rmcReport(std::string_view line);

// A course item: degrees 0 to below 360; nothing for an empty or garbled one.
std::optional<float> courseOf(std::string_view item);
// RMC's time "hhmmss" or "hhmmss.ss" as the time of day in UTC (the date's parts 0), and its date
// "ddmmyy" as the day (years 80 to 99 in the 1900s, the others in the 2000s; the time's parts 0);
// nothing for one that is not well formed.
std::optional<platform::ClockReading> utcTimeOf(std::string_view time);
std::optional<platform::ClockReading> utcDateOf(std::string_view date);
// RMC's magnetic variation "d.d" with its side "E" or "W": degrees, west negative, up to 180;
// nothing for an empty or garbled one.
std::optional<float> variationOf(std::string_view degrees, std::string_view side);

// A receiver's own word that it has no valid fix: an RMC of any talker with status V or mode N,
// or a GGA with fix quality 0 (checksums checked when present); with the time (and an RMC's
// date) it was said at, when the sentence gives them.
struct NoFixReport {
    std::optional<platform::ClockReading> utcTime;
    std::optional<platform::ClockReading> utcDate;
};
std::optional<NoFixReport> noFixReport(std::string_view line);

}  // namespace gps
