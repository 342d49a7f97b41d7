// The AIS targets on the chart.
//
// Every figure is made of lines that are clipped here to the chart window, whatever view the last
// command left: the targets never reach into the panel, and drawing them changes nothing of the
// graphics state but the dots of the page on view.
#include "drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "../../chart/chartview.h"
#include "../../platform/clock.h"
#include "../../platform/graphics.h"
#include "../alarms/alarms.h"
#include "targets.h"

namespace chart {

namespace {

// The brightest colour of every palette (the night's 208 of red against the targets' 187): a
// dangerous target and a distress device are ringed in it, so that they stand out most by night
// as by day.
constexpr int ringColour = platform::colourWhite;
enum class Stroke { Solid, Dashed };
constexpr std::uint16_t dashPattern = 0xCCCC;
// The chart's dots left of the panel's frame.
constexpr double windowLeft = 0, windowTop = 0, windowRight = 499, windowBottom = 399;
// How far a figure reaches from its target's dot: a target farther off the window draws nothing of
// its figure (its course line may still cross the window).
constexpr double figureReach = 8;
constexpr double courseLineSeconds = 6 * 60;
// Below this speed a vessel's course over ground says little about where it points.
constexpr double steeringKnots = 0.5;

bool onVisiblePage = false;

// A line of a figure, clipped to the window. The figures of one drawing are kept, so that the
// drawing after the second copy of a fix's update shows them again without working them out anew.
struct Segment {
    std::int16_t x0, y0, x1, y1;
    std::uint8_t colour;
    bool dashed;
};
struct Figures {
    std::vector<Segment> segments;
    ChartView view;
    bool made = false;
} figures;

struct Dot {
    double x = 0, y = 0;
};

Dot dotOf(const ChartView& view, ais::GeoPoint point) {
    const auto seconds = [](double degrees) { return static_cast<std::int32_t>(std::lround(degrees * 3600)); };
    return {static_cast<double>(chartX32(view, seconds(point.longitudeDegrees))),
            static_cast<double>(chartY32(view, seconds(point.latitudeDegrees)))};
}

bool nearWindow(Dot dot, double reach) {
    return dot.x >= windowLeft - reach && dot.x <= windowRight + reach && dot.y >= windowTop - reach &&
           dot.y <= windowBottom + reach;
}

// The part of a line inside the chart window (Liang and Barsky's clipping), to be drawn.
void clippedLine(Dot from, Dot to, int colour, Stroke stroke) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    double enter = 0, leave = 1;
    const double sides[4][2] = {{-dx, from.x - windowLeft},
                                {dx, windowRight - from.x},
                                {-dy, from.y - windowTop},
                                {dy, windowBottom - from.y}};
    for (const auto& [toward, room] : sides) {
        if (toward == 0) {
            if (room < 0) return;
            continue;
        }
        const double at = room / toward;
        if (toward < 0) enter = std::max(enter, at);
        else leave = std::min(leave, at);
        if (enter > leave) return;
    }
    const auto dot = [](double value) { return static_cast<std::int16_t>(std::lround(value)); };
    figures.segments.push_back({dot(from.x + enter * dx), dot(from.y + enter * dy), dot(from.x + leave * dx),
                                dot(from.y + leave * dy), static_cast<std::uint8_t>(colour), stroke == Stroke::Dashed});
}

// A closed figure of points around a dot, in dots right and down, turned clockwise by `turn`
// degrees.
template <std::size_t count>
void outline(Dot at, const Dot (&points)[count], double turnDegrees, int colour, Stroke stroke) {
    const double turn = turnDegrees * std::numbers::pi / 180, c = std::cos(turn), s = std::sin(turn);
    auto placed = [&](Dot p) { return Dot{at.x + p.x * c - p.y * s, at.y + p.x * s + p.y * c}; };
    for (std::size_t i = 0; i < count; ++i) clippedLine(placed(points[i]), placed(points[(i + 1) % count]), colour, stroke);
}

// A hull smaller than the own ship's, bow up before it is turned.
constexpr Dot hull[] = {{0, -7}, {3, -1}, {3, 5}, {-3, 5}, {-3, -1}};
constexpr Dot diamond[] = {{0, -4}, {4, 0}, {0, 4}, {-4, 0}};
// A vessel that tells neither course nor heading has no way to point.
constexpr Dot square[] = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}};
// An aircraft, nose up before it is turned.
constexpr Dot aircraft[] = {{0, -7}, {1, -2}, {6, 0}, {6, 2}, {1, 1}, {1, 4}, {3, 6}, {-3, 6},
                            {-1, 4}, {-1, 1}, {-6, 2}, {-6, 0}, {-1, -2}};
// A ring of twelve sides, `radius` dots round a dot.
struct Ring {
    Dot points[12];
};
constexpr Ring ringOf(double radius) {
    // The cosines and sines of 0, 30, ... 330 degrees.
    constexpr double c[12] = {1, 0.8660254, 0.5, 0, -0.5, -0.8660254, -1, -0.8660254, -0.5, 0, 0.5, 0.8660254};
    Ring ring{};
    for (int i = 0; i < 12; ++i) ring.points[i] = {radius * c[i], radius * c[(i + 9) % 12]};
    return ring;
}
constexpr Ring dangerRing = ringOf(11);
constexpr Ring distressCircle = ringOf(5);

// The chart is north up with as many seconds of arc to a dot across as up and down, so east-west
// distances show stretched by the secant of the latitude: a course shows turned towards east or
// west by as much.
double shownDirection(double courseDegrees, double latitudeDegrees) {
    const double course = courseDegrees * std::numbers::pi / 180;
    const double stretch = 1 / std::max(std::cos(latitudeDegrees * std::numbers::pi / 180), 0.01);
    return std::atan2(std::sin(course) * stretch, std::cos(course)) * 180 / std::numbers::pi;
}

// Where the hull points: along the course while the vessel makes way, else along its heading.
std::optional<double> pointing(const ais::Target& target) {
    const std::optional<double> speed = ais::targetSpeedKnots(target), course = ais::targetCourseDegrees(target);
    const std::optional<int> heading = ais::targetHeadingDegrees(target);
    if (course && speed && *speed >= steeringKnots) return course;
    if (heading) return *heading;
    return course;
}

enum class Layer { Quiet, Live, Dangerous };

Layer layerOf(const ais::Target& target) {
    if (target.dangerous || (ais::distressDeviceOf(target.mmsi) != ais::DistressDevice::None && !target.lost))
        return Layer::Dangerous;
    if (target.lost || target.stationClass == ais::StationClass::AidToNavigation) return Layer::Quiet;
    return Layer::Live;
}

// A distress device: the red circle with its cross, ringed while its alarm stands.
void drawDistressDevice(Dot at, const ais::Target& target) {
    if (!nearWindow(at, figureReach + 6)) return;
    const Stroke stroke = target.lost ? Stroke::Dashed : Stroke::Solid;
    outline(at, distressCircle.points, 0, platform::colourRed, stroke);
    clippedLine({at.x - 3.5, at.y - 3.5}, {at.x + 3.5, at.y + 3.5}, platform::colourRed, stroke);
    clippedLine({at.x - 3.5, at.y + 3.5}, {at.x + 3.5, at.y - 3.5}, platform::colourRed, stroke);
    if (alarms::find(alarms::Kind::Sart, target.mmsi)) outline(at, dangerRing.points, 0, ringColour, Stroke::Solid);
}

// A dangerous target that fell silent: a cross where it was last heard and a dashed line to where
// it is reckoned to be now.
void drawLostAlarm(const ChartView& view, const alarms::Alarm& alarm) {
    if (!alarm.place) return;
    const Dot last = dotOf(view, {alarm.place->latitudeDegrees, alarm.place->longitudeDegrees});
    clippedLine({last.x - 3, last.y - 3}, {last.x + 3, last.y + 3}, platform::colourRed, Stroke::Solid);
    clippedLine({last.x - 3, last.y + 3}, {last.x + 3, last.y - 3}, platform::colourRed, Stroke::Solid);
    if (!alarm.reckonedPlace) return;
    const Dot reckoned = dotOf(view, {alarm.reckonedPlace->latitudeDegrees, alarm.reckonedPlace->longitudeDegrees});
    clippedLine(last, reckoned, platform::colourRed, Stroke::Dashed);
    if (nearWindow(reckoned, figureReach + 6)) outline(reckoned, dangerRing.points, 0, ringColour, Stroke::Dashed);
}

void drawTarget(const ChartView& view, const ais::Target& target, double nowSeconds) {
    const std::optional<ais::GeoPoint> reported = ais::targetPoint(target);
    if (!reported) return;
    const int colour = target.dangerous ? platform::colourRed
                       : target.stationClass == ais::StationClass::AidToNavigation ? platform::colourMagenta
                       : target.stationClass == ais::StationClass::SearchAndRescueAircraft ? platform::colourYellow
                                                                                           : platform::colourCyan;
    if (target.stationClass == ais::StationClass::AidToNavigation) {
        const Dot at = dotOf(view, *reported);
        if (nearWindow(at, figureReach)) outline(at, diamond, 0, colour, target.lost ? Stroke::Dashed : Stroke::Solid);
        return;
    }
    // A vessel is shown where it is now, reckoned on from its last report, as its range and its
    // approach are worked out; one not heard for a while without the line ahead, which it may
    // no longer follow.
    const std::optional<double> speed = ais::targetSpeedKnots(target), course = ais::targetCourseDegrees(target);
    const bool moving = speed && course;
    const ais::Track track{*reported, speed, course, target.positionSeconds};
    const double sinceReport = std::max(0.0, nowSeconds - target.positionSeconds);
    const ais::GeoPoint now = moving ? ais::reckonedPoint(track, sinceReport) : *reported;
    const Dot at = dotOf(view, now);
    if (ais::distressDeviceOf(target.mmsi) != ais::DistressDevice::None) {
        drawDistressDevice(at, target);
        return;
    }
    if (moving && *speed > 0 && !target.lost) {
        const Dot ahead = dotOf(view, ais::reckonedPoint(track, sinceReport + courseLineSeconds));
        clippedLine(at, ahead, colour, Stroke::Solid);
    }
    if (target.dangerous && target.approach) {
        const Dot otherAtCpa = dotOf(view, target.approach->otherAtCpa);
        const Dot ownShipAtCpa = dotOf(view, target.approach->ownShipAtCpa);
        clippedLine(at, otherAtCpa, colour, Stroke::Dashed);
        clippedLine(ownShipAtCpa, otherAtCpa, colour, Stroke::Solid);
        clippedLine({otherAtCpa.x - 3, otherAtCpa.y - 3}, {otherAtCpa.x + 3, otherAtCpa.y + 3}, colour, Stroke::Solid);
        clippedLine({otherAtCpa.x - 3, otherAtCpa.y + 3}, {otherAtCpa.x + 3, otherAtCpa.y - 3}, colour, Stroke::Solid);
    }
    if (!nearWindow(at, figureReach)) return;
    const Stroke stroke = target.lost ? Stroke::Dashed : Stroke::Solid;
    const std::optional<double> direction = pointing(target);
    if (target.stationClass == ais::StationClass::SearchAndRescueAircraft)
        outline(at, aircraft, direction ? shownDirection(*direction, now.latitudeDegrees) : 0, colour, stroke);
    else if (direction)
        outline(at, hull, shownDirection(*direction, now.latitudeDegrees), colour, stroke);
    else
        outline(at, square, 0, colour, stroke);
    if (target.dangerous) outline(at, dangerRing.points, 0, ringColour, Stroke::Solid);
}

}  // namespace

void drawTargets(OverlayFigures wanted) {
    platform::setDrawPage(visiblePage);
    onVisiblePage = true;
    const ChartView& view = chartView();
    if (wanted == OverlayFigures::Afresh || !figures.made || figures.view.centre != view.centre ||
        figures.view.spanKm != view.spanKm) {
        figures.segments.clear();
        // Room for eight lines a target, more than most figures take, at once.
        figures.segments.reserve(ais::targetTable().size() * 8);
        figures.view = view;
        figures.made = false;
        const double nowSeconds = platform::steadySeconds();
        const std::vector<ais::Target>& table = ais::targetTable();
        // The dangerous ones last, over the others.
        for (Layer layer : {Layer::Quiet, Layer::Live, Layer::Dangerous})
            for (const ais::Target& target : table)
                if (layerOf(target) == layer) drawTarget(view, target, nowSeconds);
        for (const alarms::Alarm& alarm : alarms::standing())
            if (alarm.kind == alarms::Kind::LostTarget) drawLostAlarm(view, alarm);
        figures.made = true;
    }
    for (const Segment& segment : figures.segments)
        platform::line(segment.x0, segment.y0, segment.x1, segment.y1, segment.colour,
                       segment.dashed ? dashPattern : std::uint16_t{0xFFFF});
}

void takeTargetsOffChart() {
    if (!onVisiblePage) return;
    platform::copyPage(backgroundPage, visiblePage);
    onVisiblePage = false;
}

void resetTargetDrawing() {
    onVisiblePage = false;
    figures = Figures{};
}

}  // namespace chart
