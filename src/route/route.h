// The route in use: destination menu, route display and route step.
#pragma once

namespace route {

// Panel sections of the route display, in the order the panel refresh calls them.
void showStartPoint(float latDegrees, float latMinutes, float latSeconds,
                    float lonDegrees, float lonMinutes, float lonSeconds);
void showNextTarget();
void showFinalDestination();
void showLegFigures();

// After every fix: distance, bearing and time to the next target, and the arrival at it.
void routeStep();
void clearActiveRoute();

// The command of f3.
[[noreturn]] void destinationMenu();

}  // namespace route
