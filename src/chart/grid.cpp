// The graticule.
//
// The lines are stepped from a base cut down to a multiple of ten minutes below the centre, east
// and west (north and south) until they leave the chart; which candidates are drawn depends on the
// span alone, so the same view always gives the same grid. Drawing the base line once from each
// direction would change nothing on the screen, so it is listed once.
#include "grid.h"

#include <cmath>
#include <cstdlib>

#include "../core/texts.h"
#include "../platform/graphics.h"
#include "../platform/text.h"
#include "coastline.h"

namespace chart {
namespace {

constexpr std::uint16_t dotted = 0x9999;
constexpr int gridRight = 500;
constexpr int gridBottom = 384;
// Parallels are drawn down to here, below the meridians' end, across the function-key row.
constexpr int parallelsEnd = 400;
constexpr int meridianLabelRow = 24;
constexpr int parallelLabelColumn = 59;
// Far more candidates than any span from 1 to 1000 km puts on one side of the centre (about 70 at
// 1000 km); it only keeps a nonsensical span from stepping for ever.
constexpr int maxCandidates = 4096;

// The coordinate cut down to a multiple of ten minutes, from its degree and minute parts.
std::int32_t tenMinuteBase(std::int32_t seconds) {
    return core::degreesPart(seconds) * 3600 + (core::minutesPart(seconds) / 10) * 600;
}

// Candidates from the base outwards on one axis, first forwards (east or north), then backwards,
// each direction ending at the first dot off the chart; only the selected ones are kept.
template <typename Project, typename OnChartEastOrNorth, typename OnChartWestOrSouth>
std::vector<GridLine> selectLines(float spanKm, std::int32_t base, Project project,
                                  OnChartEastOrNorth forwardOnChart, OnChartWestOrSouth backwardOnChart) {
    std::vector<GridLine> lines;
    const std::int32_t step = gridStepSeconds(spanKm);
    auto take = [&](std::int32_t seconds, int dot) {
        if (gridLineSelected(spanKm, core::minutesPart(seconds))) lines.push_back({seconds, dot});
    };
    for (int i = 0; i < maxCandidates; ++i) {
        const std::int32_t seconds = base + i * step;
        const int dot = project(seconds);
        if (!forwardOnChart(dot)) break;
        take(seconds, dot);
    }
    for (int i = 1; i < maxCandidates; ++i) {
        const std::int32_t seconds = base - i * step;
        const int dot = project(seconds);
        if (!backwardOnChart(dot)) break;
        take(seconds, dot);
    }
    return lines;
}

}  // namespace

std::int32_t gridStepSeconds(float spanKm) { return spanKm <= 20 ? 60 : 600; }

bool gridLineSelected(float spanKm, int minutes) {
    const int m = std::abs(minutes);
    if (spanKm >= 300) return m == 0;
    if (spanKm >= 200) return m == 0 || m == 30;
    if (spanKm >= 100) return m == 0 || m == 20 || m == 40;
    return true;
}

std::optional<int> meridianLabelColumn(int x) {
    const float column = static_cast<float>(x) / 8.0f + 1.0f;
    if (column < 1.0f || column > 60.0f) return std::nullopt;
    return static_cast<int>(std::nearbyint(column));
}

std::optional<int> parallelLabelRow(int y) {
    const float row = static_cast<float>(y) / 16.0f;
    if (row < 1.0f || row > 24.0f) return std::nullopt;
    return static_cast<int>(std::nearbyint(row));
}

std::string gridLabelText(std::int32_t seconds) {
    // Where positions show their hemispheres, a line south or west is labelled without the sign,
    // as the panel shows the parts of a position beside its letter.
    auto shown = [](int part) { return core::hemispheresShown() ? std::abs(part) : part; };
    const int minutes = core::minutesPart(seconds);
    if (minutes == 0) return platform::signedNumberText(shown(core::degreesPart(seconds))) + core::text(core::Text::DegreeSign);
    return platform::signedNumberText(shown(minutes)) + "'";
}

std::vector<GridLine> gridMeridians(const ChartView& view) {
    return selectLines(
        view.spanKm, tenMinuteBase(view.centre.longitude),
        [&](std::int32_t lon) { return int{chartX(view, lon)}; },
        [](int x) { return x <= gridRight; }, [](int x) { return x >= 0; });
}

std::vector<GridLine> gridParallels(const ChartView& view) {
    return selectLines(
        view.spanKm, tenMinuteBase(view.centre.latitude),
        [&](std::int32_t lat) { return int{chartY(view, lat)}; },
        [](int y) { return y >= 0; }, [](int y) { return y <= parallelsEnd; });
}

void drawGrid(const ChartView& view) {
    platform::clearView();
    forgetCoastlineShown();
    const std::string blanks(63, ' ');
    for (int row = 1; row <= 24; ++row) platform::textWrite(row, 1, blanks);
    platform::box(gridRight, 0, 639, gridBottom, platform::colourWhite);
    platform::box(0, 0, 639, 399, platform::colourWhite);

    for (const GridLine& meridian : gridMeridians(view)) {
        platform::line(meridian.dot, 0, meridian.dot, gridBottom, platform::colourWhite, dotted);
        if (auto column = meridianLabelColumn(meridian.dot))
            platform::textWrite(meridianLabelRow, *column, gridLabelText(meridian.seconds));
    }
    for (const GridLine& parallel : gridParallels(view)) {
        platform::line(0, parallel.dot, gridRight, parallel.dot, platform::colourWhite, dotted);
        if (auto row = parallelLabelRow(parallel.dot))
            platform::textWrite(*row, parallelLabelColumn, gridLabelText(parallel.seconds));
    }
}

}  // namespace chart
