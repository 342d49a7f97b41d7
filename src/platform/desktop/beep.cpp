#include "beep.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace platform::desktop {

namespace {

constexpr int sampleRate = 22050;
constexpr int toneHz = 2000;
constexpr int beepMs = 150;
constexpr Sint16 amplitude = 4000;

// The sound library's own diagnostics (ALSA writes several lines to standard error when it finds
// no device) are kept off standard error while the device is opened: the program says in one line
// of its own what became of the sound.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && sink >= 0) ::dup2(sink, STDERR_FILENO);
        if (sink >= 0) ::close(sink);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

// The device, or 0 with the reason in SDL's error text.
SDL_AudioDeviceID openDevice() {
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (!device) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return device;
}

}  // namespace

void beep(Beeper& beeper) {
    if (beeper.sound == Beeper::Sound::Unavailable) return;
    if (beeper.sound == Beeper::Sound::NotTried) {
        beeper.device = openDevice();
        if (!beeper.device) {
            beeper.sound = Beeper::Sound::Unavailable;
            const std::string reason = SDL_GetError();
            std::fprintf(stderr, "navigator: no sound device (%s): the bell stays silent\n",
                         reason.empty() ? "none found" : reason.c_str());
            return;
        }
        beeper.sound = Beeper::Sound::Open;
        SDL_PauseAudioDevice(beeper.device, 0);
    }
    std::vector<Sint16> samples(sampleRate * beepMs / 1000);
    int halfPeriod = sampleRate / toneHz / 2;
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / halfPeriod) % 2 ? amplitude : static_cast<Sint16>(-amplitude);
    SDL_QueueAudio(beeper.device, samples.data(), static_cast<Uint32>(samples.size() * sizeof(Sint16)));
}

void closeBeeper(Beeper& beeper) {
    if (!beeper.device) return;
    SDL_CloseAudioDevice(beeper.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    beeper.device = 0;
}

}  // namespace platform::desktop
