// The anchor watch in the running program.
#include "watch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "../../chart/chartview.h"
#include "../../chart/cursor.h"
#include "../../core/jsontext.h"
#include "../../core/texts.h"
#include "../../gps/reader.h"
#include "../../platform/clock.h"
#include "../../platform/graphics.h"
#include "../../platform/keyboard.h"
#include "../../platform/text.h"
#include "../alarms/alarms.h"
#include "anchorfile.h"
#include "drawing.h"

namespace anchor {

namespace {

struct Host {
    Watch watch;
    // The first press of A that asks to end the watch, on the steady clock.
    std::optional<double> endAskedAt;
    // The watch has changed since its file was last written.
    bool unstored = false;
    // The file has been looked at (once, at the first title screen).
    bool fileTaken = false;
    std::uint64_t alarmId = 0;
};

Host& host() {
    static Host instance;
    return instance;
}

// The latest fix at every digit the receiver sent.
platform::EarthPoint latestFix() {
    const gps::FixDetails& details = gps::currentFixDetails();
    return {details.latitudeDegrees, details.longitudeDegrees};
}

bool haveFix() { return gps::secondsSinceFix() < 1e6; }

platform::EarthPoint pointOfSeconds(core::Position position) {
    return {position.latitude / 3600.0, position.longitude / 3600.0};
}

StoredWatch storedOf(const Watch& watch) { return {watch.position, watch.radiusM, watch.droppedAt}; }

void dropAnchor(platform::EarthPoint at) {
    Watch& watch = host().watch;
    watch = Watch{};
    watch.watching = true;
    watch.position = at;
    watch.droppedAt = platform::clockNow();
    host().unstored = true;
    host().endAskedAt.reset();
}

void endWatch() {
    host().watch = Watch{};
    host().endAskedAt.reset();
    host().unstored = true;
    alarms::clear(alarms::Kind::Anchor, std::nullopt);
    host().alarmId = 0;
}

// A: drops the anchor (at f4's cursor while it is open, else at the latest fix), or, while a watch
// stands, asks to end it; a second A within confirmSeconds ends it.
bool pressA() {
    Host& state = host();
    const double now = platform::steadySeconds();
    if (state.watch.watching) {
        if (state.endAskedAt && now - *state.endAskedAt <= confirmSeconds) endWatch();
        else state.endAskedAt = now;
        return true;
    }
    if (const std::optional<core::Position> cursor = chart::measuringCursorPosition()) {
        dropAnchor(pointOfSeconds(*cursor));
        return true;
    }
    if (!haveFix()) return false;
    dropAnchor(latestFix());
    return true;
}

bool changeRadius(double stepM) {
    Watch& watch = host().watch;
    if (!watch.watching) return false;
    watch.radiusM = std::clamp(watch.radiusM + stepM, smallestRadiusM, largestRadiusM);
    host().unstored = true;
    return true;
}

void storeIfChanged() {
    Host& state = host();
    if (!state.unstored) return;
    // Written until the drive takes it: a store cut short by a command, or refused by a full
    // drive, is tried again at the next fix.
    if (storeWatch(state.watch.watching ? std::optional<StoredWatch>(storedOf(state.watch)) : std::nullopt))
        state.unstored = false;
}

std::string rangeText(double metres) { return std::to_string(std::lround(metres)) + " m"; }

void ringIfDragging(bool due) {
    Host& state = host();
    const Watch& watch = state.watch;
    if (!due || !watch.rangeM) return;
    const std::string text = core::textUtf8(core::Text::AlarmAnchor) + rangeText(*watch.rangeM);
    const alarms::Place anchorPlace{watch.position.latitudeDegrees, watch.position.longitudeDegrees};
    if (alarms::find(alarms::Kind::Anchor, std::nullopt))
        alarms::update(state.alarmId, text, anchorPlace, std::nullopt);
    else
        state.alarmId = alarms::raise(alarms::Kind::Anchor, text, std::nullopt, anchorPlace, platform::steadySeconds());
}

void afterFix(features::FixStage stage) {
    Host& state = host();
    // A fix read while a command is open is watched at once; the main loop's take of the same one
    // after the command counts it no second time.
    const bool takenBefore = stage == features::FixStage::Taken && gps::fixTakenDuringCommand();
    if ((stage == features::FixStage::Taken && !takenBefore) || stage == features::FixStage::DuringCommand) {
        if (state.endAskedAt && platform::steadySeconds() - *state.endAskedAt > confirmSeconds) state.endAskedAt.reset();
        if (state.watch.watching) ringIfDragging(takeFix(state.watch, latestFix()));
        storeIfChanged();
    } else if (stage == features::FixStage::RouteStepped) {
        if (state.watch.watching) showPanelFigures(state.watch, state.endAskedAt.has_value());
    }
}

// On the title screen: the watch of the file taken up again, and the title saying so.
void onTitle() {
    Host& state = host();
    if (!state.fileTaken) {
        state.fileTaken = true;
        if (const std::optional<StoredWatch> stored = loadWatch()) {
            Watch& watch = state.watch;
            watch = Watch{};
            watch.watching = true;
            watch.position = stored->position;
            watch.radiusM = stored->radiusM;
            watch.droppedAt = stored->droppedAt;
            watch.resumed = true;
        }
    }
    if (state.watch.resumed) showResumedOnTitle(state.watch);
}

std::string stateSection() {
    using namespace core::json;
    const Watch& watch = host().watch;
    auto orNullNumber = [](const std::optional<double>& value) { return value ? number(*value) : std::string("null"); };
    const std::string position =
        watch.watching ? "{" + field("lat", number(watch.position.latitudeDegrees)) + ", " +
                             field("lon", number(watch.position.longitudeDegrees)) + "}"
                       : std::string("null");
    return "{" + field("watching", watch.watching ? "true" : "false") + ", " + field("position", position) + ", " +
           field("radiusM", number(watch.radiusM)) + ", " + field("rangeM", orNullNumber(watch.rangeM)) + ", " +
           field("bearingDeg", orNullNumber(watch.bearingDegrees)) + ", " + field("maxSwingM", number(watch.maxSwingM)) +
           ", " + field("outsideFixes", number(long{watch.outsideFixes})) + "}";
}

}  // namespace

const Watch& watch() { return host().watch; }

bool takeFix(Watch& watch, platform::EarthPoint fix) {
    const platform::Geodesic way = platform::geodesicBetween(watch.position, fix);
    const double rangeM = way.rangeNm * platform::metresPerNauticalMile;
    watch.rangeM = rangeM;
    watch.bearingDegrees = way.initialBearingDegrees;
    watch.maxSwingM = std::max(watch.maxSwingM, rangeM);
    watch.outsideFixes = rangeM > watch.radiusM ? watch.outsideFixes + 1 : 0;
    if (watch.fixes.size() >= keptFixes) watch.fixes.erase(watch.fixes.begin(), watch.fixes.begin() + keptFixes / 10);
    watch.fixes.push_back(fix);
    return watch.outsideFixes >= outsideFixesToRing;
}

features::Addition anchorAddition() {
    platform::takeKeyAtOnce('A', pressA);
    platform::takeKeyAtOnce('+', [] { return changeRadius(radiusStepM); });
    platform::takeKeyAtOnce('-', [] { return changeRadius(-radiusStepM); });
    features::Addition addition;
    addition.name = "anchor";
    addition.afterFix = afterFix;
    addition.onTitle = onTitle;
    addition.overlay = {drawWatch, takeWatchOff};
    addition.stateSection = stateSection;
    addition.reset = [] {
        host() = Host{};
        resetWatchDrawing();
    };
    return addition;
}

}  // namespace anchor
