// The receiver's health and a lost fix: what the receiver says of its fix (GGA, GSA, RMC's mode)
// in one short row, and the alarm when no valid fix has come for a set time, with the own-ship
// symbol marked stale until the first good fix ends it.
#pragma once

#include "../addition.h"

namespace fixwatch {

// The addition's record: every line taken into the health, the dump's "receiver", and, once
// asked for below, the health row, the lost-fix alarm and the stale mark.
features::Addition receiverAddition();

// The health row in the panel (row 8), red while the fix is estimated or missing.
void showHealthRow();
// The alarm "no fix since HH:MM" once `limitSeconds` have passed without a valid fix after the
// first one, while `active` says so (none: always); checked at every wait of the program.
void watchForLostFix(double limitSeconds, bool (*active)() = nullptr);

// The wait work of the alarms (alarms::doWhileWaiting).
void checkWhileWaiting(double nowSeconds);

}  // namespace fixwatch
