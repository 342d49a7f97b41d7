// The start sequence and the title screen with its start-point choice.
#include "startup.h"

#include <string>

#include "../chart/chartview.h"
#include "../chart/grid.h"
#include "../chart/ownship.h"
#include "../core/control.h"
#include "../core/panel.h"
#include "../core/position.h"
#include "../core/texts.h"
#include "../gps/reader.h"
#include "../platform/failure.h"
#include "../platform/graphics.h"
#include "../platform/keyboard.h"
#include "../platform/text.h"
#include "../settings/settings.h"
#include "../track/catalogue.h"
#include "mainloop.h"
#include "additions.h"
#include "panelrefresh.h"

namespace top {

namespace {

MainLoopState& state = editMainLoopState();
StartPointParts parts;
// The key read last on the title screen. It is kept across restarts of the start sequence, so a
// restart after the choice was made takes the same choice again without a key.
std::string titleKey;
int animationColumn = 1;
bool animationRightwards = true;

constexpr int boxLeft = 70, boxRight = 380, boxTop = 142, boxBottom = 161;

void writeAt(int row, int col, core::Text text) { platform::textWrite(row, col, core::text(text)); }

void drawChoiceBox(int colour) {
    platform::box(boxLeft, boxTop + state.startChoice, boxRight, boxBottom + state.startChoice, colour);
}

void showTitleTexts() {
    writeAt(1, 52, core::Text::TitleVersion);
    writeAt(5, 52, core::Text::TitleInput);
    writeAt(7, 5, core::Text::TitleChoice);
    writeAt(10, 10, core::Text::TitleFromFix);
    writeAt(12, 10, core::Text::TitleFromHome);
    writeAt(16, 5, core::Text::TitleKeys);
    writeAt(22, 1, core::Text::TitleNotice);
    writeAt(23, 1, core::Text::TitleChart);
    writeAt(25, 55, core::Text::TitleSettingsKey);
}

// The bar and the home harbour's marks are written at every pass of the choice loop, a pass for
// each picture: they are converted once.
void showRunningBar(int row) {
    static std::string bars[2];  // one for each language
    std::string& bar = bars[core::englishShown() ? 1 : 0];
    if (bar.empty())
        for (int i = 0; i < 31; ++i) bar += core::text(core::Text::TitleBarDot);
    const std::string& circles = core::text(core::Text::TitleCircles);
    platform::textWrite(row, 1, bar);
    platform::textWrite(row, animationColumn, circles);
}

void showHomeHarbourRow(int row, int degrees, int minutes, int hundredths, const std::string& closing) {
    platform::textWrite(row, 36, core::text(core::Text::TitleOpening));
    platform::textWrite(row, 38, platform::formatUsing("###", degrees));
    platform::textWrite(row, 41, core::text(core::Text::DegreeSign));
    platform::textWrite(row, 42, core::twoDigitField(minutes));
    platform::textWrite(row, 44, ".");
    platform::textWrite(row, 45, core::twoDigitField(hundredths));
    platform::textWrite(row, 47, closing);
}

void moveAnimation() {
    animationColumn += animationRightwards ? 1 : -1;
    if (animationColumn >= 56) {
        animationColumn = 56;
        animationRightwards = false;
    }
    if (animationColumn <= 0) {
        animationColumn = 1;
        animationRightwards = true;
    }
}

// One pass per keyboard poll; the poll waits a frame when no key is there, which paces the
// running circles.
void runChoiceLoop() {
    const settings::Settings& s = settings::current();
    while (titleKey != "\r") {
        core::showClock();
        showRunningBar(2);
        showRunningBar(4);
        platform::enableEvent(platform::EventKey::F8, platform::Switch::On);
        moveAnimation();
        drawChoiceBox(platform::colourWhite);
        titleKey = platform::inkey();
        const std::string& north = core::text(core::Text::TitleNorth);
        const std::string& east = core::text(core::Text::TitleEast);
        showHomeHarbourRow(13, s.homeLatDegrees, s.homeLatMinutes, s.homeLatHundredths, north);
        showHomeHarbourRow(14, s.homeLonDegrees, s.homeLonMinutes, s.homeLonHundredths, east);
        if (titleKey.empty() || titleKey == "\r") continue;
        // The title screen reads the last byte of a key's code, whatever its length.
        const platform::Arrow arrow = platform::arrowOfLastByte(titleKey);
        if (arrow == platform::Arrow::Up) {
            drawChoiceBox(platform::colourBlack);
            state.startChoice = state.startChoice - 32 < 0 ? 0 : state.startChoice - 32;
        } else if (arrow == platform::Arrow::Down) {
            drawChoiceBox(platform::colourBlack);
            state.startChoice = state.startChoice + 32 > 32 ? 32 : state.startChoice + 32;
        }
    }
}

[[noreturn]] void drawFirstChart(core::Position start) {
    chart::setCentre(start);
    chart::drawGrid(chart::chartView());
    refreshPanelNow();
    runResumePoint();
}

// From the restart point to the start from the chosen point: the settings, the title screen and
// its choice, and the first fix when the voyage starts from the receiver's position.
[[noreturn]] void fromRestartPoint() {
    // The settings file has no handling of its own: a missing or short file ends the program with
    // the platform's report, also when it goes missing before a restart (the general restart would
    // otherwise read it again and again without end).
    core::setHandling(core::Handling::None);
    settings::loadSettings();
    core::setHandling(core::Handling::GeneralRestart);
    platform::clearView();
    const settings::Settings& s = settings::current();
    core::drawPanelFrame(state.startFromHome, s.distanceUnit, s.speedUnit);
    showTitleTexts();
    additionsOnTitle();
    animationColumn = 1;
    animationRightwards = true;
    // f8 is bound on the title screen and while the first fix is awaited. A restart after the
    // choice was made (f8 while the fix was awaited) runs no pass of the choice loop, which would
    // enable it, so it is enabled here.
    platform::enableEvent(platform::EventKey::F8, platform::Switch::On);
    runChoiceLoop();

    if (state.startChoice == 32) {
        state.startFromHome = true;
        parts = startPointPartsOfHome(s);
        const core::Position home = settings::homeHarbour(s);
        chart::placeOwnShip(home);
        drawFirstChart(home);
    }
    core::setReaderCaller(core::ReaderCaller::StartSequence);
    gps::readFix();
    runStartAfterFirstFix();
}

}  // namespace

void resetStartState() {
    parts = StartPointParts{};
    titleKey.clear();
    animationColumn = 1;
    animationRightwards = true;
}

const StartPointParts& startPointParts() { return parts; }
void setStartPointParts(const StartPointParts& newParts) { parts = newParts; }

StartPointParts startPointPartsOfHome(const settings::Settings& s) {
    return {static_cast<float>(s.homeLatDegrees), static_cast<float>(s.homeLatMinutes),
            static_cast<float>(s.homeLatHundredths) * 60.0f / 100.0f,
            static_cast<float>(s.homeLonDegrees), static_cast<float>(s.homeLonMinutes),
            static_cast<float>(s.homeLonHundredths) * 60.0f / 100.0f};
}

void runStartSequence() {
    core::setHandling(core::Handling::None);
    core::setBindings(core::Bindings::StartUp);
    platform::disableAllEvents();
    platform::enableEvent(platform::EventKey::Stop, platform::Switch::On);
    platform::enableEvent(platform::EventKey::F10, platform::Switch::On);
    platform::graphicsReset();
    platform::setView(0, 0, 500, 399, platform::colourBlue);
    platform::showKeyRow(platform::KeyRow::Hidden);
    chart::setSpanKm(50);
    chart::resetOwnShip();
    platform::box(0, 0, 639, 399, platform::colourWhite);
    core::setKeyCaptions();
    track::buildTrackCatalogue();
    fromRestartPoint();
}

void runRestartPoint() { fromRestartPoint(); }

platform::SimulatorStart simulatorStart() {
    core::Position start{135 * 3600 + 15 * 60, 34 * 3600 + 35 * 60};
    const settings::Settings inUse = settings::current();
    try {
        settings::loadSettings();
        start = settings::homeHarbour(settings::current());
    } catch (const platform::Failure&) {
        // A missing or short settings file: the simulator still sails, from the bay.
    }
    settings::edit() = inUse;
    return {start.longitude, start.latitude};
}

void runStartAfterFirstFix() {
    const gps::Fix& fix = gps::currentFix();
    parts = {static_cast<float>(fix.latDegrees), static_cast<float>(fix.latMinutes),
             static_cast<float>(fix.latSeconds), static_cast<float>(fix.lonDegrees),
             static_cast<float>(fix.lonMinutes), static_cast<float>(fix.lonSeconds)};
    // The own ship is at the start-up fix from now on, before its first update in the main loop:
    // a mark made while this fix was awaited is taken at the loop's first pass and marks it.
    chart::setFixPosition(gps::positionOfFix(fix));
    drawFirstChart(gps::positionOfFix(fix));
}

}  // namespace top
