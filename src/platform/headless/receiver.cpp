// The headless receiver's timing.
#include "receiver.h"

#include <algorithm>
#include <cmath>

namespace headless {

namespace {


// The tick at which byte `number` (from 1) of the current burst arrives.
Tick byteTick(const Receiver& receiver, long number) {
    // At the wire's own speed a byte takes one tick: no floating point for the common case.
    if (receiver.speedFactor == 1) return receiver.burstStart + std::max<Tick>(1, number);
    double offset = std::ceil(number / receiver.speedFactor - 1e-9);
    return receiver.burstStart + std::max<Tick>(1, static_cast<Tick>(offset));
}

// How many bytes of the current burst have arrived by `until`, counting those already sent.
long bytesArrivedBy(const Receiver& receiver, Tick until) {
    if (until - receiver.burstStart < 1) return 0;
    if (receiver.speedFactor == 1) return static_cast<long>(until - receiver.burstStart);
    auto count = static_cast<long>(std::floor((until - receiver.burstStart + 1e-9) * receiver.speedFactor));
    // The floating-point guess settled against the exact arrival times.
    while (count > 0 && byteTick(receiver, count) > until) --count;
    while (byteTick(receiver, count + 1) <= until) ++count;
    return count;
}

// Moves the next `count` queued bytes into the port's buffer, or loses them when the port is
// closed or full.
void deliver(Receiver& receiver, std::size_t count) {
    std::size_t room = receiver.portOpen && receiver.port.size() < portBufferBytes
                           ? portBufferBytes - receiver.port.size()
                           : 0;
    std::size_t kept = std::min(count, room);
    if (count == 1) {
        // A program that reads as fast as the bytes come takes them one at a time.
        if (kept == 1) receiver.port.push_back(receiver.queue.front());
        receiver.queue.pop_front();
    } else {
        auto first = receiver.queue.begin();
        receiver.port.insert(receiver.port.end(), first, first + static_cast<std::ptrdiff_t>(kept));
        receiver.queue.erase(first, first + static_cast<std::ptrdiff_t>(count));
    }
    receiver.bytesLost += static_cast<long>(count - kept);
    receiver.burstSent += static_cast<long>(count);
}

constexpr std::size_t logPieceBytes = 1 << 16;

// Keeps a piece of the log in the queue while the log lasts; at its end, what waited behind it
// follows.
void refill(Receiver& receiver) {
    if (!receiver.log || receiver.queue.size() >= logPieceBytes / 4) return;
    unsigned char piece[logPieceBytes];
    std::size_t got = std::fread(piece, 1, sizeof piece, receiver.log.get());
    receiver.queue.insert(receiver.queue.end(), piece, piece + got);
    if (got < sizeof piece) {
        receiver.log.reset();
        receiver.queue.insert(receiver.queue.end(), receiver.afterLog.begin(), receiver.afterLog.end());
        receiver.afterLog.clear();
    }
}

// Bytes for the transmitter's queue: behind the log while it is still being read.
template <typename Iterator>
void appendToQueue(Receiver& receiver, Iterator first, Iterator last) {
    auto& target = receiver.log ? receiver.afterLog : receiver.queue;
    target.insert(target.end(), first, last);
}

}  // namespace

Tick ticksFromSeconds(double seconds) {
    if (!(seconds > 0)) return 0;
    double ticks = std::round(seconds * ticksPerSecond);
    return ticks > 1e15 ? Tick{1000000000000000} : static_cast<Tick>(ticks);
}

void queueBytes(Receiver& receiver, const std::string& bytes, Listening listening) {
    if (receiver.sending && listening == Listening::No) {
        receiver.held.insert(receiver.held.end(), bytes.begin(), bytes.end());
    } else {
        appendToQueue(receiver, bytes.begin(), bytes.end());
    }
}

void queueLog(Receiver& receiver, std::FILE* log) {
    receiver.log.reset(log);
    refill(receiver);
}

void startSending(Receiver& receiver, Tick now) {
    if (receiver.sending || !receiver.answering || receiver.queue.empty()) return;
    receiver.sending = true;
    receiver.burstStart = now;
    receiver.burstSent = 0;
}

void noteEmptyRead(Receiver& receiver, Tick now) {
    if (!receiver.held.empty()) {
        appendToQueue(receiver, receiver.held.begin(), receiver.held.end());
        receiver.held.clear();
    }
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

std::optional<unsigned char> takeNextArrival(Receiver& receiver, Tick& now, Tick until) {
    // Only the plain case: one burst at the wire's speed into an open, empty port, nothing else.
    if (receiver.simulated || !receiver.sending || receiver.queue.empty() || receiver.speedFactor != 1 ||
        !receiver.portOpen || !receiver.port.empty())
        return std::nullopt;
    const Tick arrival = byteTick(receiver, receiver.burstSent + 1);
    if (arrival > until) return std::nullopt;
    now = arrival;
    const unsigned char byte = receiver.queue.front();
    receiver.queue.pop_front();
    ++receiver.burstSent;
    return byte;
}

void takeArrivalsBeforeLineEnd(Receiver& receiver, Tick& now, Tick wait, Tick latest, std::string& bytes,
                               std::size_t maxBytes) {
    // The same plain case as takeNextArrival's.
    if (receiver.simulated || !receiver.sending || receiver.speedFactor != 1 || !receiver.portOpen ||
        !receiver.port.empty())
        return;
    while (bytes.size() < maxBytes && !receiver.queue.empty()) {
        const unsigned char byte = receiver.queue.front();
        if (byte == '\r' || byte == '\n') return;
        const Tick arrival = byteTick(receiver, receiver.burstSent + 1);
        if (arrival > std::min(now + wait, latest)) return;
        now = arrival;
        receiver.queue.pop_front();
        ++receiver.burstSent;
        bytes += static_cast<char>(byte);
    }
}

Tick nextArrival(const Receiver& receiver) {
    Tick next = never;
    if (receiver.sending && !receiver.queue.empty()) next = byteTick(receiver, receiver.burstSent + 1);
    if (receiver.simulated) next = std::min(next, receiver.nextSimSecond * ticksPerSecond);
    return next;
}

void advanceReceiver(Receiver& receiver, Tick until, const SimulatedSecond& simulatedSecond) {
    for (;;) {
        refill(receiver);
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
        // Every byte that arrives before the simulator's next second (or by `until`) at once.
        Tick last = std::min(until, simTick == never ? never : simTick - 1);
        long due = bytesArrivedBy(receiver, last) - receiver.burstSent;
        deliver(receiver, std::min<std::size_t>(std::max<long>(due, 1), receiver.queue.size()));
    }
}

}  // namespace headless
