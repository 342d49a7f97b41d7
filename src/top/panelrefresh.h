// The panel refresh: the panel drawn anew with the start point, the route's figures and the span.
#pragma once

namespace top {

void refreshPanel(float latDegrees, float latMinutes, float latSeconds,
                  float lonDegrees, float lonMinutes, float lonSeconds, float spanKm);
// refreshPanel with the current start point parts and span.
void refreshPanelNow();

}  // namespace top
