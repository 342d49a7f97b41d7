// NMEA 0183 as receivers of today send it: lines out of a byte stream, and the position report of
// an RMC sentence of any talker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gps {

// A line longer than this is no sentence of any receiver (they are 82 characters at most, a few
// receivers go a little beyond): it is dropped whole rather than cut into something that parses.
constexpr std::size_t maxSentenceBytes = 255;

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
};

// The report of one line when it holds an RMC sentence of any talker ($GPRMC, $GNRMC, $GLRMC,
// $BDRMC, $IIRMC...; not the proprietary $P...) with status A, a mode indicator other than N when it has one, a right
// checksum when it has one, and a well-formed position. Anything before the last '$' of the line
// is left out, as a receiver's line cut short and followed by the next sentence shows it.
std::optional<RmcReport> rmcReport(std::string_view line);

// The checksum of the characters between '$' and '*': all of them XOR-ed together.
unsigned char sentenceChecksum(std::string_view body);

}  // namespace gps
