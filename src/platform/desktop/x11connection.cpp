// Kept apart from the rest of the backend: the X11 headers define names (KeyPress, Status) that
// clash with the program's own.
#include <SDL_syswm.h>

#include "window.h"

namespace platform::desktop {

// The Display travels as void* so that window.h needs no Xlib header; a window not yet opened also
// gives null.
void* x11DisplayOf(const Window& window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the struct, and the query fails if it is left unset.
    SDL_VERSION(&info.version);
    if (window.window && SDL_GetWindowWMInfo(window.window, &info) && info.subsystem == SDL_SYSWM_X11)
        return info.info.x11.display;
#else
    (void)window;
#endif
    return nullptr;
}

int x11ConnectionOf(const Window& window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (void* display = x11DisplayOf(window)) return ConnectionNumber(static_cast<Display*>(display));
#else
    (void)window;
#endif
    return -1;
}

// A failed query leaves both outputs untouched, but a zero size is stored before false is
// returned.
bool x11WindowSize(const Window& window, int& width, int& height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window.window || !SDL_GetWindowWMInfo(window.window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return width > 0 && height > 0;
#else
    (void)window;
    (void)width;
    (void)height;
    return false;
#endif
}

bool x11EventsWaiting(void* display) {
#if defined(SDL_VIDEO_DRIVER_X11)
    // Events already in Xlib's queue are counted first; only if there are none is the connection
    // read, without blocking or flushing output.
    return display && XEventsQueued(static_cast<Display*>(display), QueuedAfterReading) > 0;
#else
    (void)display;
    // Here even a null display gives true, where the X11 branch gives false.
    return true;
#endif
}

}  // namespace platform::desktop
