// What an addition draws over the chart on the page on view, after each copy of the background
// over it (the AIS targets), and how it takes that off again before anything takes the page on
// view as the background. Without an overlay installed, nothing is drawn over the chart.
#pragma once

namespace chart {

// Whether the figures are worked out afresh, or those of the last drawing are shown again: the
// own-ship update draws the same figures after both its copies of the background.
enum class OverlayFigures { Afresh, AsBefore };

struct Overlay {
    void (*draw)(OverlayFigures figures) = nullptr;
    void (*takeOff)() = nullptr;
};

// Installed once at start; an empty record takes it away (the state of program start).
void setOverlay(Overlay overlay);
void drawOverlay(OverlayFigures figures);
void takeOverlayOff();

}  // namespace chart
