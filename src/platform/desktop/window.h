// The desktop window: the 640 x 400 screen in the largest area of its shape that fits the window
// (see screen/fitting.h), and the keys typed into it.
#pragma once

#include <string>

#include <SDL.h>

#include "../screen/fitting.h"
#include "../screen/render.h"

namespace platform::desktop {

// The screen is scaled into the window's own surface and only the part that changed since the
// last frame is sent to the display: no GPU renderer, whose software fallback under a plain X
// server costs far more than the picture itself.
struct Window {
    SDL_Window* window = nullptr;
    bool wholeWindow = true;  // the next frame redraws everything (new, exposed or resized)
    AreaCoverage coverage;    // for an area between whole factors
    std::vector<std::uint32_t> converted;  // the area's pixels, for a window whose pixels are not 32-bit RGB
    // The window's size as the X server really made it, read at each whole redraw (0 before, or
    // off X11): without a window manager nothing carries out full screen, and SDL's surface is
    // then the display's size while the window shown is smaller.
    int shownWidth = 0, shownHeight = 0;
};

struct WindowSize {
    int width, height;
};

// The window's first size. `requestedScale` 0: the largest whole factor of 640 x 400 that fits
// the display's usable area, or where not even twice the size fits, the largest area of the
// screen's shape that does. Else that factor, or where it does not fit, the largest area that
// does, told in `notice`.
WindowSize fittingWindowSize(int requestedScale, std::string& notice);

enum class ScreenMode { Windowed, FullScreen };

// Opens a resizable window of `size` with `title`; on failure returns false with the reason in
// `error`.
bool openWindow(Window& window, WindowSize size, ScreenMode mode, const std::string& title, std::string& error);
void closeWindow(Window& window);
// Between full screen (the desktop's own size) and the window it was; gives the mode switched to.
ScreenMode toggleFullScreen(Window& window);
void setWindowTitle(Window& window, const std::string& title);
// A window whose frame (the window manager's title bar and borders) would stand out of the
// display's usable area is made smaller, to the largest of the screen's shape that fits with its
// frame: so the bottom row of the screen, the function-key row, is never off the display. False
// while the frame is not known yet (it is known once the window manager has framed the window).
bool fitWindowWithItsFrame(Window& window);
// Shows the screen in the largest area of its shape that fits, letterboxed in black: the parts
// that changed, or all of it when the window needs a redraw.
void showImage(Window& window, const ScreenUpdate& update);
// The window was exposed or resized: the next frame draws it whole.
void windowNeedsRedraw(Window& window);

// The file descriptor of the X server connection of the window, or -1 when it is not on X11.
int x11ConnectionOf(const Window& window);
// The X display of the window (an Xlib Display), or null when it is not on X11.
void* x11DisplayOf(const Window& window);
// The size of the window on the X server, which SDL may not know (a full screen request that no
// window manager carried out); false when it is not on X11 or cannot be read.
bool x11WindowSize(const Window& window, int& width, int& height);
// Whether the X display has events waiting: those Xlib has read already (a frame's round trip
// brings them in with its reply) and those the connection holds, read without waiting.
bool x11EventsWaiting(void* display);

// What an SDL event meant for the program, besides the key presses it queued.
struct EventEffect {
    bool keyPressed = false;     // any key went down (ends the waits at the end of the program)
    bool closeRequested = false; // the window was closed (or the process was asked to stop)
    bool redrawNeeded = false;   // the window was exposed or resized
    bool fullScreenToggled = false;  // F11, a control of the window, not a key of the program
};

// Turns an SDL event into key presses on the shared queue: f1-f10 and STOP (Pause/Break, Ctrl+C,
// closing the window) as events, the cursor keys, Return, Escape and BS by their codes, typed text
// as Shift-JIS bytes, one key code a byte.
EventEffect takeEvent(const SDL_Event& event);

}  // namespace platform::desktop
