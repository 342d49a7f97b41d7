// The route display and the route step arrive with the destination files; until then there is no
// route in use, and its panel sections stay as the panel frame left them.
#include "route.h"

#include "../core/control.h"

namespace route {

void showStartPoint(float, float, float, float, float, float) {}
void showNextTarget() {}
void showFinalDestination() {}
void showLegFigures() {}
void routeStep() {}
void clearActiveRoute() {}

void destinationMenu() { throw core::JumpToResume{}; }

}  // namespace route
