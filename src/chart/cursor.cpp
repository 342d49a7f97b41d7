// The cursor measurement mode.
//
// The cross-hair blinks by being drawn on the background page while that page is shown, then
// erased there while the visible page is shown again. The blink is paced by the clock, a quarter
// second each way, so that it is seen at the same pace on every machine and in every window. Keys
// are polled every frame and each arrow key moves the cursor at once: a key held down moves it as
// fast as the keyboard repeats and stops when it is released, since no presses pile up.
#include "cursor.h"

#include <optional>

#include <cmath>
#include <cstdlib>
#include <string>

#include "../core/control.h"
#include "../core/texts.h"
#include "../gps/reader.h"
#include "../platform/clock.h"
#include "../platform/graphics.h"
#include "../platform/keyboard.h"
#include "../platform/text.h"
#include "../settings/settings.h"
#include "chartview.h"
#include "coastline.h"
#include "commands.h"
#include "overlay.h"
#include "ownship.h"

namespace chart {
namespace {

CursorState theCursor;

constexpr int referenceX = 250;
constexpr int referenceY = 200;
constexpr int stepDots = 5;
constexpr double blinkHalfSeconds = 0.25;
constexpr double secondsPerDay = 86400;
constexpr int textWidth = 27;

void write(int row, int column, const char* utf8) { platform::textWrite(row, column, platform::sjis(utf8)); }
void write(int row, int column, core::Text text) { platform::textWrite(row, column, core::text(text)); }

struct Figure {
    core::Position reference;
    CursorOffset offset;
};

void drawFigure(const Figure& figure, int colour) {
    const int x = referenceX + figure.offset.dx;
    const int y = referenceY + figure.offset.dy;
    platform::line(x - 5, y, x + 5, y, colour);
    platform::line(x, y - 5, x, y + 5, colour);
    platform::pset(x, y, colour);
    platform::line(chartX(figure.reference.longitude), chartY(figure.reference.latitude), x, y, colour);
}

// The blink: shown on the background page, then erased there and the visible page shown.
class Blink {
public:
    explicit Blink(const core::Position& reference) : reference_(reference) {}

    void show(CursorOffset offset) {
        drawn_ = {reference_, offset};
        platform::setDrawPage(backgroundPage);
        platform::setShowPage(backgroundPage);
        drawFigure(drawn_, platform::colourWhite);
        shown_ = true;
        since_ = platform::secondsSinceMidnight();
    }

    void hide() {
        if (shown_) drawFigure(drawn_, platform::colourBlack);
        platform::setDrawPage(visiblePage);
        platform::setShowPage(visiblePage);
        shown_ = false;
        since_ = platform::secondsSinceMidnight();
    }

    // Turns the blink over when its half has passed.
    void pace(CursorOffset offset) {
        double elapsed = platform::secondsSinceMidnight() - since_;
        if (elapsed < 0) elapsed += secondsPerDay;
        if (elapsed < blinkHalfSeconds) return;
        if (shown_) hide();
        else show(offset);
    }

    // A moved cursor is drawn at its new place at once when it is on show.
    void moveTo(CursorOffset offset) {
        if (!shown_) return;
        drawFigure(drawn_, platform::colourBlack);
        drawn_.offset = offset;
        drawFigure(drawn_, platform::colourWhite);
    }

private:
    core::Position reference_;
    Figure drawn_;
    bool shown_ = false;
    double since_ = 0;
};

void writeFixedTexts() {
    write(2, 1, core::Text::CursorPosition);
    write(5, 1, core::Text::CursorFrom);
    write(6, 1, core::Text::CursorDistance);
    platform::textWrite(6, 12, settings::distanceUnitIsKm() ? core::text(core::Text::UnitKm) : core::text(core::Text::UnitNm));
    write(7, 1, core::Text::CursorBearing);
    write(7, 10, core::Text::DegreeSign);
    write(8, 1, core::Text::CursorMinutes);
    write(8, 10, core::Text::CursorMinuteUnit);
    write(9, 1, core::Text::CursorArrival);
}

void showAxis(int row, std::int32_t seconds, const char* positive, const char* negative) {
    const std::int32_t magnitude = std::abs(seconds);
    platform::textWrite(row, 1, platform::formatUsing("###", core::degreesPart(magnitude)));
    write(row, 4, core::Text::DegreeSign);
    platform::textWrite(row, 5, core::twoDigitField(core::minutesPart(magnitude)));
    write(row, 7, ".");
    platform::textWrite(row, 8, core::twoDigitField(core::hundredthsFromSeconds(core::secondsPart(magnitude))));
    platform::textWrite(row, 10, core::hemisphereField(seconds >= 0 ? positive : negative));
}

void showMeasurement(core::Position reference, core::Position position, MeasurementShown measured) {
    showAxis(4, position.longitude, "E", "W");
    showAxis(3, position.latitude, "N", "S");
    const float distance = core::distanceKm(reference, position);
    const float bearing = core::bearingDegrees(reference, position);
    measured(distance, bearing);
    const float speed = gps::currentFix().speedKnots;
    const float minutes = speed == 0 ? 0.0f : std::floor(core::minutesToGo(distance, speed));
    platform::textWrite(6, 5, platform::formatUsing("#,###.#", settings::distanceForDisplay(distance)));
    platform::textWrite(7, 5, platform::formatUsing("#,###", bearing));
    platform::textWrite(8, 5, platform::formatUsing("#,###", minutes));
    platform::textWrite(9, 7, std::string(17, ' '));
    platform::textWrite(9, 7, core::arrivalTimeText(minutes));
}

bool isReturn(const std::string& key) { return key.size() == 1 && key[0] == platform::keyReturn; }
bool isEscape(const std::string& key) { return key.size() == 1 && key[0] == platform::keyEscape; }

CursorOffset movedBy(const std::string& key, CursorOffset offset) {
    switch (platform::arrowOf(key)) {
    case platform::Arrow::Up: offset.dy -= stepDots; break;
    case platform::Arrow::Down: offset.dy += stepDots; break;
    case platform::Arrow::Left: offset.dx -= stepDots; break;
    case platform::Arrow::Right: offset.dx += stepDots; break;
    case platform::Arrow::None: break;
    }
    return offset;
}

// Rounds a single-precision coordinate to the nearest whole second, halves to the even one.
std::int32_t wholeSeconds(float seconds) { return static_cast<std::int32_t>(std::nearbyint(seconds)); }

}  // namespace

const CursorState& cursorState() { return theCursor; }

void resetCursor() { theCursor = CursorState{}; }

// Here rather than beside the view, so that the tools that use the projection alone do not take
// in the own ship and the cursor with it.
void resetState() {
    setCentre(core::Position{});
    setSpanKm(ChartView{}.spanKm);
    resetOwnShip();
    resetCursor();
    setOverlay({});
    forgetCoastlineShown();
}

void setCursorOffset(CursorOffset offset) { theCursor.cursorOffset = offset; }

CursorOffset offsetOfPosition(core::Position position) {
    const ChartView& view = chartView();
    return {chartX32(view, position.longitude) - referenceX, chartY32(view, position.latitude) - referenceY};
}

core::Position positionAtOffset(CursorOffset offset) {
    const ChartView& view = chartView();
    const float perDot = secondsPerDot(view);
    return {wholeSeconds(static_cast<float>(view.centre.longitude) + perDot * static_cast<float>(offset.dx)),
            wholeSeconds(static_cast<float>(view.centre.latitude) - perDot * static_cast<float>(offset.dy))};
}

CursorOffset cursorMode(core::Position reference, MeasurementShown measured) {
    writeFixedTexts();
    setFixPosition(reference);
    Blink blink(reference);
    blink.show(theCursor.cursorOffset);
    for (;;) {
        const std::string key = platform::inkey();
        blink.pace(theCursor.cursorOffset);
        if (key.empty()) continue;
        if (!isReturn(key)) {
            theCursor.cursorOffset = movedBy(key, theCursor.cursorOffset);
            blink.moveTo(theCursor.cursorOffset);
        }
        theCursor.cursorPosition = positionAtOffset(theCursor.cursorOffset);
        showMeasurement(reference, theCursor.cursorPosition, measured);
        if (isReturn(key) || isEscape(key)) break;
    }
    blink.hide();
    for (int row = 2; row <= 9; ++row) platform::textWrite(row, 1, std::string(textWidth, ' '));
    return theCursor.cursorOffset;
}

namespace {
// Whether f4's cursor is open now (the centre command and the destination menu use the cursor
// mode too, to pick a point of their own).
bool measuring = false;
}  // namespace

std::optional<core::Position> measuringCursorPosition() {
    if (!measuring) return std::nullopt;
    return positionAtOffset(theCursor.cursorOffset);
}

void cursorCommand(MeasurementShown measured) {
    struct Measuring {
        Measuring() { measuring = true; }
        ~Measuring() { measuring = false; }
    } open;
    // The strip under the menu bar is cleared, and with it the bar's frame until the next panel
    // refresh.
    platform::fillBox(0, 384, 639, 399, platform::colourBlack);
    cursorMode(ownShip().ownShipPosition, measured);
    platform::textWrite(1, 1, std::string(12, ' '));
    platform::textWrite(2, 1, std::string(13, ' '));
    throw core::JumpToResume{};
}

}  // namespace chart
