// The chart that follows the own ship.
//
// The chart is drawn again as f1 and f2 draw it, from the grid up, but keeps the route in use and
// the tracks shown (f1 and f2 drop both) and draws them again with the coastline when the chart
// showed it. The track discs of the own ship since the last drawing go with the old chart; the
// track file keeps every record as always.
#include "follow.h"

#include "../../chart/chartview.h"
#include "../../chart/coastline.h"
#include "../../chart/grid.h"
#include "../../chart/overlay.h"
#include "../../chart/ownship.h"
#include "../../platform/graphics.h"
#include "../../route/route.h"
#include "../../track/catalogue.h"

namespace follow {

namespace {

void (*panelRefresh)() = nullptr;

// The chart window, dots 0 to 500 across and 0 to 399 down, and a tenth of each.
constexpr int chartWidth = 500;
constexpr int chartHeight = 400;
constexpr int marginX = chartWidth / 10;
constexpr int marginY = chartHeight / 10;

}  // namespace

bool nearChartEdge(int x, int y) {
    return x < marginX || x > chartWidth - marginX || y < marginY || y >= chartHeight - marginY;
}

namespace {

void followOwnShip(features::FixStage stage) {
    if (stage != features::FixStage::OwnShipShown) return;
    const core::Position fix = chart::ownShip().fixPosition;
    const chart::ChartView& view = chart::chartView();
    if (!nearChartEdge(chart::chartX32(view, fix.longitude), chart::chartY32(view, fix.latitude))) return;

    const bool coastline = chart::coastlineShown();
    // The new chart becomes the background: what is drawn over the chart goes first and comes
    // back over it.
    chart::takeOverlayOff();
    chart::setCentre(fix);
    platform::setDrawPage(chart::visiblePage);
    chart::drawGrid(chart::chartView());
    if (coastline) {
        chart::drawCoastline(chart::chartView());
        chart::rememberCoastlineShown();
    }
    route::drawRouteInUse();
    track::drawShownTracks();
    // The panel draws the start point's mark on the chart, as after f1 and f2.
    panelRefresh();
    platform::copyPage(chart::visiblePage, chart::backgroundPage);
    chart::drawOverlay(chart::OverlayFigures::Afresh);
}

}  // namespace

features::Addition chartFollowing(void (*refreshPanel)()) {
    panelRefresh = refreshPanel;
    features::Addition addition;
    addition.name = "follow";
    addition.afterFix = followOwnShip;
    addition.reset = [] { panelRefresh = nullptr; };
    return addition;
}

}  // namespace follow
