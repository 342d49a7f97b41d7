#include "beep.h"

#include <vector>

namespace platform::desktop {

namespace {

constexpr int sampleRate = 22050;
constexpr int toneHz = 2000;
constexpr int beepMs = 150;
constexpr Sint16 amplitude = 4000;

}  // namespace

void beep(Beeper& beeper) {
    if (beeper.unavailable) return;
    if (!beeper.device) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            beeper.unavailable = true;
            return;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = sampleRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 1024;
        beeper.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (!beeper.device) {
            beeper.unavailable = true;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
    }
    std::vector<Sint16> samples(sampleRate * beepMs / 1000);
    int halfPeriod = sampleRate / toneHz / 2;
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / halfPeriod) % 2 ? amplitude : static_cast<Sint16>(-amplitude);
    SDL_QueueAudio(beeper.device, samples.data(), static_cast<Uint32>(samples.size() * sizeof(Sint16)));
    SDL_PauseAudioDevice(beeper.device, 0);
    beeper.closeAfterTicks = SDL_GetTicks() + beepMs + 500;
}

[[gnu::hot]] void beeperIdle(Beeper& beeper) {
    if (beeper.device && SDL_TICKS_PASSED(SDL_GetTicks(), beeper.closeAfterTicks) &&
        SDL_GetQueuedAudioSize(beeper.device) == 0)
        closeBeeper(beeper);
}

void closeBeeper(Beeper& beeper) {
    if (!beeper.device) return;
    SDL_CloseAudioDevice(beeper.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    beeper.device = 0;
}

}  // namespace platform::desktop
