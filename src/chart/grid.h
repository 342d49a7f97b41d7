// The graticule: the base layer of the chart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chartview.h"

namespace chart {

// Clears the chart and its labels, draws the screen and panel frames and the dotted meridians and
// parallels with their labels.
void drawGrid(const ChartView& view);

// Seconds between candidate lines: one minute on the narrowest views, ten minutes otherwise.
std::int32_t gridStepSeconds(float spanKm);
// Whether a candidate line whose minute part is `minutes` is drawn at this span.
bool gridLineSelected(float spanKm, int minutes);
// The text column of a meridian's label at dot column x, if it gets one.
std::optional<int> meridianLabelColumn(int x);
// The text row of a parallel's label at dot row y, if it gets one.
std::optional<int> parallelLabelRow(int y);
// A grid line: its coordinate in seconds and its dot column (meridian) or dot row (parallel).
struct GridLine {
    std::int32_t seconds;
    int dot;
    friend bool operator==(const GridLine&, const GridLine&) = default;
};
// The meridians of a view, from the base eastwards, then westwards of it.
std::vector<GridLine> gridMeridians(const ChartView& view);
// The parallels of a view, from the base northwards, then southwards of it.
std::vector<GridLine> gridParallels(const ChartView& view);
// The label of a line at `seconds` (Shift-JIS): " 135ﾟ" on a whole degree, " 30'" otherwise.
std::string gridLabelText(std::int32_t seconds);

}  // namespace chart
