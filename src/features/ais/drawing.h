// The other vessels of the AIS target table on the chart.
//
// Targets are drawn on the page on view only, after every copy of the background over it, so they
// move with their reports and leave no trail, and the background keeps the chart alone. Before
// anything takes the page on view as the background again (the resume point's copy, and every
// command, which draws on the page on view and ends at that copy), the targets are taken off by
// restoring the page on view from the background.
#pragma once

#include "../../chart/overlay.h"

namespace chart {

// Draws every target that falls on the chart window over the page on view: vessels as small hulls
// turned along their course with the line they cover in 6 minutes, aids to navigation as diamonds,
// vessels not heard for a while dashed, dangerous ones in red with the line to where they will be
// at their closest point of approach and the line joining the two ships then. The figures as before
// are worked out afresh all the same when the chart has moved or been scaled since.
void drawTargets(OverlayFigures figures);
// The page on view becomes the background again when targets are on it; else nothing happens, so
// a command's drawing that the targets never touched is kept.
void takeTargetsOffChart();
// No targets on the page on view and no figures kept, as at program start; for the tests.
void resetTargetDrawing();

}  // namespace chart
