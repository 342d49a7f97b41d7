// The drawing reads the file outwards from the chart's centre latitude and stops a scan after 26
// records past the window's edge or after 100 records in a row that it does not draw. In a wide
// area many records of one latitude band lie far east or west of the window, and a run of them
// ends the scan before it reaches the rest of the window's coast. The check runs the drawing's own
// scan (chart::scanCoastline) over the records for a grid of views and looks for such a view.
#include "coastcheck.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace coastcheck {

namespace {

// Whether end A falls on the chart window (and so the segment is drawn, if the scans read it).
// A segment whose end A lies off the window and that only crosses into it is drawn where the
// stop rules happen to reach it, by the drawing's own design, and is not asked for.
// With widenDots, the window of any view up to that many dots east or west.
bool onWindow(const chart::CoastDots& dots, int widenDots) {
    return dots.xA > -widenDots && dots.xA <= 500 + widenDots && dots.yA > 0 && dots.yA <= 399;
}

// Centres are tried this far apart, in dots: in longitude every quarter of the window, and each
// view stands for the views up to half a step east and west (its scans count a record near the
// box's sides as not drawn, and it asks for the coast of the wider window); in latitude, where the
// start record and the edge counts move with the centre, every eighth of the window.
constexpr int stepXDots = 124, stepYDots = 50;
constexpr int halfStepXDots = stepXDots / 2;

// The index range [first, last) of the records whose end A lies within the latitudes given.
std::pair<std::size_t, std::size_t> latitudeBand(const std::vector<std::int32_t>& latitudes, double south,
                                                 double north) {
    const auto first = std::lower_bound(latitudes.begin(), latitudes.end(), static_cast<std::int32_t>(std::floor(south)));
    const auto last = std::upper_bound(first, latitudes.end(), static_cast<std::int32_t>(std::ceil(north)));
    return {static_cast<std::size_t>(first - latitudes.begin()), static_cast<std::size_t>(last - latitudes.begin())};
}

// One view: the records the scans read against those that fall on the window.
std::optional<ShortView> checkView(const std::vector<chart::CoastSegment>& records,
                                   const std::vector<std::int32_t>& latitudes, const chart::ChartView& view) {
    const auto read = [&](long number) { return records[static_cast<std::size_t>(number - 1)]; };
    const chart::CoastScanRange range =
        chart::scanCoastline(view, static_cast<long>(records.size()), read, [](long, const chart::CoastDots&) {},
                             halfStepXDots);
    // End A must project into rows 1..399: a band from 199 dots south of the centre to 199 north.
    const double perDot = chart::secondsPerDot(view);
    const auto [first, last] =
        latitudeBand(latitudes, view.centre.latitude - 200 * perDot, view.centre.latitude + 200 * perDot);
    ShortView result{view};
    for (std::size_t i = first; i < last; ++i) {
        const chart::CoastDots dots = chart::coastDots(view, records[i]);
        if (!onWindow(dots, halfStepXDots)) continue;
        ++result.onWindow;
        const long number = static_cast<long>(i) + 1;
        if (number < range.southLast || number > range.northLast) ++result.missing;
    }
    if (result.missing == 0) return std::nullopt;
    return result;
}

}  // namespace

CheckResult checkDrawing(const std::vector<chart::CoastSegment>& records, const Area& area, bool stopAtFirst) {
    CheckResult result;
    if (records.empty()) return result;
    // The drawing needs two records to find a start, so a file of one record draws nothing.
    if (records.size() == 1) {
        const chart::ChartView view{records.front().a, 50};
        result.views = 1;
        result.shortView = ShortView{view, 1, 1};
        return result;
    }
    std::vector<std::int32_t> latitudes;
    latitudes.reserve(records.size());
    for (const auto& record : records) latitudes.push_back(record.a.latitude);

    for (const float span : checkSpansKm) {
        const chart::ChartView probe{{0, 0}, span};
        const double perDot = chart::secondsPerDot(probe);
        const double stepLon = stepXDots * perDot, stepLat = stepYDots * perDot;
        const long columns = static_cast<long>(std::ceil((area.east - area.west) / stepLon)) + 1;
        const long rows = static_cast<long>(std::ceil((area.north - area.south) / stepLat)) + 1;
        // Only views with some end A on the window can leave anything out: mark them first.
        std::vector<bool> marked(static_cast<std::size_t>(columns * rows));
        for (const auto& record : records) {
            const double west = record.a.longitude - (251 + halfStepXDots) * perDot;
            const double east = record.a.longitude + (251 + halfStepXDots) * perDot;
            const double south = record.a.latitude - 201 * perDot, north = record.a.latitude + 201 * perDot;
            const long c0 = std::max(0L, static_cast<long>(std::ceil((west - area.west) / stepLon)));
            const long c1 = std::min(columns - 1, static_cast<long>(std::floor((east - area.west) / stepLon)));
            const long r0 = std::max(0L, static_cast<long>(std::ceil((south - area.south) / stepLat)));
            const long r1 = std::min(rows - 1, static_cast<long>(std::floor((north - area.south) / stepLat)));
            for (long r = r0; r <= r1; ++r)
                for (long c = c0; c <= c1; ++c) marked[static_cast<std::size_t>(r * columns + c)] = true;
        }
        for (long r = 0; r < rows; ++r) {
            for (long c = 0; c < columns; ++c) {
                if (!marked[static_cast<std::size_t>(r * columns + c)]) continue;
                const core::Position centre{
                    static_cast<std::int32_t>(std::lround(std::min<double>(area.west + c * stepLon, area.east))),
                    static_cast<std::int32_t>(std::lround(std::min<double>(area.south + r * stepLat, area.north)))};
                ++result.views;
                auto shortView = checkView(records, latitudes, chart::ChartView{centre, span});
                if (shortView && !result.shortView) result.shortView = shortView;
                if (result.shortView && stopAtFirst) return result;
            }
        }
    }
    return result;
}

std::vector<chart::CoastSegment> recordsReaching(const std::vector<chart::CoastSegment>& records, const Area& area) {
    std::vector<chart::CoastSegment> inside;
    for (const auto& record : records) {
        const auto [west, east] = std::minmax(record.a.longitude, record.b.longitude);
        if (east < area.west || west > area.east || record.b.latitude < area.south || record.a.latitude > area.north)
            continue;
        inside.push_back(record);
    }
    return inside;
}

SplitResult splitUntilWhole(const std::vector<chart::CoastSegment>& records, const Area& area,
                            std::int32_t minSideSeconds) {
    SplitResult result;
    std::function<bool(const Area&, std::vector<chart::CoastSegment>)> split =
        [&](const Area& part, std::vector<chart::CoastSegment> partRecords) {
            if (partRecords.empty()) return true;
            // One record alone is never drawn; the same segment twice draws it.
            if (partRecords.size() == 1) partRecords.push_back(partRecords.front());
            const CheckResult check = checkDrawing(partRecords, part, true);
            if (!check.shortView) {
                result.tiles.push_back({part, std::move(partRecords), check.views});
                return true;
            }
            const std::int32_t width = part.east - part.west, height = part.north - part.south;
            if (width < minSideSeconds && height < minSideSeconds) {
                result.refused = Tile{part, std::move(partRecords), check.views};
                result.refusedView = check.shortView;
                return false;
            }
            Area first = part, second = part;
            if (width >= height) {
                first.east = second.west = part.west + width / 2;
            } else {
                first.north = second.south = part.south + height / 2;
            }
            return split(first, recordsReaching(partRecords, first)) &&
                   split(second, recordsReaching(partRecords, second));
        };
    split(area, records);
    return result;
}

}  // namespace coastcheck
