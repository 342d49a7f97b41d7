// The desktop window: the 640 x 400 screen scaled by a whole factor, and the keys typed into it.
#pragma once

#include <string>

#include <SDL.h>

#include "../screen/render.h"

namespace platform::desktop {

// The screen is scaled into the window's own surface and only the part that changed since the
// last frame is sent to the display: no GPU renderer, whose software fallback under a plain X
// server costs far more than the picture itself.
struct Window {
    SDL_Window* window = nullptr;
    bool wholeWindow = true;  // the next frame redraws everything (new, exposed or resized)
};

// The whole factor of 640 x 400 for the window: the largest whose window fits the display's usable
// area when `requested` is 0, else `requested` held to that largest. A factor that had to be held
// is told in `notice`.
int fittingScale(int requested, std::string& notice);
// Opens a window of 640 x 400 times `scale` with `title`; on failure returns false with the reason
// in `error`.
bool openWindow(Window& window, int scale, const std::string& title, std::string& error);
void closeWindow(Window& window);
// Shows the screen, scaled by the largest whole factor that fits, letterboxed in black: the parts
// that changed, or all of it when the window needs a redraw.
void showImage(Window& window, const ScreenUpdate& update);
// The window was exposed or resized: the next frame draws it whole.
void windowNeedsRedraw(Window& window);

// The file descriptor of the X server connection of the window, or -1 when it is not on X11.
int x11ConnectionOf(const Window& window);
// The X display of the window (an Xlib Display), or null when it is not on X11.
void* x11DisplayOf(const Window& window);
// Whether the X display has events waiting: those Xlib has read already (a frame's round trip
// brings them in with its reply) and those the connection holds, read without waiting.
bool x11EventsWaiting(void* display);

// What an SDL event meant for the program, besides the key presses it queued.
struct EventEffect {
    bool keyPressed = false;     // any key went down (ends the waits at the end of the program)
    bool closeRequested = false; // the window was closed (or the process was asked to stop)
    bool redrawNeeded = false;   // the window was exposed or resized
};

// Turns an SDL event into key presses on the shared queue: f1-f10 and STOP (Pause/Break, Ctrl+C,
// closing the window) as events, the cursor keys, Return, Escape and BS by their codes, typed text
// as Shift-JIS bytes, one key code a byte.
EventEffect takeEvent(const SDL_Event& event);

}  // namespace platform::desktop
