// The status panel's frame (text columns 64-80, dots from x = 500), its clock line and the menu bar
// on row 25.
#include "panel.h"

#include <cstdio>
#include <optional>

#include "../platform/clock.h"
#include "../platform/graphics.h"
#include "../platform/text.h"
#include "texts.h"

namespace core {

namespace {

constexpr int panelWidth = 17;
constexpr int separatorRows[] = {4, 8, 13};
// Whether the rules of the last frame drawing are still on the screen.
bool separatorRulesShown = false;

void write(int row, Text text) { platform::textWrite(row, panelColumn, core::text(text)); }

bool beginsWithKm(const std::string& unit) { return unit.rfind("Km", 0) == 0; }

// The separators are two PC-98 graphic characters that our fonts have no glyph for; a rule across
// the panel through the middle of the row stands for them. Text is never clipped, so neither is
// the rule: it is drawn with the whole screen as the view, and the view is put back after.
void drawSeparatorRule(int row, int x0, int x1, int colour) {
    const platform::ViewRect saved = platform::view();
    platform::setViewWholeScreen();
    const int y = (row - 1) * 16 + 8;
    platform::line(x0, y, x1, y, colour);
    platform::setView(saved.x0, saved.y0, saved.x1, saved.y1, platform::noBorder);
}

void drawSeparator(int row) {
    platform::textWrite(row, panelColumn, std::string(16, ' '));
    drawSeparatorRule(row, 500, 639, platform::colourWhite);
}

std::string clockText(const platform::ClockReading& clock) {
    char made[16];
    std::snprintf(made, sizeof made, "%02d:%02d:%02d", clock.hour % 100, clock.minute % 100, clock.second % 100);
    return made;
}

}  // namespace

std::string timeOfDayText() { return clockText(platform::clockNow()); }

void showClock() {
    const std::string& label = text(Text::PanelClock);
    // The readers show the clock at every byte they wait for, many times a second: the line is
    // made anew only when the second has changed (a fifth of a replay's time went into making it).
    static int shownHour = -1, shownMinute = -1, shownSecond = -1;
    static const std::string* shownLabel = nullptr;
    static std::string line;
    const platform::ClockReading clock = platform::clockNow();
    if (clock.hour != shownHour || clock.minute != shownMinute || clock.second != shownSecond || shownLabel != &label) {
        line = label + clockText(clock);
        shownHour = clock.hour, shownMinute = clock.minute, shownSecond = clock.second;
        shownLabel = &label;
    }
    platform::textWrite(23, panelColumn, line);
}

void setKeyCaptions() {
    // f5 and f7 have no caption of the seed's.
    static const std::optional<Text> captions[10] = {Text::KeyScale, Text::KeyCentre,   Text::KeyDestination,
                                                     Text::KeyCursor, std::nullopt,      Text::KeyTrack,
                                                     std::nullopt,    Text::KeySettings, Text::KeyCoastline,
                                                     Text::KeyEnd};
    for (int key = 1; key <= 10; ++key) {
        const std::optional<Text>& caption = captions[key - 1];
        platform::setKeyCaption(key, caption ? text(*caption) : std::string());
    }
}

void clearPanel() {
    const std::string blanks(panelWidth, ' ');
    for (int row = 1; row <= 24; ++row) platform::textWrite(row, panelColumn, blanks);
    // The rules stand for characters of the text screen and go with the panel's text; the frame
    // at both ends stays. Once gone they are not erased again, so that what a command has drawn in
    // the panel since stays whole.
    if (separatorRulesShown) {
        for (int row : separatorRows) drawSeparatorRule(row, 501, 638, platform::colourBlack);
        separatorRulesShown = false;
    }
    platform::textWrite(1, 1, std::string(50, ' '));
}

void drawPanelFrame(bool startFromHome, const std::string& distanceUnit, const std::string& speedUnit) {
    platform::fillBox(500, 0, 639, 399, platform::colourBlack);
    platform::box(500, 0, 639, 399, platform::colourWhite);
    platform::box(0, 384, 639, 399, platform::colourBlue);

    const Text latitudeRow = Text::PanelLatitude;
    const Text longitudeRow = Text::PanelLongitude;
    write(1, startFromHome ? Text::PanelStartHome : Text::PanelStart);
    write(2, latitudeRow);
    write(3, longitudeRow);
    drawSeparator(separatorRows[0]);
    write(5, Text::PanelOwnShip);
    write(6, latitudeRow);
    write(7, longitudeRow);
    drawSeparator(separatorRows[1]);
    write(9, Text::PanelFinal);
    write(11, latitudeRow);
    write(12, longitudeRow);
    drawSeparator(separatorRows[2]);
    separatorRulesShown = true;
    write(14, Text::PanelNext);
    write(15, latitudeRow);
    write(16, longitudeRow);
    write(17, Text::PanelFromShip);
    write(18, beginsWithKm(distanceUnit) ? Text::PanelDistanceKm : Text::PanelDistanceNm);
    write(19, Text::PanelBearing);
    write(20, Text::PanelMinutes);
    write(21, Text::PanelArrival);
    write(22, beginsWithKm(speedUnit) ? Text::PanelSpeedKm : Text::PanelSpeedKt);
    showClock();
    write(24, Text::PanelScale);
}

void resetPanel() { separatorRulesShown = false; }

}  // namespace core
