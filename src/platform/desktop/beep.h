// The bell: a short square-wave beep through SDL audio, or silence where there is no audio device.
//
// The audio device is opened once, at the first beep, and kept for the rest of the run. Where it
// cannot be had, standard error says so once and every bell after is silent.
#pragma once

#include <SDL.h>

namespace platform::desktop {

struct Beeper {
    enum class Sound { NotTried, Open, Unavailable };
    Sound sound = Sound::NotTried;
    SDL_AudioDeviceID device = 0;
};

void beep(Beeper& beeper);
void closeBeeper(Beeper& beeper);

}  // namespace platform::desktop
