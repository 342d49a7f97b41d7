/*
 * Turns a stop signal into a flag and a byte in a pipe: the byte wakes a poll(), the flag answers
 * takeStopSignal().
 */
#include "signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace platform::desktop {

namespace {

int pipeEnds[2] = {-1, -1};
volatile std::sig_atomic_t arrived = 0;

// Only what is safe in a handler: a flag and one write to a non-blocking pipe.
extern "C" void onStopSignal(int) {
    // write() may change errno under the code it interrupted.
    int savedErrno = errno;
    arrived = 1;
    if (pipeEnds[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t written = ::write(pipeEnds[1], &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

int installStopSignals() {
    if (pipeEnds[0] >= 0) return pipeEnds[0];
    // Non-blocking, so a full pipe cannot stall the handler and the drain loop ends on an empty
    // one.
    if (::pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return -1;
    }
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
    return pipeEnds[0];
}

bool takeStopSignal() {
    if (!arrived) return false;
    // Cleared before the drain, so a signal landing meanwhile still makes the next call return
    // true.
    arrived = 0;
    char buffer[64];
    while (pipeEnds[0] >= 0 && ::read(pipeEnds[0], buffer, sizeof buffer) > 0) {
    }
    return true;
}

}  // namespace platform::desktop
