// The chart that follows the own ship (--follow): drawn again around it, at the same span and with
// what it showed, when the ship comes near the chart window's edge.
#pragma once

#include "../addition.h"

namespace follow {

// The addition's record. After the own ship has been shown at a fix, the chart is drawn again
// centred on the fix when the fix lies within a tenth of the window's width or height of its edge
// (or beyond it); refreshPanel draws the panel anew, with the start point's mark on the new chart.
features::Addition chartFollowing(void (*refreshPanel)());

// Whether a dot of the chart window lies that near its edge.
bool nearChartEdge(int x, int y);

}  // namespace follow
