// The receiver of the headless backend in virtual time: a transmitter that sends queued bytes at
// the wire speed, and the port's buffer that keeps what arrives while the port is open.
//
// Time is counted in ticks of 1/480 s, the time one byte takes on the wire at 4800 baud 8N1, so
// arrival times are exact and a burst's byte i arrives i + 1 ticks after the burst starts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace headless {

using Tick = std::int64_t;
constexpr Tick ticksPerSecond = 480;
constexpr Tick ticksPerFrame = ticksPerSecond / 60;
constexpr Tick never = std::numeric_limits<Tick>::max();

// Whole ticks for a number of seconds, rounded to the nearest tick.
Tick ticksFromSeconds(double seconds);

struct Receiver {
    // What waits to be sent, and whether the transmitter is sending it.
    std::deque<unsigned char> queue;
    // A recorded log is read from its file a piece at a time as it is sent, so that a long log
    // is never held whole; what the script gives meanwhile waits behind the rest of the log.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> log{nullptr, std::fclose};
    std::deque<unsigned char> afterLog;
    // What the script gave while the transmitter was still busy with an earlier burst and the
    // program was not listening: it waits for the next read that finds the port empty, so that a
    // reopening of the port cannot swallow it.
    std::deque<unsigned char> held;
    bool sending = false;
    Tick burstStart = 0;   // the tick at which the current burst started
    long burstSent = 0;    // bytes of the current burst sent so far
    double speedFactor = 1;
    bool answering = true;
    bool sendingWhenSilenced = false;

    // The simulated receiver: one second's sentences at every whole second.
    bool simulated = false;
    long simLongitude = 0, simLatitude = 0;
    long nextSimSecond = 0;

    // The port: bytes that arrived while it was open and were not read yet.
    bool portOpen = false;
    std::deque<unsigned char> port;
    long bytesLost = 0;
};

// A real port's buffer is finite: bytes past this many unread ones are lost.
constexpr std::size_t portBufferBytes = 1 << 16;

enum class Listening { Yes, No };
// Appends bytes to the queue. A transmitter that is sending goes on with them when the program
// listens; otherwise they are held until it does.
void queueBytes(Receiver& receiver, const std::string& bytes, Listening listening = Listening::Yes);
// Sends the file that is open for reading (a recorded log) next, read as it goes out.
void queueLog(Receiver& receiver, std::FILE* log);
// Starts sending at `now` (the file source, and a read that finds the port empty).
void startSending(Receiver& receiver, Tick now);
// A read found the port empty: the transmitter starts on what is queued.
void noteEmptyRead(Receiver& receiver, Tick now);
// `receiver off` / `receiver on`.
void setAnswering(Receiver& receiver, bool on, Tick now);

void openPort(Receiver& receiver);
void closePort(Receiver& receiver);
std::optional<unsigned char> takeByte(Receiver& receiver);
bool byteWaiting(const Receiver& receiver);

// When the next thing the receiver does is a byte arriving by `until`, into an empty port that
// nothing else will fill first: moves `now` to its arrival and returns it, as advanceReceiver and
// takeByte would. Otherwise nothing changes and it returns nothing.
std::optional<unsigned char> takeNextArrival(Receiver& receiver, Tick& now, Tick until);
// takeNextArrival again and again while each byte arrives within `wait` of the time before and
// by `latest`, appending the bytes, until `bytes` holds maxBytes or the next byte is a CR or LF.
void takeArrivalsBeforeLineEnd(Receiver& receiver, Tick& now, Tick wait, Tick latest, std::string& bytes,
                               std::size_t maxBytes);

// The tick of the next thing the receiver does (a byte arrives, a simulated second begins).
Tick nextArrival(const Receiver& receiver);
// Lets time pass up to `until`: every byte that arrives by then is delivered (or lost).
// `simulatedSecond` gives the simulator's bytes for a second of its run, from its start position.
using SimulatedSecond = std::function<std::string(long second, long startLongitude, long startLatitude)>;
void advanceReceiver(Receiver& receiver, Tick until, const SimulatedSecond& simulatedSecond);

}  // namespace headless
