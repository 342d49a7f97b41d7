// The web view's watch over its connections: their number, their addresses, their time to ask.
#include "webguard.h"

#include <algorithm>
#include <map>

namespace platform::web {

ConnectionGuard::ConnectionGuard(GuardLimits limits) : limits_(limits) {}

// The caller must hold the lock. The pointer is good only until entries_ grows or shrinks; null
// means that the connection is already gone.
ConnectionGuard::Entry* ConnectionGuard::find(ConnectionId handle) {
    for (Entry& entry : entries_)
        if (entry.handle == handle) return &entry;
    return nullptr;
}

ConnectionGuard::Entry* ConnectionGuard::longestWaiting(const std::string& address) {
    Entry* oldest = nullptr;
    for (Entry& entry : entries_) {
        if (entry.state != State::Waiting || entry.closing || (!address.empty() && entry.address != address)) continue;
        // The strict comparison keeps the earlier entry when two came at the same instant.
        if (!oldest || entry.since < oldest->since) oldest = &entry;
    }
    return oldest;
}

// Only decides and marks; the newcomer is counted from opened on. A caller must therefore call
// opened before it asks for the next one, or both are given the same place.
ConnectionGuard::Admission ConnectionGuard::admit(const std::string& address) {
    std::lock_guard<std::mutex> guard(lock_);
    // Every open socket counts towards a bound of all of them, the ones on their way out too, so
    // that the sockets of the web view stay few whatever comes in.
    const int open = static_cast<int>(entries_.size());
    // With the default limits this is 40 + 12 = 52 sockets. At that number a newcomer is turned
    // away even if a waiting connection could have made room.
    if (open >= limits_.connections + limits_.perAddress) return {};
    int live = 0, ofAddress = 0;
    for (const Entry& entry : entries_) {
        if (entry.closing || entry.state == State::Refused) continue;
        ++live;
        if (entry.address == address) ++ofAddress;
    }
    Entry* room = nullptr;
    // The address's own bound comes first, so a client at its limit can only push out a connection
    // of its own. If all 12 are being answered it is turned away, however many places are free
    // overall.
    if (ofAddress >= limits_.perAddress) {
        if (!(room = longestWaiting(address))) return {};
    } else if (live >= limits_.connections) {
        if (!(room = longestWaiting(""))) return {};
    }
    Admission admission{true, std::nullopt};
    if (room) {
        // The entry stays until closed is called, but the mark keeps its place from being given
        // away twice and late from naming it again.
        room->closing = true;
        admission.close = room->handle;
    }
    return admission;
}

void ConnectionGuard::opened(ConnectionId handle, const std::string& address, GuardClock::time_point now) {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back(Entry{handle, address, now});
}

void ConnectionGuard::answering(ConnectionId handle) {
    std::lock_guard<std::mutex> guard(lock_);
    if (Entry* entry = find(handle)) entry->state = State::Answering;
}

void ConnectionGuard::refused(ConnectionId handle) {
    std::lock_guard<std::mutex> guard(lock_);
    if (Entry* entry = find(handle)) entry->state = State::Refused;
}

// A handle that is not in the table changes nothing, so a second call does no harm.
void ConnectionGuard::closed(ConnectionId handle) {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.handle == handle; }),
                   entries_.end());
}

std::vector<ConnectionId> ConnectionGuard::late(GuardClock::time_point now, GuardClock::time_point& next) {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<ConnectionId> due;
    next = now + limits_.askingTime;
    for (Entry& entry : entries_) {
        if (entry.state != State::Waiting || entry.closing) continue;
        // A connection opened at 10.0 s with 3000 ms to ask is due at 13.0 s exactly, not just
        // after it.
        const GuardClock::time_point end = entry.since + limits_.askingTime;
        if (end <= now) {
            entry.closing = true;
            due.push_back(entry.handle);
        } else {
            next = std::min(next, end);
        }
    }
    return due;
}

bool ConnectionGuard::startViewer(ConnectionId handle, std::optional<ConnectionId>& end) {
    std::lock_guard<std::mutex> guard(lock_);
    end.reset();
    Entry* self = find(handle);
    if (!self) return false;
    std::map<std::string, int> perAddress;
    int live = 0;
    for (const Entry& entry : entries_) {
        if (!entry.viewer || entry.viewerEnded) continue;
        ++live;
        ++perAddress[entry.address];
    }
    if (live >= limits_.viewers) {
        auto most = std::max_element(perAddress.begin(), perAddress.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
        // Five streams against the asker's three pass, since 5 is not less than 3 + 2, and leave
        // four each. Eight addresses with one stream each refuse a ninth, as 1 is less than 0 + 2.
        // Looking up an asker without streams adds a zero to the map, which leaves most valid.
        if (most == perAddress.end() || most->first == self->address || most->second < perAddress[self->address] + 2)
            return false;
        Entry* longest = nullptr;
        for (Entry& entry : entries_)
            if (entry.viewer && !entry.viewerEnded && entry.address == most->first &&
                (!longest || entry.viewerOrder < longest->viewerOrder))
                longest = &entry;
        // longest cannot be null here: most was counted from entries that meet the same
        // conditions. Its stream learns of the mark by asking viewerEnded.
        longest->viewerEnded = true;
        end = longest->handle;
    }
    self->viewer = true;
    // A running number instead of a time, so no two streams are equally old.
    self->viewerOrder = ++viewerCount_;
    return true;
}

void ConnectionGuard::endViewer(ConnectionId handle) {
    std::lock_guard<std::mutex> guard(lock_);
    if (Entry* entry = find(handle)) entry->viewer = false;
}

bool ConnectionGuard::viewerEnded(ConnectionId handle) {
    std::lock_guard<std::mutex> guard(lock_);
    Entry* entry = find(handle);
    // An unknown handle counts as ended, so a stream stops when its connection has left the table.
    return !entry || entry->viewerEnded;
}

int ConnectionGuard::connections() {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(entries_.size());
}

}  // namespace platform::web
