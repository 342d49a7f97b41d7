// The one overlay over the chart.
#include "overlay.h"

namespace chart {

namespace {

Overlay installed;

}  // namespace

void setOverlay(Overlay overlay) { installed = overlay; }

void drawOverlay(OverlayFigures figures) {
    if (installed.draw) installed.draw(figures);
}

void takeOverlayOff() {
    if (installed.takeOff) installed.takeOff();
}

}  // namespace chart
