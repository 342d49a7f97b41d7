// The one backend of the unit tests and the fuzz targets, scripted by each test: virtual time that
// moves only while the program waits, key presses that arrive at set times or whenever the program
// waits for a key, a receiver that sends the bytes it is given and then times out, and counts of
// what the program asked of it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../src/platform/common/backend.h"
#include "../../src/platform/common/keyqueue.h"

namespace testsupport {

// Thrown at a wait once the backend's patience has run out: a fuzz target ends its input there, as
// a person would give up on a program that waits for ever.
struct OutOfPatience {};

class FakeBackend : public platform::Backend {
public:
    struct Arrival {
        double atSeconds;
        platform::KeyPress press;
    };

    // Seconds of virtual time since the start: a frame, a wait for a key (up to the next arrival)
    // and a read of the receiver that finds no byte (its time-out) move it on.
    double now = 0;
    double frameSeconds = 1.0 / 60;
    // The date and time of day the program sees: as set, or, with clockFollowsTime, `clock` moved
    // on by `now` (within the day).
    platform::ClockReading clock{2026, 12, 20, 9, 0, 0, 0};
    bool clockFollowsTime = false;

    // Key presses that arrive at set times, in order, and what a person presses whenever the
    // program waits for a key (nothing: the wait runs its time, or up to the next arrival).
    std::vector<Arrival> arrivals;
    std::optional<std::string> keyPressedOnWait;

    // What the receiver sends, byte by byte from receiverNext on, then nothing.
    std::string receiverBytes;
    std::size_t receiverNext = 0;
    double timeoutSeconds = 0.01;
    double sliceSeconds = 0.1;

    // How many waits may pass before OutOfPatience is thrown; below 0, any number.
    long patience = -1;

    int frames = 0, keyWaits = 0, opens = 0, closes = 0, bells = 0;
    double waitedForBytesSeconds = 0;

    void send(std::string_view bytes) { receiverBytes += bytes; }
    // The receiver sends `bytes` from now on, in place of whatever it had left.
    void sendOnly(std::string_view bytes) {
        receiverBytes = std::string(bytes);
        receiverNext = 0;
    }

    platform::ClockReading clockNow() override {
        if (!clockFollowsTime) return clock;
        const long seconds = (clock.hour * 3600L + clock.minute * 60L + clock.second + static_cast<long>(now)) % 86400;
        return {clock.year, clock.month, clock.day, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60), 0};
    }
    double elapsedSeconds() override { return now; }
    void waitFrame() override {
        ++frames;
        spend(frameSeconds);
    }
    // Ends at the next press that arrives within `seconds`.
    void waitForKey(double seconds) override {
        ++keyWaits;
        if (!arrivals.empty() && arrivals.front().atSeconds <= now + seconds) {
            const Arrival next = arrivals.front();
            arrivals.erase(arrivals.begin());
            platform::pushKeyPress(next.press);
            spend(next.atSeconds - now);
        } else if (keyPressedOnWait) {
            spend(0);
            platform::KeyPress press;
            press.code = *keyPressedOnWait;
            platform::pushKeyPress(press);
        } else {
            spend(seconds);
        }
    }
    void serialOpen() override { ++opens; }
    void serialClose() override { ++closes; }
    std::optional<unsigned char> serialReadByte(double timeout) override {
        if (receiverNext < receiverBytes.size()) return static_cast<unsigned char>(receiverBytes[receiverNext++]);
        waitedForBytesSeconds += timeout;
        if (timeout > 0) spend(timeout);
        return std::nullopt;
    }
    double serialTimeoutSeconds() override { return timeoutSeconds; }
    double receiverSliceSeconds() override { return sliceSeconds; }
    void bell() override { ++bells; }
    void unhandledFailure(const std::string&) override {}
    void programEnded(int) override {}

private:
    // Lets `seconds` of virtual time pass, with the presses that arrive meanwhile.
    void spend(double seconds) {
        if (patience == 0) throw OutOfPatience{};
        if (patience > 0) --patience;
        now += seconds;
        while (!arrivals.empty() && arrivals.front().atSeconds <= now) {
            platform::pushKeyPress(arrivals.front().press);
            arrivals.erase(arrivals.begin());
        }
    }
};

// Installs a backend for the life of a test and uninstalls it after.
class InstalledBackend : public FakeBackend {
public:
    InstalledBackend() { platform::installBackend(this); }
    ~InstalledBackend() override { platform::installBackend(nullptr); }
    InstalledBackend(const InstalledBackend&) = delete;
    InstalledBackend& operator=(const InstalledBackend&) = delete;
};

}  // namespace testsupport
