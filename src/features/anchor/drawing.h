// The anchor watch on the screen: the anchor, its circle and the fixes since it went down over the
// chart; the watch's figures in the panel; the title screen's word of a watch taken up again.
#pragma once

#include "../../chart/overlay.h"
#include "watch.h"

namespace anchor {

// The chart's overlay: drawn on the page on view after each copy of the background, taken off
// before the page is taken as the background.
void drawWatch(chart::OverlayFigures figures);
void takeWatchOff();
void resetWatchDrawing();

// The panel's rows 9 to 21 (those of the route) while the watch stands.
void showPanelFigures(const Watch& watch, bool endAsked);

void showResumedOnTitle(const Watch& watch);

}  // namespace anchor
