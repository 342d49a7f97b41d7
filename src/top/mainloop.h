// Start-up and the main loop: the program's spine, and the main-loop state.
#pragma once

#include <string>

#include "../settings/settings.h"

namespace core {

struct MainLoopState {
    bool navigationRunning = false;  // 1 from the first pass of the main loop on
    std::string lastKey;             // the key read without waiting in the latest pass
    bool startFromHome = false;      // the home harbour was chosen as the start point
    int startChoice = 0;             // 0 first choice, 32 second (home harbour)
};

const MainLoopState& mainLoopState();
// The main-loop state, the start point parts and the title screen's choice as they are at program
// start, for the tests.
void resetTopState();
// For the start sequence and the main loop, which own it.
MainLoopState& editMainLoopState();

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

}  // namespace core
