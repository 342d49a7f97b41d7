// The main loop: the resume point, the loop itself, the own-ship update with the work of every fix,
// and the main-loop state. The steps that the run loop enters never return (startup.h says why).
#pragma once

#include <string>

namespace top {

struct MainLoopState {
    bool navigationRunning = false;  // 1 from the first pass of the main loop on
    std::string lastKey;             // the key read without waiting in the latest pass
    bool startFromHome = false;      // the home harbour was chosen as the start point
    int startChoice = 0;             // 0 first choice, 32 second (home harbour)
};

const MainLoopState& mainLoopState();
// For the start sequence and the main loop, which own it.
MainLoopState& editMainLoopState();

// Page 0 copied to page 1, the navigation keys bound and enabled, then the main loop.
[[noreturn]] void runResumePoint();
// Switches on every key that the navigation table binds to a command, and puts back the
// function-key captions that a command abandoned half way may have left changed.
void restoreNavigationKeys();
// The main loop from its first step, without the resume point's page copy.
[[noreturn]] void runMainLoop();
// The own-ship update of every pass of the main loop: the fix reader, then afterOwnShipFix.
void updateOwnShip();
// What every fix of the main loop leads to, in this order: the own ship at the fix (its position
// rows, its symbol for a second, its track disc), the route step, the track record; the installed
// additions' hooks run before the own ship, after it and after the route step. A restarted reader
// whose last caller was the own-ship update carries on here once its fix has come.
void afterOwnShipFix();

}  // namespace top
