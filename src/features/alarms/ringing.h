// The alarms in the running program: the bell rung from wherever the program waits, Escape taken
// at once to answer, the chart's top row showing the alarm, and the alarms' part of the state dump.
#pragma once

#include "../addition.h"

namespace alarms {

// The addition's record, installed with any option that raises alarms (after the additions that
// raise them): the top row after each fix, the dump's "alarms", the reset.
features::Addition alarmAddition();

// Chosen once at start with the record: the bell at every wait, Escape taken at once. Without it
// nothing here runs.
void ringAlarms();
bool alarmsRung();

// Work of an addition to do at every wait too (the AIS table ages there, so that a target that
// falls silent is lost on time whatever the program does): at most a few, run before the bell.
void doWhileWaiting(void (*work)(double nowSeconds));

// The arrival at a waypoint as an alarm: it rings until answered and goes by itself after
// arrivalShownSeconds. Installed as the route's arrival announcer.
constexpr double arrivalShownSeconds = 60;
void announceArrival(int waypointNumber, double latitudeDegrees, double longitudeDegrees);

// The chart's top row: the shown alarm's text, or the row as it was before an alarm took it.
// Called where the program may write on the screen (after each fix of the main loop).
void showAlarmRow();

// As at program start, for the tests.
void resetRinging();

}  // namespace alarms
