// Kept apart from the rest of the backend: the X11 headers define names (KeyPress, Status) that
// clash with the program's own.
#include <SDL_syswm.h>

#include "window.h"

namespace platform::desktop {

int x11ConnectionOf(const Window& window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window.window && SDL_GetWindowWMInfo(window.window, &info) && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

}  // namespace platform::desktop
