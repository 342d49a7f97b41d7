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
// The newest report taken while a command was open that the main loop has not taken yet, whether
// it has been handed on as a fix, and when the port was last looked at then.
std::optional<RmcReport> takenWaiting;
bool takenWaitingHandedOn = false;
std::optional<double> lookedWaitingAt;
bool lastWasTakenWaiting = false;
// The newest report of a look that a key's event cut short before it could hand it on: the next
// look hands it on, unless a newer one comes.
std::optional<RmcReport> notHandedOn;
// The old receivers' rule: the line before was the $GPRMB cue.
bool cued = false;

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
    takenWaiting.reset();
    notHandedOn.reset();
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

FixDetails detailsOf(const RmcReport& report) {
    return {report.courseDegrees, report.utcTime,     report.utcDate,
            report.variationDegrees, report.modeLetter, report.speedKnots,
            report.latitudeDegrees, report.longitudeDegrees};
}

// Whether what waits in the port is older than the boat's position: nothing has been read from it
// for a while, neither by the main loop nor while a command was open.
bool waitingIsStale() {
    if (secondsSinceFix() <= staleAfterSeconds) return false;
    return !lookedWaitingAt || platform::steadySeconds() - *lookedWaitingAt > staleAfterSeconds;
}

}  // namespace

void forgetPartialLine() {
    assembler = LineAssembler{};
    takenWaiting.reset();
    takenWaitingHandedOn = false;
    lookedWaitingAt.reset();
    lastWasTakenWaiting = false;
    notHandedOn.reset();
    cued = false;
}

std::optional<Fix> takeWaitingRmc(bool cueNeeded, FixDetails& details) {
    if (!platform::serialIsOpen()) {
        platform::serialOpen();
        assembler = LineAssembler{};
        cued = false;
    }
    // A key's event may end the look at any read: each report is kept as it comes, never in a
    // local that the event would take with it.
    for (std::size_t read = 0; read < maxWaitingBytes;) {
        const std::string bytes = platform::serialReadWaiting(pieceBytes);
        if (bytes.empty()) break;
        read += bytes.size();
        for (const std::string& line : completeLines(assembler, bytes)) {
            handOverLine(line);
            std::optional<RmcReport> report = rmcReport(line);
            if (cueNeeded) {
                // The old reader takes a $GPRMC of another talker for none, and one without its cue
                // for none.
                const bool isCue = line.rfind("$GPRMB", 0) == 0;
                if (!(cued && line.rfind("$GPRMC", 0) == 0)) report.reset();
                cued = isCue;
            }
            if (!report) continue;
            notHandedOn = report;
            if (!cueNeeded) {
                takenWaiting = report;
                takenWaitingHandedOn = false;
            }
        }
    }
    lookedWaitingAt = platform::steadySeconds();
    if (!notHandedOn) return std::nullopt;
    const RmcReport newest = *notHandedOn;
    notHandedOn.reset();
    if (!cueNeeded) takenWaitingHandedOn = true;
    details = detailsOf(newest);
    return fixOf(newest);
}

bool newestWasTakenWaiting() { return lastWasTakenWaiting; }

Fix readNewestRmc(PortStart start, FixDetails& details) {
    if (start == PortStart::Afresh || !platform::serialIsOpen()) {
        if (platform::serialIsOpen()) platform::serialClose();
        platform::serialOpen();
        assembler = LineAssembler{};
        takenWaiting.reset();
    } else if (waitingIsStale()) {
        discardWaiting();
    }
    core::showClock();
    // A fix taken while a command was open is this read's to return unless a newer one follows.
    // One that was never handed on is this read's like any other.
    std::optional<RmcReport> newest = takenWaiting;
    lastWasTakenWaiting = newest.has_value() && takenWaitingHandedOn;
    takenWaiting.reset();
    notHandedOn.reset();
    const auto take = [&newest](const std::string& bytes) {
        std::optional<RmcReport> report;
        takeLines(bytes, report);
        if (!report) return;
        newest = report;
        lastWasTakenWaiting = false;
    };
    for (std::size_t read = 0; read < maxWaitingBytes;) {
        const std::string bytes = platform::serialReadWaiting(pieceBytes);
        if (bytes.empty()) break;
        read += bytes.size();
        take(bytes);
    }
    const std::string& notice = core::text(core::Text::ReaderWaiting);
    while (!newest) {
        core::showClock();
        const std::string bytes = platform::serialReadArrivedToLineEnd(pieceBytes);
        platform::textWrite(1, 1, notice);
        take(bytes);
    }
    details = detailsOf(*newest);
    return fixOf(*newest);
}

}  // namespace gps
