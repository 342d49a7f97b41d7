// The NMEA sentence reader. A $GPRMB line is the cue; the twelve items after it are read as the
// $GPRMC that follows, and its status "A" alone makes it a fix (checksums are not looked at). With
// the rule for receivers of today the fix comes from anyreader.cpp instead.
#include "reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "../core/control.h"
#include "../core/number.h"
#include "../core/panel.h"
#include "../core/position.h"
#include "../core/texts.h"
#include "../platform/clock.h"
#include "../platform/keyboard.h"
#include "../platform/program.h"
#include "../platform/serial.h"
#include "../platform/text.h"
#include "../settings/settings.h"
#include "advice.h"
#include "anyreader.h"
#include "sentence.h"

namespace gps {

namespace {

constexpr int itemCount = 12;
enum Item { Name = 0, Time, Status, Latitude, NorthSouth, Longitude, EastWest, Speed, Course, Date, Variation, VariationSide };

Fix fix;
FixDetails details;
LineObserver lineObserver = nullptr;
ReadingRule rule = ReadingRule::CueThenRmc;
std::optional<double> fixTakenAt;
// The main loop's last fix is the one taken while a command was open.
bool lastFixTakenDuringCommand = false;
// The items of the last sentence read; they outlive a pass, so the first one is forgotten at the
// start of every read lest a stale $GPRMC count.
std::array<std::string, itemCount> items;

// Characters `first` (1-based) to first + count - 1 of a text, as far as the text reaches.
std::string characters(const std::string& text, std::size_t first, std::size_t count) {
    if (first > text.size()) return "";
    return text.substr(first - 1, count);
}

std::int16_t wholeNumberOf(const std::string& text) {
    const double value = std::nearbyint(core::numericValue(text));
    return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

std::int16_t secondsOf(std::int16_t hundredths) { return static_cast<std::int16_t>(core::secondsFromHundredths(hundredths)); }

void takeCuedFix() {
    const std::string& longitude = items[Longitude];
    fix.lonDegrees = wholeNumberOf(characters(longitude, 1, 3));
    fix.lonMinutes = wholeNumberOf(characters(longitude, 4, 2));
    fix.lonHundredths = wholeNumberOf(characters(longitude, 7, 2));
    fix.lonSeconds = secondsOf(fix.lonHundredths);
    const std::string& latitude = items[Latitude];
    fix.latDegrees = wholeNumberOf(characters(latitude, 1, 2));
    fix.latMinutes = wholeNumberOf(characters(latitude, 3, 2));
    fix.latHundredths = wholeNumberOf(characters(latitude, 6, 2));
    fix.latSeconds = secondsOf(fix.latHundredths);
    // No receiver reports a speed beyond what a float holds; a garbled one is held at the limit.
    float speed = static_cast<float>(std::clamp(core::numericValue(items[Speed]), -1e30, 1e30));
    fix.speedKnots = speed <= 1.0f ? 0.0f : speed;
    // The old receivers' sentence ends before NMEA 2.3's mode letter.
    details = {courseOf(items[Course]),
               utcTimeOf(items[Time]),
               utcDateOf(items[Date]),
               // The old receivers' last item keeps the checksum that follows it.
               variationOf(items[Variation], std::string_view(items[VariationSide]).substr(0, items[VariationSide].find('*'))),
               0,
               speed,
               fix.latDegrees + (fix.latMinutes + fix.latHundredths / 100.0) / 60,
               fix.lonDegrees + (fix.lonMinutes + fix.lonHundredths / 100.0) / 60};
}

void showSpeed() {
    const float shown = settings::speedForDisplay(fix.speedKnots);
    platform::textWrite(22, 72, platform::formatUsing("###.#", shown));
}

std::string standingMessage;

// The notice cleared; a standing message of another part comes back at once.
void clearNotice() {
    platform::textWrite(1, 1, std::string(57, ' '));
    if (!standingMessage.empty()) platform::textWrite(1, 1, standingMessage);
}

// What both rules end a read with: the speed shown, the time of the fix noted and the fix counted.
void finishFix() {
    showSpeed();
    fixTakenAt = platform::steadySeconds();
    platform::noteFixReturned();
}

// The reading of the old reader is watched from its start until it returns or is abandoned (by a
// key's command or a failure), for the advice to read the receiver by the other rule.
class WatchedReading {
public:
    WatchedReading() { startAdviceWatch(); }
    ~WatchedReading() { stopAdviceWatch(); }
    WatchedReading(const WatchedReading&) = delete;
    WatchedReading& operator=(const WatchedReading&) = delete;
};

// A read of the old receivers' rule: the port afresh, then sentences until a valid fix.
void readFromOpening() {
    const WatchedReading watched;
    if (platform::serialIsOpen()) platform::serialClose();
    platform::serialOpen();
    // What a command's looks at the port left half read went with the port's old bytes.
    forgetPartialLine();
    items[Name].clear();
    const std::string& notice = core::text(core::Text::ReaderWaiting);
    for (;;) {
        core::showClock();
        const std::string line = platform::serialReadLine();
        handOverLine(line);
        platform::textWrite(1, 1, notice);
        // Each sentence ends with CR LF and a line is read up to the CR, so a line begins with the
        // LF of the sentence before: the cue stands in characters 2 to 7.
        if (characters(line, 2, 6) == "$GPRMB") {
            for (std::string& item : items) item = platform::serialReadItem();
        }
        if (items[Name] == "$GPRMC" && items[Status] == "A") break;
    }
    noteFixForAdvice();
    clearNotice();
    lastFixTakenDuringCommand = false;
    takeCuedFix();
    finishFix();
}

void readNewest(PortStart start) {
    const Fix taken = readNewestRmc(start, details);
    clearNotice();
    fix = taken;
    lastFixTakenDuringCommand = newestWasTakenWaiting();
    // The fix taken during a command keeps the time it was taken at.
    const std::optional<double> takenAt = fixTakenAt;
    finishFix();
    if (lastFixTakenDuringCommand) fixTakenAt = takenAt;
}

}  // namespace

const Fix& currentFix() { return fix; }

core::Position positionOfFix(const Fix& taken) {
    return {taken.lonDegrees * 3600 + taken.lonMinutes * 60 + taken.lonSeconds,
            taken.latDegrees * 3600 + taken.latMinutes * 60 + taken.latSeconds};
}

const FixDetails& currentFixDetails() { return details; }

void observeLines(LineObserver observer) { lineObserver = observer; }

void handOverLine(std::string_view line) {
    if (lineObserver) lineObserver(line);
}

void chooseReadingRule(ReadingRule chosen) {
    rule = chosen;
    core::setHemispheresShown(chosen == ReadingRule::AnyRmc);
    platform::setPortWithFiles(chosen == ReadingRule::AnyRmc ? platform::PortWithFiles::KeptOpen
                                                             : platform::PortWithFiles::Closed);
}

ReadingRule readingRule() { return rule; }

void resetState() {
    fix = Fix{};
    details = FixDetails{};
    standingMessage.clear();
    resetAdvice();
    rule = ReadingRule::CueThenRmc;
    fixTakenAt.reset();
    lastFixTakenDuringCommand = false;
    items = {};
    forgetPartialLine();
}

double secondsSinceFix() { return fixTakenAt ? platform::steadySeconds() - *fixTakenAt : 1e9; }

void setStandingMessage(const std::string& text) {
    if (text == standingMessage) return;
    if (text.empty()) platform::textWrite(1, 1, std::string(standingMessage.size(), ' '));
    else platform::textWrite(1, 1, text);
    standingMessage = text;
}

bool takeFixWhileCommandOpen() {
    FixDetails taken;
    const std::optional<Fix> newest = takeWaitingRmc(rule == ReadingRule::CueThenRmc, taken);
    if (!newest) return false;
    fix = *newest;
    details = taken;
    fixTakenAt = platform::steadySeconds();
    return true;
}

bool fixTakenDuringCommand() { return lastFixTakenDuringCommand; }

void readFix() {
    core::setHandling(core::Handling::ReaderRestart);
    if (rule == ReadingRule::AnyRmc) readNewest(PortStart::AsItIs);
    else readFromOpening();
}

void restartReadFix(bool showTimeoutMessage) {
    if (showTimeoutMessage)
        platform::textWrite(1, 1, core::text(core::Text::ReaderTimeout) +
                                      platform::numberText(platform::failureDeviceTimeout));
    platform::enableEvent(platform::EventKey::F8, platform::Switch::On);
    if (rule == ReadingRule::AnyRmc) readNewest(PortStart::Afresh);
    else readFromOpening();
}

}  // namespace gps
