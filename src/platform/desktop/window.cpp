#include "window.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "../common/keyqueue.h"
#include "../graphics.h"
#include "../screen/palette.h"
#include "../text.h"

namespace platform::desktop {

namespace {

void pushEvent(EventKey key) {
    KeyPress press;
    press.isEvent = true;
    press.event = key;
    pushKeyPress(press);
}

void pushCode(std::string code) {
    KeyPress press;
    press.code = std::move(code);
    pushKeyPress(press);
}

// The key codes of the keys that type no text.
const char* codeOfKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_UP: case SDLK_KP_8: return "\0H";
    case SDLK_DOWN: case SDLK_KP_2: return "\0P";
    case SDLK_LEFT: case SDLK_KP_4: return "\0K";
    case SDLK_RIGHT: case SDLK_KP_6: return "\0M";
    case SDLK_RETURN: case SDLK_KP_ENTER: return "\r";
    case SDLK_ESCAPE: return "\x1b";
    case SDLK_BACKSPACE: return "\b";
    default: return nullptr;
    }
}

}  // namespace

WindowSize fittingWindowSize(int requestedScale, std::string& notice) {
    constexpr int largestScale = 8;
    SDL_Rect usable{};
    // Without a usable area (no display answers) the window is made as asked, or at twice the size.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        const int scale = requestedScale > 0 ? requestedScale : 2;
        return {screenWidth * scale, screenHeight * scale};
    }
    const int fits = std::clamp(std::min(usable.w / screenWidth, usable.h / screenHeight), 1, largestScale);
    if (requestedScale > 0 && requestedScale <= fits) return {screenWidth * requestedScale, screenHeight * requestedScale};
    if (requestedScale == 0 && fits >= 2) return {screenWidth * fits, screenHeight * fits};
    const PictureArea area = pictureAreaIn(usable.w, usable.h);
    const WindowSize largest{std::max(area.width, screenWidth), std::max(area.height, screenHeight)};
    if (requestedScale > 0)
        notice = "--scale " + std::to_string(requestedScale) + " makes a window of " +
                 std::to_string(screenWidth * requestedScale) + " x " + std::to_string(screenHeight * requestedScale) +
                 ", larger than the display's " + std::to_string(usable.w) + " x " + std::to_string(usable.h) +
                 ": the window is " + std::to_string(largest.width) + " x " + std::to_string(largest.height);
    return largest;
}

bool openWindow(Window& window, WindowSize size, ScreenMode mode, const std::string& title, std::string& error) {
    // The window system's own image (shared memory on X11), not a texture of a GPU renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (mode == ScreenMode::FullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.width,
                                     size.height, flags);
    if (!window.window) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window.window, screenWidth, screenHeight);
    if (!SDL_GetWindowSurface(window.window)) {
        error = SDL_GetError();
        closeWindow(window);
        return false;
    }
    window.wholeWindow = true;
    return true;
}

void setWindowTitle(Window& window, const std::string& title) { SDL_SetWindowTitle(window.window, title.c_str()); }

ScreenMode toggleFullScreen(Window& window) {
    const bool fullScreen = SDL_GetWindowFlags(window.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window.window, fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    window.wholeWindow = true;
    return fullScreen ? ScreenMode::Windowed : ScreenMode::FullScreen;
}

bool fitWindowWithItsFrame(Window& window) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window.window, &top, &left, &bottom, &right) != 0) return true;
    if (top + left + bottom + right == 0) return false;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window.window)), &usable) != 0) return true;
    int width = 0, height = 0;
    SDL_GetWindowSize(window.window, &width, &height);
    const int roomWidth = usable.w - left - right, roomHeight = usable.h - top - bottom;
    if (width <= roomWidth && height <= roomHeight) return true;
    const PictureArea area = pictureAreaIn(roomWidth, roomHeight);
    const int newWidth = std::max(area.width, screenWidth), newHeight = std::max(area.height, screenHeight);
    SDL_SetWindowSize(window.window, newWidth, newHeight);
    SDL_SetWindowPosition(window.window, usable.x + left + std::max(0, (roomWidth - newWidth) / 2),
                          usable.y + top + std::max(0, (roomHeight - newHeight) / 2));
    window.wholeWindow = true;
    return true;
}

void closeWindow(Window& window) {
    if (window.window) SDL_DestroyWindow(window.window);
    window = Window{};
}

void windowNeedsRedraw(Window& window) { window.wholeWindow = true; }

namespace {

// Where the screen stands in the window: each dot `scale` pixels square, from `left`, `top`.
struct Placement {
    int scale, left, top;
};

// The window's pixel for each of the eight colours of the palette shown, in the surface's own
// format.
struct PixelsOfColours {
    Uint32 pixel[8];
    std::uint64_t pair[8];  // two pixels side by side, for a window at twice the size
    explicit PixelsOfColours(const SDL_PixelFormat* format) {
        const PaletteRgb& rgb = paletteColours(shownPalette());
        for (int colour = 0; colour < 8; ++colour) {
            pixel[colour] = SDL_MapRGB(format, rgb[colour][0], rgb[colour][1], rgb[colour][2]);
            pair[colour] = static_cast<std::uint64_t>(pixel[colour]) << 32 | pixel[colour];
        }
    }
    Uint32 of(std::uint8_t colour) const { return pixel[colour & 7]; }
};

void storePixels(std::uint8_t* to, std::uint64_t pixels) { std::memcpy(to, &pixels, sizeof pixels); }
void storePixel(std::uint8_t* to, Uint32 pixel) { std::memcpy(to, &pixel, sizeof pixel); }

// Draws dots x0 to x1 of dot row y, scaled, into a locked surface.
void drawDotRow(SDL_Surface* surface, const ScreenColours& colours, const PixelsOfColours& pixels,
                Placement at, int y, int x0, int x1) {
    const int scale = at.scale;
    const std::uint8_t* source = colours.data() + static_cast<std::size_t>(y) * screenWidth + x0;
    auto* firstLine = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(at.top + y * scale) * surface->pitch;
    if (surface->format->BytesPerPixel == 4) {
        std::uint8_t* out = firstLine + static_cast<std::size_t>(at.left + x0 * scale) * 4;
        const int pitch = surface->pitch;
        if (scale == 1) {
            for (int x = x0; x <= x1; ++x, out += 4) storePixel(out, pixels.of(*source++));
        } else if (scale == 2) {
            for (int x = x0; x <= x1; ++x, out += 8) {
                const std::uint64_t pair = pixels.pair[*source++ & 7];
                storePixels(out, pair);
                storePixels(out + pitch, pair);
            }
        } else {
            for (int x = x0; x <= x1; ++x) {
                const Uint32 pixel = pixels.of(*source++);
                for (int line = 0; line < scale; ++line)
                    for (int i = 0; i < scale; ++i) storePixel(out + line * pitch + i * 4, pixel);
                out += scale * 4;
            }
        }
        return;
    }
    for (int x = x0; x <= x1; ++x) {
        SDL_Rect dot{at.left + x * scale, at.top + y * scale, scale, 1};
        SDL_FillRect(surface, &dot, pixels.of(*source++));
    }
    // The other lines of the dot row are copies of the first.
    std::size_t bytes = static_cast<std::size_t>(x1 - x0 + 1) * scale * surface->format->BytesPerPixel;
    std::size_t offset = static_cast<std::size_t>(at.left + x0 * scale) * surface->format->BytesPerPixel;
    for (int i = 1; i < scale; ++i) std::memcpy(firstLine + i * surface->pitch + offset, firstLine + offset, bytes);
}

// The boxes of dots drawn into an area between whole factors, and the window's rectangles that
// changed.
void drawBetweenWholeFactors(Window& window, SDL_Surface* surface, const ScreenColours& colours, const PictureArea& area,
                             const std::array<ChangedBox, 25>& boxes, int boxCount, std::array<SDL_Rect, 25>& changed) {
    coverArea(window.coverage, area.width, area.height);
    const SDL_PixelFormat* format = surface->format;
    // Where the window's pixels are 32-bit RGB the area is drawn in place; elsewhere into a copy of
    // its own, converted into the window's format box by box.
    const bool inPlace = format->BytesPerPixel == 4 && format->Rloss == 0 && format->Gloss == 0 && format->Bloss == 0;
    PixelLayout layout;
    std::uint8_t* areaPixels;
    int pitch;
    if (inPlace) {
        layout = {format->Rshift, format->Gshift, format->Bshift};
        areaPixels = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(area.top) * surface->pitch +
                     static_cast<std::size_t>(area.left) * 4;
        pitch = surface->pitch;
    } else {
        window.converted.resize(static_cast<std::size_t>(area.width) * area.height);
        areaPixels = reinterpret_cast<std::uint8_t*>(window.converted.data());
        pitch = area.width * 4;
    }
    for (int i = 0; i < boxCount; ++i) {
        const PixelBox box = pixelsShowing(window.coverage, boxes[i]);
        drawCovered(colours, paletteColours(shownPalette()), window.coverage, layout, areaPixels, pitch, box);
        changed[i] = {area.left + box.x0, area.top + box.y0, box.x1 - box.x0 + 1, box.y1 - box.y0 + 1};
        if (!inPlace) {
            const std::size_t from = static_cast<std::size_t>(box.y0) * pitch + static_cast<std::size_t>(box.x0) * 4;
            auto* to = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(changed[i].y) * surface->pitch +
                       static_cast<std::size_t>(changed[i].x) * format->BytesPerPixel;
            SDL_ConvertPixels(changed[i].w, changed[i].h, SDL_PIXELFORMAT_RGB888, areaPixels + from, pitch, format->format,
                              to, surface->pitch);
        }
    }
}

}  // namespace

void showImage(Window& window, const ScreenUpdate& update) {
    const ScreenColours& colours = *update.colours;
    if (colours.size() < static_cast<std::size_t>(screenWidth * screenHeight)) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window.window);
    // The picture goes into the part of the surface that the window really shows.
    if (surface && window.wholeWindow && !x11WindowSize(window, window.shownWidth, window.shownHeight))
        window.shownWidth = window.shownHeight = 0;
    int shownWidth = surface ? surface->w : 0, shownHeight = surface ? surface->h : 0;
    if (window.shownWidth > 0) {
        shownWidth = std::min(shownWidth, window.shownWidth);
        shownHeight = std::min(shownHeight, window.shownHeight);
    }
    const PictureArea area = surface ? pictureAreaIn(shownWidth, shownHeight) : PictureArea{};
    if (!surface || area.width < screenWidth || area.height < screenHeight) {
        // What changed is not shown now: the next frame that can be shown draws everything.
        window.wholeWindow = true;
        return;
    }

    // Only the boxes of dots that changed (the running circles and the clock of the title screen
    // are far apart); all of it after an expose or resize.
    std::array<ChangedBox, 25> boxes;
    int boxCount = update.changedCount;
    bool whole = window.wholeWindow;
    if (whole) {
        boxes[0] = {0, 0, screenWidth - 1, screenHeight - 1};
        boxCount = 1;
    } else {
        boxes = update.changed;
        if (boxCount <= 0) return;
    }

    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    std::array<SDL_Rect, 25> changed;
    if (area.wholeFactor > 0) {
        const int scale = area.wholeFactor, left = area.left, top = area.top;
        const Placement placement{scale, left, top};
        const PixelsOfColours pixels(surface->format);
        for (int i = 0; i < boxCount; ++i) {
            const ChangedBox& box = boxes[i];
            const int x0 = box.x0, x1 = box.x1;
            for (int y = box.y0; y <= box.y1; ++y) drawDotRow(surface, colours, pixels, placement, y, x0, x1);
            changed[i] = {left + x0 * scale, top + box.y0 * scale, (x1 - x0 + 1) * scale, (box.y1 - box.y0 + 1) * scale};
        }
    } else {
        drawBetweenWholeFactors(window, surface, colours, area, boxes, boxCount, changed);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

    if (whole) {
        SDL_UpdateWindowSurface(window.window);
    } else {
        SDL_UpdateWindowSurfaceRects(window.window, changed.data(), boxCount);
    }
    window.wholeWindow = false;
}

EventEffect takeEvent(const SDL_Event& event) {
    EventEffect effect;
    switch (event.type) {
    case SDL_QUIT:
        // Closing the window is the STOP key: the program ends through its closing sequence.
        pushEvent(EventKey::Stop);
        effect.closeRequested = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESTORED)
            effect.redrawNeeded = true;
        break;
    case SDL_KEYDOWN: {
        SDL_Keycode key = event.key.keysym.sym;
        bool repeat = event.key.repeat != 0;
        effect.keyPressed = !repeat;
        if (key == SDLK_F11) {
            // A control of the window: the program never sees it, and it ends no wait for a key.
            effect.keyPressed = false;
            effect.fullScreenToggled = !repeat;
        } else if (key >= SDLK_F1 && key <= SDLK_F10) {
            if (!repeat) pushEvent(static_cast<EventKey>(static_cast<int>(EventKey::F1) + (key - SDLK_F1)));
        } else if (key == SDLK_F12) {
            if (!repeat) pushEvent(EventKey::F12);
        } else if (key == SDLK_PAUSE || ((event.key.keysym.mod & KMOD_CTRL) && key == SDLK_c)) {
            if (!repeat) pushEvent(EventKey::Stop);
        } else if (key >= SDLK_KP_1 && key <= SDLK_KP_9 && (event.key.keysym.mod & KMOD_NUM)) {
            // With Num Lock on, the keypad types digits (as text input).
        } else if (const char* code = codeOfKey(key)) {
            // Cursor key codes start with a 0 byte, so their length is given.
            pushCode(std::string(code, code[0] == '\0' ? 2 : 1));
        }
        break;
    }
    case SDL_TEXTINPUT:
        // Typed text, as the input method gives it (half-width katakana included): one key code
        // for each Shift-JIS byte.
        for (char byte : sjis(event.text.text)) pushCode(std::string(1, byte));
        break;
    default:
        break;
    }
    return effect;
}

}  // namespace platform::desktop
