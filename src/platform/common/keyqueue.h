// The queue of key presses that both backends feed the same way.
#pragma once

#include <string>

#include "../failure.h"

namespace platform {

struct KeyPress {
    bool isEvent = false;
    EventKey event = EventKey::F1;  // when isEvent
    std::string code;               // key code otherwise (see keyboard.h)
};

void pushKeyPress(const KeyPress& press);
// For a press made on another thread (a key of the web page): it waits aside under a lock and
// joins the queue, in the order made, the next time the program's thread looks at the queue. The
// program's thread is never held up by the other threads beyond that lock.
void pushKeyPressFromAnotherThread(const KeyPress& press);
// A descriptor that is readable while presses from another thread wait to join the queue, for a
// backend that sleeps in poll(); -1 when it cannot be made (the backend then looks now and then).
int keyArrivalDescriptor();
// Moves the presses made on other threads into the queue now (every look at the queue does so
// too); true when there were any. Costs nothing when there are none.
bool takeKeysFromOtherThreads();
bool keyQueueEmpty();
void clearKeyQueue();

// The longest wait between two calls of the wait watcher while one is set (keyboard.h); long
// enough for any wait without one.
double watchedSliceSeconds();
// Whether any wait watcher is set.
bool waitsWatched();

// Called while the program waits for the receiver: events are taken even behind ordinary keys.
void takeEventsWhileWaitingForReceiver();

}  // namespace platform
