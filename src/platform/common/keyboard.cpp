// The key queue, the key events and the keyboard operations built on them.
//
// Both backends push presses into one queue; the program takes them out here. The rules for event
// keys live in one place (takeHeadEvents, takeEventsWhileWaitingForReceiver) so that a poll, a
// pause and a wait for the receiver treat f1-f10 and STOP alike.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include <sys/eventfd.h>
#include <unistd.h>

#include "../keyboard.h"
#include "backend.h"
#include "keyqueue.h"

namespace platform {

namespace {

std::deque<KeyPress> presses;
std::array<bool, eventKeyCount> eventsOn{};
std::array<bool, eventKeyCount> eventsHeld{};
// The presses of held events, in the order they were made.
std::deque<KeyPress> heldPresses;
std::array<void (*)(), eventKeyCount> hostActions{};
// The watchers of the waits, each run at every wait in the order they were added (the alarms'
// bell, the receiver read while a command is open).
std::array<void (*)(), 4> waitWatchers{};
// The longest each may wait between two of its runs while the program waits for a key.
std::array<double, 4> watcherSlices{};
bool watching = false;
// The ordinary keys taken at once (Escape for the alarms, the anchor watch's keys), each with its
// action.
struct AtOnceKey {
    char code = 0;
    bool (*action)() = nullptr;
};
std::array<AtOnceKey, 8> atOnceKeys{};
// While a line of text is typed, only Escape is taken at once: every other key is text.
bool textTyped = false;

bool takenAtOnce(const KeyPress& press) {
    if (press.isEvent || press.code.size() != 1) return false;
    const char code = press.code[0];
    if (textTyped && code != keyEscape) return false;
    for (const AtOnceKey& key : atOnceKeys)
        if (key.action && key.code == code) return key.action();
    return false;
}

// Presses made on other threads, waiting to join the queue on the program's thread. The flag lets
// the program's thread look without taking the lock; the descriptor wakes a backend's poll().
std::mutex arrivalsLock;
std::deque<KeyPress> arrivals;
std::atomic<bool> arrivalsWaiting{false};
std::once_flag arrivalDescriptorMade;
int arrivalDescriptor = -1;

// A wait for a key with a watcher is cut into waits this long, so that its alarms ring on time.
// The watchers stand packed from the first place (added at the first free one, the others moved
// up over one removed), so the first tells whether there are any.
bool anyWaitWatcher() { return waitWatchers[0] != nullptr; }

double watchedWaitSeconds() {
    double slice = 60.0;
    for (std::size_t i = 0; i < waitWatchers.size(); ++i)
        if (waitWatchers[i]) slice = std::min(slice, watcherSlices[i]);
    return slice;
}

}  // namespace

double watchedSliceSeconds() { return anyWaitWatcher() ? 1.0 : 1e9; }

bool waitsWatched() { return anyWaitWatcher(); }

namespace {

void makeArrivalDescriptor() {
    std::call_once(arrivalDescriptorMade, [] { arrivalDescriptor = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); });
}

bool isOn(EventKey key) {
    int index = eventIndex(key);
    return index >= 0 && index < eventKeyCount && eventsOn[index];
}

bool isHeld(EventKey key) {
    int index = eventIndex(key);
    return index >= 0 && index < eventKeyCount && eventsHeld[index];
}

// A press of an event key taken out of the queue: thrown when its event is on, kept when it is
// held, lost otherwise.
void takeEventPress(const KeyPress& press) {
    if (isOn(press.event)) throw KeyEvent{press.event};
    if (isHeld(press.event)) heldPresses.push_back(press);
}

// Takes the event keys standing at the head of the queue: the first whose event is on is taken
// (thrown); the others are kept or lost. Ordinary keys stop the search.
void takeHeadEvents() {
    takeKeysFromOtherThreads();
    while (!presses.empty() && presses.front().isEvent) {
        const KeyPress press = presses.front();
        presses.pop_front();
        takeEventPress(press);
    }
}

}  // namespace

void pushKeyPress(const KeyPress& press) {
    if (takenAtOnce(press)) return;
    if (press.isEvent) {
        int index = eventIndex(press.event);
        if (index >= 0 && index < eventKeyCount && hostActions[index]) {
            hostActions[index]();
            return;
        }
    }
    presses.push_back(press);
}

namespace {

// The presses that other threads have left, moved into the queue in the order they were made:
// apart from the look whether any wait, which every byte of a receiver's wait makes, so that the
// compiler puts the look in place.
[[gnu::noinline]] void takeArrivals() {
    std::deque<KeyPress> taken;
    {
        std::lock_guard<std::mutex> lock(arrivalsLock);
        taken.swap(arrivals);
        arrivalsWaiting.store(false, std::memory_order_relaxed);
        // Reading the counter makes the descriptor unreadable again until the next press.
        std::uint64_t count;
        if (arrivalDescriptor >= 0 && ::read(arrivalDescriptor, &count, sizeof count) < 0) count = 0;
    }
    for (const KeyPress& press : taken) pushKeyPress(press);
}

}  // namespace

// Moves the presses made on other threads into the queue, in the order they were made.
bool takeKeysFromOtherThreads() {
    if (!arrivalsWaiting.load(std::memory_order_acquire)) return false;
    takeArrivals();
    return true;
}

void pushKeyPressFromAnotherThread(const KeyPress& press) {
    makeArrivalDescriptor();
    std::lock_guard<std::mutex> lock(arrivalsLock);
    arrivals.push_back(press);
    arrivalsWaiting.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    // A write can only fail on a counter that is full, which is readable already.
    if (arrivalDescriptor >= 0 && ::write(arrivalDescriptor, &one, sizeof one) < 0) arrivalsWaiting.store(true);
}

int keyArrivalDescriptor() {
    makeArrivalDescriptor();
    return arrivalDescriptor;
}

void keepKeyForHost(EventKey key, void (*action)()) {
    int index = eventIndex(key);
    if (index >= 0 && index < eventKeyCount) hostActions[index] = action;
}

bool keyQueueEmpty() {
    takeKeysFromOtherThreads();
    return presses.empty();
}

void clearKeyQueue() {
    takeKeysFromOtherThreads();
    presses.clear();
    heldPresses.clear();
}

void takeEventsWhileWaitingForReceiver() {
    takeKeysFromOtherThreads();
    for (auto it = presses.begin(); it != presses.end();) {
        if (!it->isEvent) {
            ++it;
            continue;
        }
        const KeyPress press = *it;
        it = presses.erase(it);
        takeEventPress(press);
    }
}

void enableEvent(EventKey key, Switch state) {
    int index = eventIndex(key);
    if (index < 0 || index >= eventKeyCount) return;
    eventsOn[index] = state == Switch::On;
    if (!eventsHeld[index]) return;
    eventsHeld[index] = false;
    // The kept presses come first, as they were made before anything in the queue.
    for (auto it = heldPresses.rbegin(); it != heldPresses.rend(); ++it)
        if (it->event == key) presses.push_front(*it);
    std::erase_if(heldPresses, [key](const KeyPress& press) { return press.event == key; });
}

void holdEvent(EventKey key) {
    int index = eventIndex(key);
    if (index < 0 || index >= eventKeyCount) return;
    eventsOn[index] = false;
    eventsHeld[index] = true;
}

bool eventEnabled(EventKey key) { return isOn(key); }

void disableAllEvents() {
    eventsOn.fill(false);
    eventsHeld.fill(false);
    heldPresses.clear();
}

void stepBoundary() { takeHeadEvents(); }

void setWaitWatcher(void (*watcher)()) {
    waitWatchers.fill(nullptr);
    waitWatchers[0] = watcher;
    watcherSlices.fill(1.0);
}

void addWaitWatcher(void (*watcher)(), double sliceSeconds) {
    for (std::size_t i = 0; i < waitWatchers.size(); ++i) {
        if (waitWatchers[i] == watcher) return;
        if (!waitWatchers[i]) {
            waitWatchers[i] = watcher;
            watcherSlices[i] = sliceSeconds;
            return;
        }
    }
}

void removeWaitWatcher(void (*watcher)()) {
    // The others keep their order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < waitWatchers.size(); ++i) {
        if (waitWatchers[i] == watcher) continue;
        waitWatchers[kept] = waitWatchers[i];
        watcherSlices[kept++] = watcherSlices[i];
    }
    for (; kept < waitWatchers.size(); ++kept) waitWatchers[kept] = nullptr;
}

void watchWhileWaiting() {
    // The watchers' own waits (the bell) are no waits of their own.
    if (watching || !anyWaitWatcher()) return;
    watching = true;
    try {
        for (auto watcher : waitWatchers)
            if (watcher) watcher();
    } catch (...) {
        watching = false;
        throw;
    }
    watching = false;
}

void takeKeyAtOnce(char code, bool (*action)()) {
    for (AtOnceKey& key : atOnceKeys)
        if (key.action && key.code == code) {
            key.action = action;
            return;
        }
    if (!action) return;
    for (AtOnceKey& key : atOnceKeys)
        if (!key.action) {
            key = {code, action};
            return;
        }
}

void setTextTyped(bool typed) { textTyped = typed; }

std::string inkey() {
    takeHeadEvents();
    if (!presses.empty()) {
        std::string code = presses.front().code;
        presses.pop_front();
        return code;
    }
    watchWhileWaiting();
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
        watchWhileWaiting();
        backend().waitForKey(watchedWaitSeconds());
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
    // What rounding leaves of the slices is no wait: a clock that cannot tell it would never end.
    constexpr double leftOver = 1e-9;
    double remaining = seconds;
    while (remaining > leftOver) {
        watchWhileWaiting();
        double before = backend().elapsedSeconds();
        backend().waitForKey(std::min(remaining, watchedWaitSeconds()));
        double waited = backend().elapsedSeconds() - before;
        takeHeadEvents();
        if (!presses.empty()) return true;
        if (!backendInstalled()) return false;
        remaining -= std::clamp(waited, 0.0, remaining);
    }
    return false;
}

}  // namespace platform
