// The receiver's health and a lost fix in the running program.
//
// How long ago the last valid fix came is the reader's own figure (gps::secondsSinceFix), the
// same the steering output goes to status V by: both readers return valid fixes only.
#include "fixwatch.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "../../chart/chartview.h"
#include "../../chart/ownship.h"
#include "../../core/jsontext.h"
#include "../../core/panel.h"
#include "../../core/texts.h"
#include "../../gps/health.h"
#include "../../gps/reader.h"
#include "../../platform/clock.h"
#include "../../platform/graphics.h"
#include "../../platform/text.h"
#include "../alarms/alarms.h"

namespace fixwatch {

namespace {

// The panel's row for the health, free in the seed's panel.
constexpr int healthRow = 8;

struct Host {
    gps::HealthLines health;
    bool rowShown = false;
    std::optional<double> limitSeconds;
    bool (*active)() = nullptr;
    bool fixSeen = false;
    platform::ClockReading lastFixAt{};
    // The stale mark stands on the page on view.
    bool staleMarked = false;
};

Host& host() {
    static Host instance;
    return instance;
}

const char* fixTypeName(std::optional<gps::FixType> type) {
    if (!type) return nullptr;
    switch (*type) {
    case gps::FixType::None: return "none";
    case gps::FixType::TwoD: return "2D";
    case gps::FixType::ThreeD: return "3D";
    case gps::FixType::Estimated: return "estimated";
    }
    return nullptr;
}

// "3D 9sat HDOP0.9": the fix type, the satellites, the dilution; "--" for what is unknown.
std::string healthText(const gps::ReceiverHealth& health) {
    const std::optional<gps::FixType> type = gps::fixTypeOf(health);
    std::string text = !type ? "--" : *type == gps::FixType::None ? "NoFix" : *type == gps::FixType::Estimated ? "DR" : fixTypeName(type);
    text += " " + (health.satellites ? std::to_string(*health.satellites) : std::string("-")) + "sat";
    char hdop[16] = "HDOP-";
    if (health.hdop) std::snprintf(hdop, sizeof hdop, "HDOP%.1f", *health.hdop);
    return text + " " + hdop;
}

bool fixIsPoor() {
    const std::optional<gps::FixType> type = gps::fixTypeOf(gps::healthOf(host().health));
    return !type || *type == gps::FixType::None || *type == gps::FixType::Estimated;
}

// Under the row's cells, on the background and on the page on view alike: red, or black over the
// panel frame's rule that crosses the row (the row takes its place between the frame's blocks).
// Painted at every fix, as the panel's refresh draws the rule again.
void paintRowBackdrop(bool red) {
    const int page = platform::drawPage();
    const int x0 = (core::panelColumn - 1) * 8, y0 = (healthRow - 1) * 16;
    for (int each : {chart::backgroundPage, chart::visiblePage}) {
        platform::setDrawPage(each);
        platform::fillBox(x0, y0, x0 + 17 * 8 - 1, y0 + 15, red ? platform::colourRed : platform::colourBlack);
    }
    platform::setDrawPage(page);
}

void writeHealthRow() {
    std::string text = healthText(gps::healthOf(host().health));
    text.resize(17, ' ');
    platform::textWrite(healthRow, core::panelColumn, text);
    paintRowBackdrop(fixIsPoor() || gps::secondsSinceFix() > 3);
}

// The stale own ship: a red cross through its last place and a ring round it.
void drawStaleMark() {
    const chart::ChartView& view = chart::chartView();
    const core::Position at = chart::ownShip().fixPosition;
    const std::int32_t x = chart::chartX32(view, at.longitude), y = chart::chartY32(view, at.latitude);
    if (x < 0 || x > 499 || y < 0 || y > 383) return;
    const int page = platform::drawPage();
    platform::setDrawPage(chart::visiblePage);
    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    platform::line(cx - 10, cy - 10, cx + 10, cy + 10, platform::colourRed);
    platform::line(cx - 10, cy + 10, cx + 10, cy - 10, platform::colourRed);
    platform::circle(cx, cy, 12, platform::colourRed);
    platform::setDrawPage(page);
    host().staleMarked = true;
}

void drawOverlay(chart::OverlayFigures) {
    if (alarms::find(alarms::Kind::NoFix, std::nullopt)) drawStaleMark();
}

void takeOverlayOff() {
    if (!host().staleMarked) return;
    platform::copyPage(chart::backgroundPage, chart::visiblePage);
    host().staleMarked = false;
}

void afterFix(features::FixStage stage) {
    Host& state = host();
    if (stage == features::FixStage::Taken || stage == features::FixStage::DuringCommand) {
        state.fixSeen = true;
        state.lastFixAt = platform::clockNow();
        // The first good fix ends the alarm; the own ship drawn at it is no longer stale.
        alarms::clear(alarms::Kind::NoFix, std::nullopt);
        state.staleMarked = false;
    } else if (stage == features::FixStage::OwnShipShown && state.rowShown) {
        writeHealthRow();
    }
}

std::string stateSection() {
    using namespace core::json;
    const gps::ReceiverHealth health = gps::healthOf(host().health);
    const char* type = fixTypeName(gps::fixTypeOf(health));
    const std::string age = host().fixSeen ? number(gps::secondsSinceFix()) : std::string("null");
    return "{" + field("quality", health.quality ? number(long{*health.quality}) : "null") + ", " +
           field("satellites", health.satellites ? number(long{*health.satellites}) : "null") + ", " +
           field("hdop", health.hdop ? number(*health.hdop) : "null") + ", " +
           field("fixType", type ? quotedUtf8(type) : "null") + ", " + field("fixAgeSeconds", age) + "}";
}

}  // namespace

features::Addition receiverAddition() {
    features::Addition addition;
    addition.name = "receiver";
    addition.takeLine = [](std::string_view line) { gps::takeHealthLine(host().health, line); };
    addition.afterFix = afterFix;
    addition.overlay = {drawOverlay, takeOverlayOff};
    addition.stateSection = stateSection;
    addition.reset = [] {
        const Host kept = host();
        host() = Host{};
        host().rowShown = kept.rowShown;
        host().limitSeconds = kept.limitSeconds;
        host().active = kept.active;
    };
    return addition;
}

void showHealthRow() { host().rowShown = true; }

void watchForLostFix(double limitSeconds, bool (*active)()) {
    host().limitSeconds = limitSeconds;
    host().active = active;
}

void checkWhileWaiting(double) {
    Host& state = host();
    if (!state.limitSeconds || !state.fixSeen || (state.active && !state.active())) return;
    if (gps::secondsSinceFix() < *state.limitSeconds || alarms::find(alarms::Kind::NoFix, std::nullopt)) return;
    char since[8];
    std::snprintf(since, sizeof since, "%02d:%02d", state.lastFixAt.hour, state.lastFixAt.minute);
    alarms::raise(alarms::Kind::NoFix, std::string(core::textUtf8(core::Text::AlarmNoFix)) + since, std::nullopt, std::nullopt,
                  platform::steadySeconds());
    drawStaleMark();
    if (state.rowShown) paintRowBackdrop(true);
}

}  // namespace fixwatch
