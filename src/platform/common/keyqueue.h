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
// Keeps an event key for the host instead of the program (f5 cycling the window's palette): its
// presses never join the queue and run `action` at once, whatever the program is doing. A null
// action gives the key back to the program.
void keepKeyForHost(EventKey key, void (*action)());
bool keyQueueEmpty();
void clearKeyQueue();

// Called while the program waits for the receiver: events are taken even behind ordinary keys.
void takeEventsWhileWaitingForReceiver();

}  // namespace platform
