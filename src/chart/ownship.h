// The own-ship symbol and the track plot, once per pass of the main loop.
#pragma once

#include <string>

#include "../core/position.h"

namespace chart {

struct OwnShip {
    core::Position fixPosition;
    core::Position ownShipPosition;
    bool firstFixPending = true;
    int symbolScale = 4;
};

const OwnShip& ownShip();
// Start-up: symbol size small and no fix drawn yet.
void resetOwnShip();
// Start-up from the home harbour: the ship's current and previous positions. The first fix still
// moves the symbol's origin to itself, so the first course is 270 on either start.
void placeOwnShip(core::Position position);
// The cursor measurement puts its reference point into the current position.
void setFixPosition(core::Position position);

void updateOwnShip();
// The rest of the update after its readFix (steps 2 to 18): where a restarted reader carries on.
void updateOwnShipAfterFix();

// The turtle string of the symbol at dot (x, y), turned clockwise by the course.
std::string symbolTurtle(int symbolScale, float courseDegrees, int x, int y);

}  // namespace chart
