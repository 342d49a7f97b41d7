#include "window.h"

#include "../common/keyqueue.h"
#include "../text.h"

namespace platform::desktop {

namespace {

constexpr int screenWidth = 640;
constexpr int screenHeight = 400;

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

bool openWindow(Window& window, int scale, std::string& error) {
    // Sharp dots: every screen dot becomes a whole square of window pixels.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    window.window = SDL_CreateWindow("navigator", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     screenWidth * scale, screenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (!window.window) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window.window, screenWidth, screenHeight);
    window.renderer = SDL_CreateRenderer(window.window, -1, 0);
    if (!window.renderer) window.renderer = SDL_CreateRenderer(window.window, -1, SDL_RENDERER_SOFTWARE);
    if (!window.renderer) {
        error = SDL_GetError();
        closeWindow(window);
        return false;
    }
    SDL_RenderSetLogicalSize(window.renderer, screenWidth, screenHeight);
    SDL_RenderSetIntegerScale(window.renderer, SDL_TRUE);
    window.texture = SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                       screenWidth, screenHeight);
    if (!window.texture) {
        error = SDL_GetError();
        closeWindow(window);
        return false;
    }
    return true;
}

void closeWindow(Window& window) {
    if (window.texture) SDL_DestroyTexture(window.texture);
    if (window.renderer) SDL_DestroyRenderer(window.renderer);
    if (window.window) SDL_DestroyWindow(window.window);
    window = Window{};
}

void showImage(Window& window, const Image& image) {
    if (image.width == screenWidth && image.height == screenHeight &&
        image.rgb.size() >= static_cast<std::size_t>(screenWidth * screenHeight * 3))
        SDL_UpdateTexture(window.texture, nullptr, image.rgb.data(), screenWidth * 3);
    SDL_SetRenderDrawColor(window.renderer, 0, 0, 0, 255);
    SDL_RenderClear(window.renderer);
    SDL_RenderCopy(window.renderer, window.texture, nullptr, nullptr);
    SDL_RenderPresent(window.renderer);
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
        if (key >= SDLK_F1 && key <= SDLK_F10) {
            if (!repeat) pushEvent(static_cast<EventKey>(static_cast<int>(EventKey::F1) + (key - SDLK_F1)));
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
