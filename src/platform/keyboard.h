// The keyboard: key codes read without waiting, and f1-f10 and STOP as events.
//
// Key codes: one byte for ordinary keys (Return 13, Escape 27, BS 8, space 32, typed characters one
// Shift-JIS byte each); two bytes for the cursor keys, a 0 byte and then 72 up, 80 down, 75 left,
// 77 right. f1-f10 and STOP are never key codes: they are events.
//
// Presses wait in one queue in the order they were made. An event key whose event is on is taken at
// a step boundary (the start of every platform operation) when it stands at the head of the queue;
// while the program waits for the receiver it is taken even with ordinary keys before it, which stay
// queued. Taking an event throws KeyEvent. A press of an event key whose event is off is lost,
// unless the event is held: then the press is kept and taken once the event is on again.
#pragma once

#include <string>
#include <string_view>

#include "failure.h"

namespace platform {

constexpr char keyReturn = 13;
constexpr char keyEscape = 27;
constexpr char keyBackspace = 8;
constexpr char keySpace = 32;
constexpr int keyUp = 72;
constexpr int keyDown = 80;
constexpr int keyLeft = 75;
constexpr int keyRight = 77;

// The arrow keys as the screens steered by them tell them apart.
enum class Arrow { None, Up, Down, Left, Right };
// The arrow of a code's byte: 72 up, 80 down, 75 left, 77 right.
inline Arrow arrowOfByte(unsigned char byte) {
    switch (byte) {
    case keyUp: return Arrow::Up;
    case keyDown: return Arrow::Down;
    case keyLeft: return Arrow::Left;
    case keyRight: return Arrow::Right;
    default: return Arrow::None;
    }
}
// The arrow of a two-byte cursor-key code, by its second byte; None for any other code.
inline Arrow arrowOf(std::string_view code) {
    return code.size() == 2 ? arrowOfByte(static_cast<unsigned char>(code[1])) : Arrow::None;
}
// The arrow as the title screen reads a key: by the code's last byte, whatever its length.
inline Arrow arrowOfLastByte(std::string_view code) {
    return code.empty() ? Arrow::None : arrowOfByte(static_cast<unsigned char>(code.back()));
}

// The next key code, or "" when there is none (after waiting one frame, 1/60 s).
std::string inkey();
// Waits for a key and returns its code.
std::string waitKey();
// True when a key code is waiting (does not take it, does not wait).
bool keyWaiting();

// Switches the event of a key on or off. Switched on, it takes first the presses kept while it
// was held.
enum class Switch { Off, On };
void enableEvent(EventKey key, Switch state);
// Switches the event of a key off for a while: its presses meanwhile are kept, in order, for
// when it is on again.
void holdEvent(EventKey key);
bool eventEnabled(EventKey key);
void disableAllEvents();

// Keeps an event key for an action of its own instead of the program's events (f5 cycling the
// window's palette, a key that an addition takes at once): its presses never join the queue and
// run `action` at once, whatever the program is doing. A null action gives the key back.
void keepKeyForHost(EventKey key, void (*action)());

// A step boundary: takes a pending event (throws KeyEvent). Every platform operation starts with one.
void stepBoundary();

// Work done at every wait of the program, whatever it waits for (a poll that finds no key, a wait
// for a key, a pause, each slice of a wait for the receiver): the alarms of the additions ring
// from there. The watcher may sound the bell; it must not wait. None by default.
// setWaitWatcher makes it the one watcher (none for null); addWaitWatcher adds one after those
// set (up to four, each once), removeWaitWatcher takes one away. They run in that order. A wait
// for a key runs them at least once a second, or every `sliceSeconds` of the watcher that asks
// for less (the receiver read while a command is open, so that a fix goes on at once).
void setWaitWatcher(void (*watcher)());
void addWaitWatcher(void (*watcher)(), double sliceSeconds = 1.0);
void removeWaitWatcher(void (*watcher)());
// Runs the wait watcher; for the waits of the other platform units.
void watchWhileWaiting();

// Takes a press of an ordinary key (Escape) at once as it is made, wherever the program is: the
// action runs, and the press joins the queue only when the action says it was no answer (false).
// A null action gives the key back to the queue.
void takeKeyAtOnce(char code, bool (*action)());
// While a line of text is typed (inputLine), every key but Escape is text, never taken at once.
void setTextTyped(bool typed);

// Waits `seconds`, ended early by a key press (the key stays queued). Events are taken while it
// waits. Returns true when a key ended it.
bool pauseSeconds(double seconds);

}  // namespace platform
