// What the shared platform code needs from a backend (headless or desktop).
//
// The shared code (text plane, graphics, files, key queue, serial line reading, command
// interpreter) is the same for both backends; a backend supplies time, waiting, input and the
// receiver's bytes, and shows the screen. Exactly one backend is installed at start.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "../clock.h"

namespace platform {

class Backend {
public:
    virtual ~Backend() = default;

    // Local date and time of day as the program sees it.
    virtual ClockReading clockNow() = 0;

    // Seconds on a steady clock (no jumps when the clock is set), for measuring waits. The default
    // derives it from clockNow.
    virtual double elapsedSeconds();

    // Waits one frame because a keyboard poll found no key (1/60 s, or on the desktop while the
    // screen keeps changing the time until its next picture); takes in new input meanwhile.
    virtual void waitFrame() = 0;
    // Waits up to `seconds` or until a key press is queued.
    virtual void waitForKey(double seconds) = 0;

    // The receiver. Open clears what was received before. readByte waits at most timeoutSeconds
    // for the next byte and returns nothing on a time-out. A device that fails throws Failure.
    virtual void serialOpen() = 0;
    virtual void serialClose() = 0;
    virtual std::optional<unsigned char> serialReadByte(double timeoutSeconds) = 0;
    virtual double serialTimeoutSeconds() = 0;
    // Appends, up to maxBytes, the bytes that arrive each within timeoutSeconds of the one before
    // and before anything else the program or its user could notice can happen (a key, a line of
    // a script), stopping before a CR or LF. A replay in virtual time can tell, and its clock
    // moves on to the last byte's arrival; a backend that cannot tell appends nothing.
    virtual void serialReadUnnoticedBeforeLineEnd(std::string&, std::size_t, double) {}
    // A read that waits is cut into slices this long, and the function keys are taken between
    // them. A backend that takes them during its own wait for the receiver may have it longer.
    virtual double receiverSliceSeconds() { return 0.1; }

    virtual void bell() = 0;
    // A word for the user outside the screen, which stays as it is: the desktop program writes it
    // on standard error; the harness keeps quiet.
    virtual void adviseUser(const std::string&) {}
    // Why no fix comes, until the next fix (see program.h).
    virtual void showNoFixReason(const std::string&) {}
    // A failure that no handling caught, already shown on the text plane: the backend reports it on
    // standard error and lets the user see the screen.
    virtual void unhandledFailure(const std::string& report) = 0;
    // The program has ended through its closing sequence.
    virtual void programEnded(int status) = 0;
};

// Installs the backend (nullptr uninstalls it). Without one, backend() is a stand-in on which
// nothing arrives and no time passes.
void installBackend(Backend* backend);
Backend& backend();
bool backendInstalled();

}  // namespace platform
