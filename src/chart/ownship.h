// The own-ship symbol and the track plot, once per fix of the main loop.
#pragma once

#include <string>

#include "../core/position.h"
#include "../gps/reader.h"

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

// The own ship at a new fix: its position rows in the panel, the symbol at the fix for a second
// (its size chosen by `lastKey`, the key of the main loop's pass: S, M or L), the disc of the
// track on the background page, and the course origin moved on.
void showOwnShipAtFix(const gps::Fix& fix, const std::string& lastKey);

// The turtle string of the symbol at dot (x, y), turned clockwise by the course.
std::string symbolTurtle(int symbolScale, float courseDegrees, int x, int y);

}  // namespace chart
