// bare_window: the least a program can do to keep a changing rectangle on the screen with SDL2,
// for tools/bench/compare.sh to set beside the navigator's title screen: a window of the same size
// whose boxes (window pixels, "x,y,w,h;x,y,w,h...") are filled anew and shown RATE times a second,
// sleeping in SDL's event wait in between.
//
//   bare_window WIDTH HEIGHT RATE BOXES
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bare_window WIDTH HEIGHT RATE BOXES\n");
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const double rate = std::atof(argv[3]);
    std::vector<SDL_Rect> boxes;
    for (const char* at = argv[4]; *at;) {
        SDL_Rect box{};
        int used = 0;
        if (std::sscanf(at, "%d,%d,%d,%d%n", &box.x, &box.y, &box.w, &box.h, &used) != 4) break;
        boxes.push_back(box);
        at += used;
        if (*at == ';') ++at;
    }
    if (boxes.empty()) boxes.push_back({0, 0, 16, 16});
    // The window system's own image, as the navigator uses it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
    const Uint64 period = static_cast<Uint64>(SDL_GetPerformanceFrequency() / (rate > 0 ? rate : 1));
    Uint64 next = SDL_GetPerformanceCounter();
    for (unsigned frame = 0;; ++frame) {
        SDL_Event event;
        for (;;) {
            const Uint64 now = SDL_GetPerformanceCounter();
            if (now >= next) break;
            const int milliseconds = static_cast<int>((next - now) * 1000 / SDL_GetPerformanceFrequency()) + 1;
            if (SDL_WaitEventTimeout(&event, milliseconds) && event.type == SDL_QUIT) {
                SDL_Quit();
                return 0;
            }
        }
        next += period;
        const Uint8 level = frame % 2 ? 255 : 128;
        for (const SDL_Rect& box : boxes) SDL_FillRect(surface, &box, SDL_MapRGB(surface->format, level, level, level));
        SDL_UpdateWindowSurfaceRects(window, boxes.data(), static_cast<int>(boxes.size()));
    }
}
