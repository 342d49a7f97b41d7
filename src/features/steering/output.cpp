// The own ship's fix and the route in use, as the steering output sends them.
#include "output.h"

#include <vector>

#include "../../chart/ownship.h"
#include "../../core/jsontext.h"
#include "../../gps/reader.h"
#include "../../gps/sentence.h"
#include "../../platform/clock.h"
#include "../../platform/nmeaoutput.h"
#include "../../route/display.h"

namespace route {

namespace {

// While the fix is not good the void sentences go out about once a second: a receiver of one
// report a second, whose lines come a little early or late, never misses a second.
constexpr double voidSpacingSeconds = 0.9;

std::string theTalker(chartTalker);
// The last burst sent, for the state dump, and when it went out.
std::vector<std::string> lastBurst;
std::optional<double> lastBurstAt;
// Whether a fix has gone out under way: before it the instruments have heard nothing to void.
bool fixSent = false;
// A leg that the sentences follow instead of the route's (the man-overboard point's).
std::optional<SteeringLeg> ownLeg;

OwnShipReport reportOfFix(core::Position fixPosition) {
    const gps::FixDetails& details = gps::currentFixDetails();
    OwnShipReport report;
    report.position = fixPosition;
    report.speedKnots = gps::currentFix().speedKnots;
    report.courseDegrees = details.courseDegrees;
    report.utcTime = details.utcTime;
    report.utcDate = details.utcDate;
    report.variationDegrees = details.variationDegrees;
    report.modeLetter = details.modeLetter;
    // Both readers return valid fixes only; how old this one is tells whether it still holds.
    report.validity = FixValidity::Valid;
    report.fixAgeSeconds = gps::secondsSinceFix();
    return report;
}

RouteSnapshot snapshotNow(const ActiveRoute& route) { return snapshotOf(route, leg().startPoint); }

void send(std::vector<std::string> sentences) {
    platform::sendNmeaSentences(sentences);
    lastBurst = std::move(sentences);
    lastBurstAt = platform::steadySeconds();
}

// The sentences of a fix go out as soon as it is in, before the own ship is drawn at it and the
// symbol's pause: the route step that follows is worked out here as it will decide, so that an
// arrival and the new leg go out with the fix that makes them.
// A fix read while a command is open goes out at once too; the main loop that takes the same one
// after the command sends it no second time.
void takeFix(features::FixStage stage) {
    using features::FixStage;
    if (!platform::nmeaOutputInUse()) return;
    if (stage != FixStage::DuringCommand && (stage != FixStage::Taken || gps::fixTakenDuringCommand())) return;
    const core::Position fixPosition = gps::positionOfFix(gps::currentFix());
    const ActiveRoute& route = activeRoute();
    const bool arriving = route.nextIndex != 0 && arrivalCircleEntered(fixPosition, route.nextTarget);
    const RouteSnapshot before = snapshotNow(route);
    const RouteSnapshot after = arriving ? snapshotNow(routeAfterArrival(route)) : before;
    send(ownLeg ? legSentences(*ownLeg, reportOfFix(fixPosition), theTalker)
                : steeringSentences(before, after, reportOfFix(fixPosition), theTalker));
    fixSent = true;
}

// The route's sentences with the last fix marked as no longer valid, at the time the receiver
// said so when it did.
void sendWithoutFix(const gps::NoFixReport& said = {}) {
    OwnShipReport report = reportOfFix(chart::ownShip().fixPosition);
    report.validity = FixValidity::NotValid;
    if (said.utcTime) report.utcTime = said.utcTime;
    if (said.utcDate) report.utcDate = said.utcDate;
    const RouteSnapshot route = snapshotNow(activeRoute());
    send(ownLeg ? legSentences(*ownLeg, report, theTalker) : steeringSentences(route, route, report, theTalker));
}

// A receiver that goes on talking without a fix, or whose last fix is too old to hold: the
// instruments hear so about once a second, until the next good fix.
void takeLine(std::string_view line) {
    if (!fixSent || !platform::nmeaOutputInUse()) return;
    const std::optional<gps::NoFixReport> said = gps::noFixReport(line);
    if (!said && gps::secondsSinceFix() <= staleFixSeconds) return;
    // A good fix at last: its own sentences follow at once.
    if (gps::readingRule() == gps::ReadingRule::AnyRmc && gps::rmcReport(line)) return;
    if (lastBurstAt && platform::steadySeconds() - *lastBurstAt < voidSpacingSeconds) return;
    sendWithoutFix(said.value_or(gps::NoFixReport{}));
}

// A receiver that has fallen silent sends no line to look at: while the program waits for its
// bytes, the instruments hear that the last fix no longer holds once it is older than 3 seconds,
// and about once a second after, not first at the receiver's time-out.
void watchSilence() {
    if (!fixSent || !platform::nmeaOutputInUse() || gps::secondsSinceFix() <= staleFixSeconds) return;
    if (lastBurstAt && platform::steadySeconds() - *lastBurstAt < voidSpacingSeconds) return;
    sendWithoutFix();
}

// A receiver gone quiet under way: the instruments hear at once that the last fix no longer
// holds, and again at every time-out until a fix comes.
void timedOut() {
    if (platform::nmeaOutputInUse()) sendWithoutFix();
}

std::string stateSection() {
    std::string list;
    for (const std::string& sentence : lastBurst) list += (list.empty() ? "" : ", ") + core::json::quotedUtf8(sentence);
    return "[" + list + "]";
}

}  // namespace

bool isTalker(const std::string& text) {
    return text.size() == 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'A' && text[1] <= 'Z' && text[0] != 'P';
}

void setSteeringTalker(const std::string& talker) { theTalker = talker; }

void steerOwnLeg(std::optional<SteeringLeg> leg) { ownLeg = std::move(leg); }

bool steeringOwnLeg() { return ownLeg.has_value(); }

features::Addition steeringOutput() {
    features::Addition addition;
    addition.name = "steering";
    addition.takeLine = takeLine;
    addition.afterFix = takeFix;
    addition.readerTimedOut = timedOut;
    addition.whileWaiting = watchSilence;
    addition.stateSection = stateSection;
    addition.reset = [] {
        theTalker = chartTalker;
        lastBurst.clear();
        lastBurstAt.reset();
        fixSent = false;
        ownLeg.reset();
    };
    return addition;
}

}  // namespace route
