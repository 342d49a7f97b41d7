// The own ship's fix and the route in use, as the steering output sends them.
#include "output.h"

#include "../../gps/reader.h"
#include "../../platform/nmeaoutput.h"
#include "../../route/display.h"

namespace route {

namespace {

std::string theTalker(chartTalker);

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

}  // namespace

bool isTalker(const std::string& text) {
    return text.size() == 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'A' && text[1] <= 'Z' && text[0] != 'P';
}

void setSteeringTalker(const std::string& talker) { theTalker = talker; }

RouteSnapshot routeNow() { return snapshotOf(activeRoute(), leg().startPoint); }

void sendSteering(const RouteSnapshot& beforeRouteStep, core::Position fixPosition) {
    if (!platform::nmeaOutputInUse()) return;
    platform::sendNmeaSentences(steeringSentences(beforeRouteStep, routeNow(), reportOfFix(fixPosition), theTalker));
}

void sendSteeringWithoutFix(core::Position fixPosition) {
    if (!platform::nmeaOutputInUse()) return;
    OwnShipReport report = reportOfFix(fixPosition);
    report.validity = FixValidity::NotValid;
    const RouteSnapshot route = routeNow();
    platform::sendNmeaSentences(steeringSentences(route, route, report, theTalker));
}

}  // namespace route
