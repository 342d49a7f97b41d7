// The man-overboard point on the screen. The chart keeps the seed's plane of seconds of arc: the
// cross is placed on it from the point's position.
#include "drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "../../chart/chartview.h"
#include "../../core/panel.h"
#include "../../core/texts.h"
#include "../../platform/graphics.h"
#include "../../platform/text.h"

namespace mob {

namespace {

// The cross's half width in dots: seen across a cockpit.
constexpr int crossHalf = 14;

// True from drawCross until the background is copied back, so that takeCrossOff copies a page only
// when a cross is there to remove.
bool onVisiblePage = false;

// The last character lands in lastColumn itself: 0.123 ending at column 77 starts at 77 - 5 + 1 =
// 73.
void writeRight(int row, int lastColumn, const std::string& text) {
    platform::textWrite(row, lastColumn - static_cast<int>(text.size()) + 1, text);
}

// Minutes with three decimals: a thousandth of a minute is under 2 m.
std::string angleText(double degrees, bool latitude) {
    const double magnitude = std::fabs(degrees);
    int whole = static_cast<int>(magnitude);
    double minutes = (magnitude - whole) * 60;
    // Without this carry, minutes that round up would print as 60.000. For 59.9996 the product
    // rounds to 60000, so 53 degrees becomes 54 00.000.
    if (std::lround(minutes * 1000) >= 60000) {
        ++whole;
        minutes = 0;
    }
    const char letter = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
    char text[32];
    // The sign is told by the letter alone. Latitude takes two places for the degrees and
    // longitude three, which is why the panel starts latitude one column further right.
    std::snprintf(text, sizeof text, latitude ? "%2d %06.3f%c" : "%3d %06.3f%c", whole, minutes, letter);
    return text;
}

// Hours appear only from 3600 seconds on: 75 gives 1:15 and 3725 gives 1:02:05. A negative time is
// held at 0:00.
std::string elapsedText(double seconds) {
    const long whole = std::max(0L, std::lround(seconds));
    char text[24];
    if (whole >= 3600) std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

void drawCross(chart::OverlayFigures) {
    const State& shown = state();
    if (!shown.standing) return;
    const chart::ChartView& view = chart::chartView();
    // The chart's functions take whole seconds of arc, so the degrees are multiplied by 3600 and
    // rounded.
    const std::int32_t x = chart::chartX32(view, static_cast<std::int32_t>(std::lround(shown.standing->position.longitudeDegrees * 3600)));
    const std::int32_t y = chart::chartY32(view, static_cast<std::int32_t>(std::lround(shown.standing->position.latitudeDegrees * 3600)));
    // The bounds are widened by the half width, so a cross centred just outside the window still
    // shows the arms that reach into it.
    if (x < -crossHalf || x > 499 + crossHalf || y < -crossHalf || y > 383 + crossHalf) return;
    platform::setDrawPage(chart::visiblePage);
    onVisiblePage = true;
    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    // Three dots thick, so that it reads as no other figure of the chart does.
    for (int offset = -1; offset <= 1; ++offset) {
        platform::line(cx - crossHalf + offset, cy - crossHalf, cx + crossHalf + offset, cy + crossHalf, platform::colourRed);
        platform::line(cx - crossHalf + offset, cy + crossHalf, cx + crossHalf + offset, cy - crossHalf, platform::colourRed);
    }
    platform::circle(cx, cy, crossHalf / 2, platform::colourRed);
}

void takeCrossOff() {
    if (!onVisiblePage) return;
    // The copy wipes whatever else was drawn over the background on this page, not the cross
    // alone.
    platform::copyPage(chart::backgroundPage, chart::visiblePage);
    onVisiblePage = false;
}

// Forgets the cross without touching the page, for the addition's reset.
void resetCrossDrawing() { onVisiblePage = false; }

void showPanelFigures(const State& shown, Asking asked, double nowSeconds) {
    const int column = core::panelColumn;
    const std::string blank(17, ' ');
    // Shorter text would otherwise leave the ends of the old behind.
    for (int row = 9; row <= 21; ++row) platform::textWrite(row, column, blank);
    core::Text title = shown.steering ? core::Text::MobSteeringTitle : core::Text::MobTitle;
    // A question waiting for its second press takes the place of the point's own title.
    if (asked == Asking::Mark) title = core::Text::MobConfirmAsk;
    else if (asked == Asking::End) title = core::Text::MobEndAsked;
    else if (asked == Asking::Steer) title = core::Text::MobSteerAsked;
    platform::textWrite(9, column, core::text(title));
    // At a first press with no point standing, the question is all there is to show.
    if (!shown.standing) return;
    platform::textWrite(10, column + 1, angleText(shown.standing->position.latitudeDegrees, true));
    platform::textWrite(11, column, angleText(shown.standing->position.longitudeDegrees, false));
    char range[16];
    platform::textWrite(12, column, core::text(core::Text::MobRange));
    // Empty for a point taken up from its file until a fix has come.
    if (shown.rangeNm) {
        std::snprintf(range, sizeof range, "%.3f", *shown.rangeNm);
        writeRight(12, 77, range);
    }
    // Row 13 is the frame's rule.
    platform::textWrite(14, column, core::text(core::Text::MobBearing));
    // The remainder is taken after rounding, so 359.7 shows as 0 and not 360.
    if (shown.bearingDegrees) writeRight(14, 78, std::to_string(std::lround(*shown.bearingDegrees) % 360));
    platform::textWrite(15, column, core::text(core::Text::MobSince));
    // Counted from the fix that gave the position, not from the press.
    writeRight(15, 80, elapsedText(nowSeconds - shown.standing->fixSteadySeconds));
}

void showResumedOnTitle(const Point& point) {
    platform::textWrite(20, 5, core::text(core::Text::MobResumed) + angleText(point.position.latitudeDegrees, true) +
                                   " " + angleText(point.position.longitudeDegrees, false));
}

}  // namespace mob
