// The AIS targets in the running program (--ais): the lines of the receiver go to the target
// table, every fix of the own ship re-evaluates it and rings the bell for a target that has become
// dangerous, the chart shows the targets and f7 lists them.
#pragma once

#include "targets.h"

namespace core {

// Chosen once at start; without it the program is as it always was, and f7 stays unbound.
void watchAisTargets(const ais::Limits& limits);
bool aisTargetsWatched();

// At every fix of the main loop, before the own ship is drawn: the own ship at the fix to the
// target table, then the bell, three strokes, when a target has become dangerous.
void takeFixForTargets();
// Part of switching on the navigation keys: f7 and its caption when the targets are watched.
void enableTargetListKey();

}  // namespace core
