// The web view's watch over its connections (webfront.h): how many it keeps, from whom, and for
// how long one may take to ask. A stranger on the boat's network must never take the page from the
// helm nor the plotter's own files and sockets: so the connections are few in all and per client
// address, a connection that has not sent its whole request within seconds is closed, and when the
// places are taken a newcomer takes the place of the connection that has waited longest without
// asking, while the ones being answered (a page watching the screen) keep theirs.
//
// The table is bookkeeping only: it names connections by a number that the door gives each (never
// their socket's, which is taken again as soon as it is closed) and tells its caller which to
// close, so that it can be tried without sockets.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::web {

struct GuardLimits {
    int connections = 40;  // at once, from every address together
    int perAddress = 12;   // at once from one client address (eight pages watching, and their loads)
    int viewers = 8;       // streams of the screen at once
    std::chrono::milliseconds askingTime{3000};  // to send a whole request from the connection on
};

using GuardClock = std::chrono::steady_clock;
using ConnectionId = std::uint64_t;

class ConnectionGuard {
public:
    explicit ConnectionGuard(GuardLimits limits = {});

    // Whether a new connection from `address` may come in, and the waiting connection to close
    // first to make room for it (the one of that address, or of all, that has waited longest).
    struct Admission {
        bool admitted = false;
        std::optional<ConnectionId> close;
    };
    Admission admit(const std::string& address);
    // A connection that came in and waits for its request; one whose request is being answered;
    // one refused, whose socket is still open while its answer leaves; and its end.
    void opened(ConnectionId handle, const std::string& address, GuardClock::time_point now);
    void answering(ConnectionId handle);
    void refused(ConnectionId handle);
    void closed(ConnectionId handle);
    // The waiting connections that have not sent a whole request in time, to be closed, and when
    // the next will be due (`next`, a while off when none waits).
    std::vector<ConnectionId> late(GuardClock::time_point now, GuardClock::time_point& next);

    // A stream of the screen for the connection `handle`: false when the viewers' places are all
    // taken and none is given up. An address that holds more streams than the asker's by two or
    // more gives up its longest watching one (`end`, to be closed), so that one client cannot take
    // every place from another.
    bool startViewer(ConnectionId handle, std::optional<ConnectionId>& end);
    void endViewer(ConnectionId handle);
    // Whether the stream of `handle` was given up for another's (it then stops at once).
    bool viewerEnded(ConnectionId handle);

    int connections();

private:
    enum class State { Waiting, Answering, Refused };
    struct Entry {
        ConnectionId handle;
        std::string address;
        GuardClock::time_point since;
        State state = State::Waiting;
        bool closing = false;  // told to be closed, not closed yet
        bool viewer = false;
        bool viewerEnded = false;
        std::uint64_t viewerOrder = 0;
    };
    Entry* find(ConnectionId handle);
    // The waiting connection of `address` (of any when empty) that has waited longest.
    Entry* longestWaiting(const std::string& address);

    GuardLimits limits_;
    std::mutex lock_;
    std::vector<Entry> entries_;
    std::uint64_t viewerCount_ = 0;
};

}  // namespace platform::web
