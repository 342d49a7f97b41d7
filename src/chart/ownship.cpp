// The own-ship symbol and the track plot.
//
// The symbol is never erased by drawing over it: page 1 holds the chart without it, and every
// update first restores page 0 from page 1, draws the symbol on page 0, adds the track disc to
// page 1 and restores page 0 once more. The commands behind f3, f4, f6, f8 and f9 end by copying
// page 0 to page 1, so they stay switched off until that last restore: started while the symbol
// showed, they would take it into the background for good.
#include "ownship.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "../core/position.h"
#include "../core/texts.h"
#include "../gps/reader.h"
#include "../platform/graphics.h"
#include "../platform/keyboard.h"
#include "../platform/text.h"
#include "chartview.h"
#include "overlay.h"

namespace chart {
namespace {

OwnShip theShip;

constexpr int ringRadius = 4;
constexpr int discRadius = 2;

constexpr platform::EventKey quietCommands[] = {
    platform::EventKey::F3, platform::EventKey::F4, platform::EventKey::F6,
    platform::EventKey::F8, platform::EventKey::F9,
};

// With the reader of receivers of today the symbol shows for most of every pass, so a press of
// these keys meanwhile is kept and taken once the symbol is gone; the old receivers' reader loses
// it, as it always has.
void setQuietCommands(platform::Switch state) {
    const bool keepPresses = gps::readingRule() == gps::ReadingRule::AnyRmc;
    for (auto key : quietCommands) {
        if (state == platform::Switch::Off && keepPresses) platform::holdEvent(key);
        else platform::enableEvent(key, state);
    }
}

void showPositionRow(int row, const core::ShownAxis& shown) {
    platform::textWrite(row, 70, platform::formatUsing("###", shown.degrees));
    platform::textWrite(row, 74, core::twoDigitField(shown.minutes));
    platform::textWrite(row, 77, core::twoDigitField(shown.hundredths));
    platform::textWrite(row, 79, core::hemisphereField(shown.letter));
}

// The symbol shows for a second. With the reader of receivers of today it shows until a little
// less than a second after the fix was taken instead: the rest of the pass (the route step, the
// track record, the main loop's look at the keyboard) then still ends before a receiver that
// reports once a second sends its next report, so every pass takes that report as it comes, and
// the passes keep step with the receiver instead of falling behind it by their own work.
constexpr double anyReceiverSymbolSeconds = 0.9;

double symbolPauseSeconds() {
    if (gps::readingRule() != gps::ReadingRule::AnyRmc) return 1;
    return std::max(0.0, anyReceiverSymbolSeconds - gps::secondsSinceFix());
}

void takeSymbolSizeFromKey(const std::string& key) {
    if (key == "S" || key == "s") theShip.symbolScale = 4;
    else if (key == "M" || key == "m") theShip.symbolScale = 25;
    else if (key == "L" || key == "l") theShip.symbolScale = 50;
}

// Both the dot column and the dot row must change before the course origin moves on, so that a
// slow vessel keeps a course taken over more than one dot.
bool movedToAnotherDot(const ChartView& view, core::Position from, std::int32_t x, std::int32_t y) {
    return chartX32(view, from.longitude) != x && chartY32(view, from.latitude) != y;
}

}  // namespace

std::string symbolTurtle(int symbolScale, float courseDegrees, int x, int y) {
    const long turn = -std::lround(courseDegrees);
    return "S" + std::to_string(symbolScale) + "TA" + std::to_string(turn) + "BM " + std::to_string(x) +
           "," + std::to_string(y) + " U15 G5 D15 R10 U15 H5 D5 G5 E5  F5  ";
}

const OwnShip& ownShip() { return theShip; }

void resetOwnShip() { theShip = OwnShip{}; }

void placeOwnShip(core::Position position) {
    theShip.fixPosition = position;
    theShip.ownShipPosition = position;
}

void setFixPosition(core::Position position) { theShip.fixPosition = position; }

void showOwnShipAtFix(const gps::Fix& fix, const std::string& lastKey) {
    showPositionRow(6, core::shownAxis(core::Axis::Latitude, fix.latDegrees, fix.latMinutes, fix.latHundredths));
    showPositionRow(7, core::shownAxis(core::Axis::Longitude, fix.lonDegrees, fix.lonMinutes, fix.lonHundredths));

    theShip.fixPosition = gps::positionOfFix(fix);
    if (theShip.firstFixPending) {
        theShip.ownShipPosition = theShip.fixPosition;
        theShip.firstFixPending = false;
    }

    const ChartView& view = chartView();
    const std::int32_t x = chartX32(view, theShip.fixPosition.longitude);
    const std::int32_t y = chartY32(view, theShip.fixPosition.latitude);
    // A fix this far off the chart has no dot to draw at; the panel, the course origin, the route
    // and the track still follow it.
    const bool drawable = fitsInt16(x) && fitsInt16(y);

    if (drawable) {
        platform::copyPage(backgroundPage, visiblePage);
        drawOverlay(OverlayFigures::Afresh);
        setQuietCommands(platform::Switch::Off);
        // The ring belongs on the page on view, even after an update abandoned while it drew on
        // the background page.
        platform::setDrawPage(visiblePage);
        platform::circle(x, y, ringRadius, platform::colourWhite);
    }
    const float course = core::bearingDegrees(theShip.ownShipPosition, theShip.fixPosition);
    takeSymbolSizeFromKey(lastKey);
    if (drawable) {
        platform::setDrawPage(visiblePage);
        platform::setShowPage(visiblePage);
        platform::turtle(symbolTurtle(theShip.symbolScale, course, x, y), platform::colourWhite);
        platform::pauseSeconds(symbolPauseSeconds());
    }
    if (movedToAnotherDot(view, theShip.ownShipPosition, x, y)) theShip.ownShipPosition = theShip.fixPosition;
    if (drawable) {
        platform::setDrawPage(backgroundPage);
        platform::circle(x, y, discRadius, platform::colourWhite);
        platform::paint(x, y, platform::colourWhite, platform::colourWhite);
        platform::setDrawPage(visiblePage);
        platform::copyPage(backgroundPage, visiblePage);
        drawOverlay(OverlayFigures::AsBefore);
        setQuietCommands(platform::Switch::On);
    }
}

}  // namespace chart
