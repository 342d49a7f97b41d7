// The reader for receivers of today. The port stays open, the bytes are read as they come and cut
// into lines at any line end, and every RMC of any talker is looked at; a pass of the main loop
// takes the newest valid one that arrived since the last fix and waits only when none has. So a
// receiver that reports every second gives a fix at every pass, and what arrived during the
// one-second pause of the own-ship update is never shown late.
#include "anyreader.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "../core/panel.h"
#include "../core/position.h"
#include "../core/texts.h"
#include "../platform/clock.h"
#include "../platform/serial.h"
#include "../platform/text.h"
#include "sentence.h"

namespace gps {

namespace {

// Bytes are taken from the port in pieces of this size at most.
constexpr std::size_t pieceBytes = 4096;
// What has waited since the last fix is read up to this much in one pass: a source that floods
// the port faster than it can be read cannot keep the reader from returning.
constexpr std::size_t maxWaitingBytes = 1 << 20;
// After this long without a fix (a command ran, the port's buffer may have filled and dropped the
// newest bytes) what waits in the port is older than the boat's position and is thrown away.
constexpr double staleAfterSeconds = 3;

LineAssembler assembler;

// The newest report among the lines that `bytes` complete, or `newest` as it was.
void takeLines(const std::string& bytes, std::optional<RmcReport>& newest) {
    for (const std::string& line : completeLines(assembler, bytes)) {
        handOverLine(line);
        if (std::optional<RmcReport> report = rmcReport(line)) newest = report;
    }
}

void discardWaiting() {
    for (std::size_t read = 0; read < maxWaitingBytes;) {
        const std::string bytes = platform::serialReadWaiting(pieceBytes);
        if (bytes.empty()) break;
        read += bytes.size();
    }
    assembler = LineAssembler{};
}

// The fix's parts of a signed angle: each part carries the sign (see Fix).
void splitAngle(std::int32_t seconds, std::int16_t& degrees, std::int16_t& minutes, std::int16_t& wholeSeconds,
                std::int16_t& hundredths) {
    degrees = core::degreesPart(seconds);
    minutes = core::minutesPart(seconds);
    wholeSeconds = core::secondsPart(seconds);
    // The hundredths of a minute are those of the whole seconds, so that the position shown is
    // the position held, as everywhere else a position in seconds is shown.
    const int magnitude = core::hundredthsFromSeconds(std::abs(wholeSeconds));
    hundredths = static_cast<std::int16_t>(seconds < 0 ? -magnitude : magnitude);
}

Fix fixOf(const RmcReport& report) {
    Fix taken;
    splitAngle(report.latitudeSeconds, taken.latDegrees, taken.latMinutes, taken.latSeconds, taken.latHundredths);
    splitAngle(report.longitudeSeconds, taken.lonDegrees, taken.lonMinutes, taken.lonSeconds, taken.lonHundredths);
    taken.speedKnots = report.speedKnots <= 1.0f ? 0.0f : report.speedKnots;
    return taken;
}

}  // namespace

void forgetPartialLine() { assembler = LineAssembler{}; }

Fix readNewestRmc(PortStart start, FixDetails& details) {
    if (start == PortStart::Afresh || !platform::serialIsOpen()) {
        if (platform::serialIsOpen()) platform::serialClose();
        platform::serialOpen();
        assembler = LineAssembler{};
    } else if (secondsSinceFix() > staleAfterSeconds) {
        discardWaiting();
    }
    core::showClock();
    std::optional<RmcReport> newest;
    for (std::size_t read = 0; read < maxWaitingBytes;) {
        const std::string bytes = platform::serialReadWaiting(pieceBytes);
        if (bytes.empty()) break;
        read += bytes.size();
        takeLines(bytes, newest);
    }
    const std::string& notice = core::text(core::Text::ReaderWaiting);
    while (!newest) {
        core::showClock();
        const std::string bytes = platform::serialReadArrivedToLineEnd(pieceBytes);
        platform::textWrite(1, 1, notice);
        takeLines(bytes, newest);
    }
    details = {newest->courseDegrees, newest->utcTime,     newest->utcDate,
               newest->variationDegrees, newest->modeLetter, newest->speedKnots,
               newest->latitudeDegrees, newest->longitudeDegrees};
    return fixOf(*newest);
}

}  // namespace gps
