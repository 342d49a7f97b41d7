// The AIS targets in the running program.
#include "watch.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../core/jsontext.h"
#include "../../core/position.h"
#include "../../core/texts.h"
#include "../../gps/reader.h"
#include "../../platform/clock.h"
#include "../../platform/keyboard.h"
#include "drawing.h"
#include "targetlist.h"
#include "targets.h"

namespace ais {

namespace {

// Every line the reader takes, stamped with the clock the fixes are stamped with.
void takeLine(std::string_view line) { takeSentence(line, platform::steadySeconds()); }

// At every fix of the main loop, before the own ship is drawn: the own ship at the fix to the
// target table.
// A fix read while a command is open is the own ship's too.
void takeFix(features::FixStage stage) {
    if (stage != features::FixStage::Taken && stage != features::FixStage::DuringCommand) return;
    const core::Position position = gps::positionOfFix(gps::currentFix());
    const gps::FixDetails& details = gps::currentFixDetails();
    OwnShip ownShip;
    ownShip.point = {position.latitude / 3600.0, position.longitude / 3600.0};
    ownShip.speedKnots = details.receivedSpeedKnots;
    if (details.courseDegrees) ownShip.courseDegrees = *details.courseDegrees;
    ownShip.fixSeconds = platform::steadySeconds() - gps::secondsSinceFix();
    // A target that has become dangerous stands in the alarms now; they ring it.
    takeOwnShipFix(ownShip);
    takeWarning();
}

const char* className(StationClass stationClass) {
    switch (stationClass) {
    case StationClass::A: return "A";
    case StationClass::B: return "B";
    case StationClass::AidToNavigation: return "aid";
    case StationClass::SearchAndRescueAircraft: return "sar";
    }
    return "A";
}

// The values as the vessels sent them; "not available" is null.
std::string stateSection() {
    using namespace core::json;
    std::vector<const Target*> targets;
    for (const Target& target : targetTable()) targets.push_back(&target);
    std::sort(targets.begin(), targets.end(), [](auto* a, auto* b) { return a->mmsi < b->mmsi; });
    std::string list;
    for (const Target* t : targets) {
        if (!list.empty()) list += ", ";
        constexpr long perDegree = 600000;
        const long longitude = t->position.longitude, latitude = t->position.latitude;
        const bool longitudeKnown = longitude >= -180 * perDegree && longitude <= 180 * perDegree;
        const bool latitudeKnown = latitude >= -90 * perDegree && latitude <= 90 * perDegree;
        const std::optional<double> cpa = t->approach ? std::optional(t->approach->cpaNm) : std::nullopt;
        const std::optional<double> tcpa = t->approach ? std::optional(t->approach->tcpaMinutes) : std::nullopt;
        list += "{" + field("mmsi", number(long{t->mmsi})) + ", " + field("class", quotedUtf8(className(t->stationClass))) +
                ", " + field("longitude", longitudeKnown ? number(longitude) : "null") + ", " +
                field("latitude", latitudeKnown ? number(latitude) : "null") + ", " +
                field("speed", targetSpeedKnots(*t) ? number(long{t->movement.speed}) : "null") + ", " +
                field("course", targetCourseDegrees(*t) ? number(long{t->movement.course}) : "null") + ", " +
                field("heading", orNull(targetHeadingDegrees(*t))) + ", " +
                field("name", quotedUtf8(t->particulars.name.value_or(""))) + ", " +
                field("lost", t->lost ? "true" : "false") + ", " + field("cpaNm", orNull(cpa)) + ", " +
                field("tcpaMinutes", orNull(tcpa)) + ", " + field("dangerous", t->dangerous ? "true" : "false") + "}";
    }
    return "{" + field("targets", "[" + list + "]") + "}";
}

}  // namespace

void ageWhileWaiting(double nowSeconds) {
    static double agedAt = -1;
    if (nowSeconds >= agedAt && nowSeconds - agedAt < 1) return;
    agedAt = nowSeconds;
    ageTargets(nowSeconds);
}

features::Addition watchAddition() {
    features::Addition addition;
    addition.name = "ais";
    addition.takeLine = takeLine;
    addition.afterFix = takeFix;
    addition.overlay = {chart::drawTargets, chart::takeTargetsOffChart};
    // The list draws nothing on the chart, so the targets stay on view beside it and the resume
    // point takes them off.
    addition.keys[0] = {platform::EventKey::F7, core::textUtf8(core::Text::KeyTargets), chart::targetListCommand, features::KeyTaking::Command,
                        features::ChartUse::LeavesChart, features::PanelUse::RefreshedAfter};
    addition.stateSection = stateSection;
    addition.reset = [] {
        resetState();
        chart::resetTargetDrawing();
    };
    return addition;
}

}  // namespace ais
