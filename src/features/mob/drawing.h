// The man-overboard point on the screen: a large cross over the chart, and its figures in the
// panel.
#pragma once

#include "../../chart/overlay.h"
#include "mob.h"

namespace mob {

// The chart's overlay: drawn on the page on view after each copy of the background, taken off
// before the page is taken as the background.
void drawCross(chart::OverlayFigures figures);
void takeCrossOff();
void resetCrossDrawing();

// The panel's rows 9 to 21 (those of the route) while the point stands or a press waits for its
// confirmation.
void showPanelFigures(const State& shown, Asking asked, double nowSeconds);

// The title screen's word of a point taken up again from its file.
void showResumedOnTitle(const Point& point);

}  // namespace mob
