// The steps of the start sequence and the main loop that the run loop enters. None of them
// returns: each ends only by an exception that the run loop catches. The compiler keeps that
// rule: the logic is built with its warning of a noreturn function that does return as an error.
#pragma once

namespace core {

// The start sequence from its beginning, at program start.
[[noreturn]] void runStartSequence();
// The start sequence from the restart point: the settings read anew, the title screen shown again.
[[noreturn]] void runRestartPoint();
// The rest of the start sequence after its readFix: the start point from the fix, the first chart,
// the panel, then the resume point.
[[noreturn]] void runStartAfterFirstFix();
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
// additions' hooks run before the own ship, after it and after the route step. A restarted
// reader whose last caller was the own-ship update carries on here once its fix has come.
void afterOwnShipFix();

}  // namespace core
