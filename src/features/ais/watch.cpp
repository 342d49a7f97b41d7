// The AIS targets in the running program.
#include "watch.h"

#include <optional>
#include <string_view>

#include "../../core/position.h"
#include "../../gps/reader.h"
#include "../../platform/clock.h"
#include "../../platform/keyboard.h"
#include "../../platform/text.h"
#include "drawing.h"

namespace core {

namespace {

constexpr int warningStrokes = 3;
constexpr int targetListKey = 7;

bool watched = false;

// Every line the reader takes, stamped with the clock the fixes are stamped with.
void takeLine(std::string_view line) { ais::takeSentence(line, platform::steadySeconds()); }

}  // namespace

void watchAisTargets(const ais::Limits& limits) {
    watched = true;
    ais::setLimits(limits);
    gps::observeLines(takeLine);
    chart::setOverlay({chart::drawTargets, chart::takeTargetsOffChart});
}

bool aisTargetsWatched() { return watched; }

void takeFixForTargets() {
    if (!watched) return;
    const Position position = gps::positionOfFix(gps::currentFix());
    const gps::FixDetails& details = gps::currentFixDetails();
    ais::OwnShip ownShip;
    ownShip.point = {position.latitude / 3600.0, position.longitude / 3600.0};
    ownShip.speedKnots = details.receivedSpeedKnots;
    if (details.courseDegrees) ownShip.courseDegrees = *details.courseDegrees;
    ownShip.fixSeconds = platform::steadySeconds() - gps::secondsSinceFix();
    ais::takeOwnShipFix(ownShip);
    if (ais::takeWarning())
        for (int stroke = 0; stroke < warningStrokes; ++stroke) platform::bell();
}

void enableTargetListKey() {
    if (!watched) return;
    platform::setKeyCaption(targetListKey, platform::sjis("他船"));
    platform::enableEvent(platform::EventKey::F7, platform::Switch::On);
}

}  // namespace core
