// The bell: a short square-wave beep through SDL audio, or silence where there is no audio device.
//
// The audio device is opened only for a beep and closed again once it has played, so that a
// program that does not beep keeps no audio thread running.
#pragma once

#include <SDL.h>

namespace platform::desktop {

struct Beeper {
    SDL_AudioDeviceID device = 0;
    bool unavailable = false;
    Uint32 closeAfterTicks = 0;
};

void beep(Beeper& beeper);
// Closes the device once the beep has played; called now and then while the program waits.
void beeperIdle(Beeper& beeper);
void closeBeeper(Beeper& beeper);

}  // namespace platform::desktop
