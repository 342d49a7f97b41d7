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

// Appends bytes to the assembler and returns the lines they complete, empty ones left out.
std::vector<std::string> completeLines(LineAssembler& assembler, std::string_view bytes);

// What an RMC sentence reports, when it reports a fix: the position to the nearest whole second of
// arc from all the decimals of the minutes, south and west negative, and the speed as sent.
struct RmcReport {
    std::int32_t longitudeSeconds = 0;
    std::int32_t latitudeSeconds = 0;
    float speedKnots = 0;
    // Besides the position, for those who pass the fix on: the course made good, the time and
    // date of the fix in UTC, and NMEA 2.3's mode letter (0 when the sentence has none).
    std::optional<float> courseDegrees;
    std::optional<platform::ClockReading> utc;
    char modeLetter = 0;
};

// The report of one line when it holds an RMC sentence of any talker ($GPRMC, $GNRMC, $GLRMC,
// $BDRMC, $IIRMC...; not the proprietary $P...) with status A, a mode indicator other than N when it has one, a right
// checksum when it has one, and a well-formed position. Anything before the last '$' of the line
// is left out, as a receiver's line cut short and followed by the next sentence shows it.
std::optional<RmcReport> rmcReport(std::string_view line);

// A course item: degrees 0 to below 360; nothing for an empty or garbled one.
std::optional<float> courseOf(std::string_view item);
// RMC's time "hhmmss" or "hhmmss.ss" and date "ddmmyy" as a moment in UTC (years 80 to 99 in the
// 1900s, the others in the 2000s); nothing unless both are well formed.
std::optional<platform::ClockReading> utcOf(std::string_view time, std::string_view date);

}  // namespace gps
