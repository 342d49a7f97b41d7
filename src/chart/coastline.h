// The coastline of A:MAP.HEX, drawn on demand with f9.
#pragma once

#include "chartview.h"

namespace chart {

void drawCoastline(const ChartView& view);
// The command of f9: draws the coastline and ends at the resume point.
[[noreturn]] void coastlineCommand();

}  // namespace chart
