// The key queue, the key events and the keyboard operations built on them.
//
// Both backends push presses into one queue; the program takes them out here. The rules for event
// keys live in one place (takeHeadEvents, takeEventsWhileWaitingForReceiver) so that a poll, a
// pause and a wait for the receiver treat f1-f10 and STOP alike.
#include <algorithm>
#include <array>
#include <deque>

#include "../keyboard.h"
#include "backend.h"
#include "keyqueue.h"

namespace platform {

namespace {

std::deque<KeyPress> presses;
std::array<bool, eventKeyCount> eventsOn{};
std::array<void (*)(), eventKeyCount> hostActions{};

[[gnu::hot]] bool isOn(EventKey key) {
    int index = eventIndex(key);
    return index >= 0 && index < eventKeyCount && eventsOn[index];
}

// Takes the event keys standing at the head of the queue: a press whose event is off is lost, the
// first whose event is on is taken (thrown). Ordinary keys stop the search.
[[gnu::hot]] void takeHeadEvents() {
    while (!presses.empty() && presses.front().isEvent) {
        EventKey key = presses.front().event;
        presses.pop_front();
        if (isOn(key)) throw KeyEvent{key};
    }
}

}  // namespace

void pushKeyPress(const KeyPress& press) {
    if (press.isEvent) {
        int index = eventIndex(press.event);
        if (index >= 0 && index < eventKeyCount && hostActions[index]) {
            hostActions[index]();
            return;
        }
    }
    presses.push_back(press);
}

void keepKeyForHost(EventKey key, void (*action)()) {
    int index = eventIndex(key);
    if (index >= 0 && index < eventKeyCount) hostActions[index] = action;
}

[[gnu::hot]] bool keyQueueEmpty() { return presses.empty(); }

void clearKeyQueue() { presses.clear(); }

void takeEventsWhileWaitingForReceiver() {
    for (auto it = presses.begin(); it != presses.end();) {
        if (!it->isEvent) {
            ++it;
            continue;
        }
        EventKey key = it->event;
        it = presses.erase(it);
        if (isOn(key)) throw KeyEvent{key};
    }
}

[[gnu::hot]] void enableEvent(EventKey key, bool on) {
    int index = eventIndex(key);
    if (index >= 0 && index < eventKeyCount) eventsOn[index] = on;
}

bool eventEnabled(EventKey key) { return isOn(key); }

void disableAllEvents() { eventsOn.fill(false); }

[[gnu::hot]] void stepBoundary() { takeHeadEvents(); }

[[gnu::hot]] std::string inkey() {
    takeHeadEvents();
    if (!presses.empty()) {
        std::string code = presses.front().code;
        presses.pop_front();
        return code;
    }
    backend().waitFrame();
    return "";
}

std::string waitKey() {
    for (;;) {
        takeHeadEvents();
        if (!presses.empty()) {
            std::string code = presses.front().code;
            presses.pop_front();
            return code;
        }
        backend().waitForKey(60);
    }
}

bool keyWaiting() {
    takeHeadEvents();
    return !presses.empty();
}

bool pauseSeconds(double seconds) {
    takeHeadEvents();
    if (!presses.empty()) return true;
    if (!(seconds > 0)) return false;
    // The remaining time is measured, because a wait can also end on a
    // press that is then lost (an event key whose event is off).
    double remaining = seconds;
    while (remaining > 0) {
        double before = backend().elapsedSeconds();
        backend().waitForKey(remaining);
        double waited = backend().elapsedSeconds() - before;
        takeHeadEvents();
        if (!presses.empty()) return true;
        if (!backendInstalled()) return false;
        remaining -= std::clamp(waited, 0.0, remaining);
    }
    return false;
}

}  // namespace platform
