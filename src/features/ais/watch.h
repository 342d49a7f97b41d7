// The AIS targets in the running program (--ais): the lines of the receiver go to the target
// table, every fix of the own ship re-evaluates it and rings the bell for a target that has become
// dangerous, the chart shows the targets, f7 lists them and the state dump shows the table.
#pragma once

#include "../addition.h"

namespace ais {

// The addition's record; its limits are the target table's (setLimits, targets.h).
features::Addition watchAddition();
// While the program waits the targets age too, once a second, so that a dangerous target that
// falls silent is lost on time whatever the program waits for (for alarms::doWhileWaiting).
void ageWhileWaiting(double nowSeconds);

}  // namespace ais
