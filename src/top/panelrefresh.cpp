// The panel refresh. The panel's frame is the leaf's (panel.h), which the commands and the readers
// draw in too; its figures come from the route, the chart and the start point.
#include "panelrefresh.h"

#include "../chart/chartview.h"
#include "../core/panel.h"
#include "../core/position.h"
#include "../core/texts.h"
#include "../platform/text.h"
#include "../route/route.h"
#include "../settings/settings.h"
#include "mainloop.h"
#include "startup.h"

namespace top {

void refreshPanel(float latDegrees, float latMinutes, float latSeconds,
                  float lonDegrees, float lonMinutes, float lonSeconds, float spanKm) {
    core::clearPanel();
    const settings::Settings& s = settings::current();
    if (settings::distanceUnitIsKm())
        platform::textWrite(24, 74, platform::formatUsing("#,###", spanKm) + core::text(core::Text::UnitKm));
    else
        platform::textWrite(24, 74, platform::formatUsing("#,###", core::nauticalMilesFromKm(spanKm)) + core::text(core::Text::UnitNm));
    core::drawPanelFrame(mainLoopState().startFromHome, s.distanceUnit, s.speedUnit);
    route::showStartPoint(latDegrees, latMinutes, latSeconds, lonDegrees, lonMinutes, lonSeconds);
    route::showNextTarget();
    route::showFinalDestination();
    route::showLegFigures();
}

void refreshPanelNow() {
    const StartPointParts& p = startPointParts();
    refreshPanel(p.latDegrees, p.latMinutes, p.latSeconds, p.lonDegrees, p.lonMinutes, p.lonSeconds,
                 chart::chartView().spanKm);
}

}  // namespace top
