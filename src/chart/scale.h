// The scale command (f1) and the centre command (f2): the chart's span set with the arrow keys, or
// its centre picked with the cursor; both redraw the chart from the grid up.
#pragma once

#include <string>

namespace chart {

constexpr float minimumSpanKm = 1;
constexpr float maximumSpanKm = 1000;

// The span after one key of the scale command: Up adds 1 km and Down takes 1 km off, held
// between 1 and 1000; every other key leaves it.
float spanAfterKey(float spanKm, const std::string& key);

// The two figures of the scale command, each with its unit: the span (vertical) and the
// horizontal span, in kilometres or nautical miles as the distance unit says.
struct ScaleFigures {
    std::string vertical;
    std::string horizontal;
};
ScaleFigures scaleFigures(float spanKm, bool kilometres);

}  // namespace chart
