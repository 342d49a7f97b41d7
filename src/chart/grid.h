// The graticule: the base layer of the chart.
#pragma once

#include "chartview.h"

namespace chart {

void drawGrid(const ChartView& view);

}  // namespace chart
