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
bool keyQueueEmpty();
void clearKeyQueue();

// Called while the program waits for the receiver: events are taken even behind ordinary keys.
void takeEventsWhileWaitingForReceiver();

}  // namespace platform
