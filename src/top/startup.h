// The start sequence and the title screen with its start-point choice, and the start point that
// the panel shows. The steps that the run loop enters never return: each ends only by an exception
// that the run loop catches. The compiler keeps that rule: the logic is built with its warning of a
// noreturn function that does return as an error.
#pragma once

#include "../platform/backends.h"
#include "../settings/settings.h"

namespace top {

// The start sequence from its beginning, at program start.
[[noreturn]] void runStartSequence();
// The start sequence from the restart point: the settings read anew, the title screen shown again.
[[noreturn]] void runRestartPoint();
// The rest of the start sequence after its readFix: the start point from the fix, the first chart,
// the panel, then the resume point.
[[noreturn]] void runStartAfterFirstFix();

// The start point parts handed to the status panel: degrees, minutes, seconds of latitude, then
// of longitude.
struct StartPointParts {
    float latDegrees = 0, latMinutes = 0, latSeconds = 0;
    float lonDegrees = 0, lonMinutes = 0, lonSeconds = 0;
};
const StartPointParts& startPointParts();
// Set after the settings menu from the (possibly changed) home harbour.
void setStartPointParts(const StartPointParts& parts);
// The home harbour of the settings as start point parts (its hundredths of a minute as seconds).
StartPointParts startPointPartsOfHome(const settings::Settings& settings);

// Where the simulated receiver starts: the home harbour of the settings file on drive A:, or a
// point in Osaka Bay off Kobe when the file cannot be read. The settings in use are left as they
// were.
platform::SimulatorStart simulatorStart();

// The start point parts and the title screen's choice and animation as at program start, for the
// tests.
void resetStartState();

}  // namespace top
