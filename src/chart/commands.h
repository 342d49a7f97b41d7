// The chart commands of f1 (scale) and f2 (centre), in scale.cpp, and f4 (cursor measurement), in
// cursor.cpp.
#pragma once

#include "cursor.h"

namespace chart {

// f1 and f2 end with the chart drawn anew from the grid up and return: what else goes with the
// old picture (the tracks shown, the route in use, the panel's figures) is for the caller.
void scaleCommand();
void centreCommand(MeasurementShown measured);
[[noreturn]] void cursorCommand(MeasurementShown measured);

}  // namespace chart
