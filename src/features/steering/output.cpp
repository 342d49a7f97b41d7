// The own ship's fix and the route in use, as the steering output sends them.
#include "output.h"

#include "../../chart/ownship.h"
#include "../../gps/reader.h"
#include "../../platform/nmeaoutput.h"
#include "../../route/display.h"

namespace route {

namespace {

std::string theTalker(chartTalker);
// The route in use as the route step found it, so that the sentences after it can tell the
// arrival it moved on from.
RouteSnapshot beforeRouteStep;

OwnShipReport reportOfFix(core::Position fixPosition) {
    const gps::FixDetails& details = gps::currentFixDetails();
    OwnShipReport report;
    report.position = fixPosition;
    report.speedKnots = gps::currentFix().speedKnots;
    report.courseDegrees = details.courseDegrees;
    report.utc = details.utc;
    report.modeLetter = details.modeLetter;
    // Both readers return valid fixes only; how old this one is tells whether it still holds.
    report.validity = FixValidity::Valid;
    report.fixAgeSeconds = gps::secondsSinceFix();
    return report;
}

RouteSnapshot routeNow() { return snapshotOf(activeRoute(), leg().startPoint); }

void sendSteering(const RouteSnapshot& before, core::Position fixPosition) {
    if (!platform::nmeaOutputInUse()) return;
    platform::sendNmeaSentences(steeringSentences(before, routeNow(), reportOfFix(fixPosition), theTalker));
}

// The sentences go out at once after the route step, the new leg's with them.
void takeFix(features::FixStage stage) {
    if (stage == features::FixStage::OwnShipShown) beforeRouteStep = routeNow();
    if (stage == features::FixStage::RouteStepped) sendSteering(beforeRouteStep, chart::ownShip().fixPosition);
}

// A receiver gone quiet under way: the instruments hear at once that the last fix no longer
// holds, and again at every time-out until a fix comes.
void sendSteeringWithoutFix() {
    if (!platform::nmeaOutputInUse()) return;
    OwnShipReport report = reportOfFix(chart::ownShip().fixPosition);
    report.validity = FixValidity::NotValid;
    const RouteSnapshot route = routeNow();
    platform::sendNmeaSentences(steeringSentences(route, route, report, theTalker));
}

}  // namespace

bool isTalker(const std::string& text) {
    return text.size() == 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'A' && text[1] <= 'Z' && text[0] != 'P';
}

void setSteeringTalker(const std::string& talker) { theTalker = talker; }

features::Addition steeringOutput() {
    features::Addition addition;
    addition.name = "steering";
    addition.afterFix = takeFix;
    addition.readerTimedOut = sendSteeringWithoutFix;
    addition.reset = [] {
        theTalker = chartTalker;
        beforeRouteStep = RouteSnapshot{};
    };
    return addition;
}

}  // namespace route
