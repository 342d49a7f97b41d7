// The headless receiver's timing.
#include "receiver.h"

#include <algorithm>
#include <cmath>

namespace headless {

namespace {

// The tick at which the next byte of the current burst arrives.
Tick nextByteTick(const Receiver& receiver) {
    double offset = std::ceil((receiver.burstSent + 1) / receiver.speedFactor - 1e-9);
    return receiver.burstStart + std::max<Tick>(1, static_cast<Tick>(offset));
}

void deliver(Receiver& receiver, unsigned char byte) {
    if (receiver.portOpen && receiver.port.size() < portBufferBytes)
        receiver.port.push_back(byte);
    else
        ++receiver.bytesLost;
}

}  // namespace

Tick ticksFromSeconds(double seconds) {
    if (!(seconds > 0)) return 0;
    double ticks = std::round(seconds * ticksPerSecond);
    return ticks > 1e15 ? Tick{1000000000000000} : static_cast<Tick>(ticks);
}

void queueBytes(Receiver& receiver, const std::string& bytes, Listening listening) {
    auto& target = receiver.sending && listening == Listening::No ? receiver.held : receiver.queue;
    target.insert(target.end(), bytes.begin(), bytes.end());
}

void startSending(Receiver& receiver, Tick now) {
    if (receiver.sending || !receiver.answering || receiver.queue.empty()) return;
    receiver.sending = true;
    receiver.burstStart = now;
    receiver.burstSent = 0;
}

void noteEmptyRead(Receiver& receiver, Tick now) {
    receiver.queue.insert(receiver.queue.end(), receiver.held.begin(), receiver.held.end());
    receiver.held.clear();
    startSending(receiver, now);
}

void setAnswering(Receiver& receiver, bool on, Tick now) {
    if (on == receiver.answering) return;
    if (!on) {
        receiver.sendingWhenSilenced = receiver.sending;
        receiver.sending = false;
        receiver.answering = false;
        return;
    }
    receiver.answering = true;
    // A transmitter that was cut off mid-way goes on at once; one that had nothing to do waits
    // for the program to listen, as always.
    if (receiver.sendingWhenSilenced || receiver.simulated) startSending(receiver, now);
    receiver.sendingWhenSilenced = false;
}

void openPort(Receiver& receiver) {
    receiver.portOpen = true;
    receiver.port.clear();
}

void closePort(Receiver& receiver) {
    receiver.portOpen = false;
    receiver.port.clear();
}

std::optional<unsigned char> takeByte(Receiver& receiver) {
    if (receiver.port.empty()) return std::nullopt;
    unsigned char byte = receiver.port.front();
    receiver.port.pop_front();
    return byte;
}

bool byteWaiting(const Receiver& receiver) { return !receiver.port.empty(); }

Tick nextArrival(const Receiver& receiver) {
    Tick next = never;
    if (receiver.sending && !receiver.queue.empty()) next = nextByteTick(receiver);
    if (receiver.simulated) next = std::min(next, receiver.nextSimSecond * ticksPerSecond);
    return next;
}

void advanceReceiver(Receiver& receiver, Tick until, std::string (*simulatedSecond)(long, long, long)) {
    for (;;) {
        if (receiver.sending && receiver.queue.empty()) receiver.sending = false;
        Tick next = nextArrival(receiver);
        if (next > until) return;
        Tick simTick = receiver.simulated ? receiver.nextSimSecond * ticksPerSecond : never;
        if (simTick == next) {
            if (receiver.answering && simulatedSecond) {
                queueBytes(receiver, simulatedSecond(receiver.nextSimSecond, receiver.simLongitude,
                                                     receiver.simLatitude));
                startSending(receiver, simTick);
            }
            ++receiver.nextSimSecond;
            continue;
        }
        unsigned char byte = receiver.queue.front();
        receiver.queue.pop_front();
        ++receiver.burstSent;
        deliver(receiver, byte);
    }
}

}  // namespace headless
