// The anchor watch on the screen. The chart keeps the seed's plane of seconds of arc: the figures
// are placed on it from the watch's positions, and the circle's radius is its metres in dots.
#include "drawing.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "../../chart/chartview.h"
#include "../../core/panel.h"
#include "../../core/texts.h"
#include "../../platform/graphics.h"
#include "../../platform/text.h"

namespace anchor {

namespace {

// The chart window's dots, left of the panel and above the key row.
constexpr int chartRight = 499;
constexpr int chartBottom = 383;
// A second of latitude on the earth's surface, for the circle's size on the plane of seconds.
constexpr double metresPerSecondOfLatitude = 1852.0 / 60;

struct Dot {
    int x = 0, y = 0;
};

// The fixes' dots under the view they were placed in: a night at anchor falls on a few dozen
// dots, so each dot is drawn once however many fixes fell on it.
struct Figures {
    chart::ChartView view;
    bool made = false;
    std::size_t fixesPlaced = 0;
    std::unordered_set<std::uint32_t> taken;
    std::vector<Dot> dots;
    std::size_t placedOfSize = 0;
};

Figures figures;
bool onVisiblePage = false;

std::optional<Dot> dotOf(const chart::ChartView& view, platform::EarthPoint point) {
    const std::int32_t x = chart::chartX32(view, static_cast<std::int32_t>(std::lround(point.longitudeDegrees * 3600)));
    const std::int32_t y = chart::chartY32(view, static_cast<std::int32_t>(std::lround(point.latitudeDegrees * 3600)));
    if (x < -2000 || x > 2500 || y < -2000 || y > 2400) return std::nullopt;
    return Dot{static_cast<int>(x), static_cast<int>(y)};
}

bool onChart(Dot dot) { return dot.x >= 0 && dot.x <= chartRight && dot.y >= 0 && dot.y <= chartBottom; }

void placeFixes(const Watch& watch) {
    const chart::ChartView& view = chart::chartView();
    // The kept fixes lose their oldest at times: then, as for another view, they are placed afresh.
    if (!figures.made || figures.view.centre != view.centre || figures.view.spanKm != view.spanKm ||
        figures.fixesPlaced > watch.fixes.size()) {
        figures = Figures{};
        figures.view = view;
        figures.made = true;
    }
    for (; figures.fixesPlaced < watch.fixes.size(); ++figures.fixesPlaced) {
        const std::optional<Dot> dot = dotOf(view, watch.fixes[figures.fixesPlaced]);
        if (!dot || !onChart(*dot)) continue;
        const std::uint32_t key = static_cast<std::uint32_t>(dot->y) * 1024 + static_cast<std::uint32_t>(dot->x);
        if (figures.taken.insert(key).second) figures.dots.push_back(*dot);
    }
}

// The anchor's sign: a small anchor of lines, its ring on top.
void drawAnchorSign(Dot at, int colour) {
    platform::line(at.x, at.y - 5, at.x, at.y + 5, colour);
    platform::line(at.x - 3, at.y - 3, at.x + 3, at.y - 3, colour);
    platform::line(at.x - 5, at.y + 2, at.x, at.y + 5, colour);
    platform::line(at.x + 5, at.y + 2, at.x, at.y + 5, colour);
    platform::circle(at.x, at.y - 7, 2, colour);
}

// A panel row of 17 cells: a text, with a figure's digits standing to its column 78 (the 15th
// cell) when there is one.
std::string panelRow(const std::string& text, const std::string& figure = {}) {
    std::string row = text;
    if (!figure.empty() && row.size() >= 15 && figure.size() <= 15) row.replace(15 - figure.size(), figure.size(), figure);
    row.resize(17, ' ');
    return row;
}

// Minutes with three decimals: a thousandth of a minute is under 2 m.
std::string angleText(double degrees, bool latitude) {
    const double magnitude = std::fabs(degrees);
    int whole = static_cast<int>(magnitude);
    double minutes = (magnitude - whole) * 60;
    if (std::lround(minutes * 1000) >= 60000) {
        ++whole;
        minutes = 0;
    }
    const char letter = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
    char degreesText[8], minutesText[16];
    std::snprintf(degreesText, sizeof degreesText, latitude ? "%2d" : "%3d", whole);
    std::snprintf(minutesText, sizeof minutesText, "%06.3f%c", minutes, letter);
    return degreesText + core::text(core::Text::DegreeSign) + minutesText;
}

}  // namespace

void drawWatch(chart::OverlayFigures) {
    const Watch& shown = watch();
    if (!shown.watching) return;
    platform::setDrawPage(chart::visiblePage);
    onVisiblePage = true;
    placeFixes(shown);
    for (const Dot& dot : figures.dots) platform::pset(dot.x, dot.y, platform::colourYellow);
    const std::optional<Dot> anchorDot = dotOf(figures.view, shown.position);
    if (!anchorDot) return;
    const double metresPerDot = chart::secondsPerDot(figures.view) * metresPerSecondOfLatitude;
    const int radiusDots = std::max(1, static_cast<int>(std::lround(shown.radiusM / metresPerDot)));
    const bool outside = shown.outsideFixes > 0;
    if (radiusDots < 4000) platform::circle(anchorDot->x, anchorDot->y, radiusDots, outside ? platform::colourRed : platform::colourCyan);
    drawAnchorSign(*anchorDot, platform::colourCyan);
}

void takeWatchOff() {
    if (!onVisiblePage) return;
    platform::copyPage(chart::backgroundPage, chart::visiblePage);
    onVisiblePage = false;
}

void resetWatchDrawing() {
    figures = Figures{};
    onVisiblePage = false;
}

void showPanelFigures(const Watch& shown, bool endAsked) {
    auto rounded = [](const std::optional<double>& value) {
        return value ? std::to_string(std::lround(*value)) : std::string();
    };
    std::optional<double> bearing;
    if (shown.bearingDegrees) bearing = static_cast<double>(std::lround(*shown.bearingDegrees) % 360);
    // Rows 9 to 21, each written once and whole: a row that shows what it showed changes nothing
    // on the screen. Row 13 keeps the panel frame's rule.
    const std::string rows[] = {
        panelRow(core::text(endAsked ? core::Text::AnchorEndAsked : core::Text::AnchorTitle)),
        panelRow(" " + angleText(shown.position.latitudeDegrees, true)),
        panelRow(angleText(shown.position.longitudeDegrees, false)),
        panelRow(core::text(core::Text::AnchorRadius), std::to_string(std::lround(shown.radiusM))),
        panelRow(""),
        panelRow(core::text(core::Text::AnchorRange), rounded(shown.rangeM)),
        panelRow(core::text(core::Text::AnchorBearing), rounded(bearing)),
        panelRow(core::text(core::Text::AnchorSwing), std::to_string(std::lround(shown.maxSwingM))),
    };
    int row = 9;
    for (const std::string& text : rows) platform::textWrite(row++, core::panelColumn, text);
    for (; row <= 21; ++row) platform::textWrite(row, core::panelColumn, std::string(17, ' '));
}

void showResumedOnTitle(const Watch& shown) {
    char radius[16];
    std::snprintf(radius, sizeof radius, " %ldm", std::lround(shown.radiusM));
    platform::textWrite(19, 5,
                        core::text(core::Text::AnchorResumed) + angleText(shown.position.latitudeDegrees, true) + " " +
                            angleText(shown.position.longitudeDegrees, false) + radius);
}

}  // namespace anchor
