// bare_window: the least a program can do to keep a changing rectangle on the screen with SDL2,
// for tools/bench/compare.sh to set beside the navigator: a window of the same size whose boxes
// (window pixels, "x,y,w,h;x,y,w,h...") are filled anew and shown RATE times a second, sleeping in
// SDL's event wait in between (beside the title screen); or, with --pty, a window that reads a
// receiver's lines from a tty and at each $GPRMC line fills its boxes and shows them, and HOLD
// seconds later clears them and shows that (beside the navigator fed through a pseudo-terminal,
// whose own-ship symbol comes with a fix and goes before the next: two frames a fix).
//
//   bare_window WIDTH HEIGHT RATE BOXES
//   bare_window --pty TTY HOLD WIDTH HEIGHT BOXES
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<SDL_Rect> boxesFrom(const char* text) {
    std::vector<SDL_Rect> boxes;
    for (const char* at = text; *at;) {
        SDL_Rect box{};
        int used = 0;
        if (std::sscanf(at, "%d,%d,%d,%d%n", &box.x, &box.y, &box.w, &box.h, &used) != 4) break;
        boxes.push_back(box);
        at += used;
        if (*at == ';') ++at;
    }
    if (boxes.empty()) boxes.push_back({0, 0, 16, 16});
    return boxes;
}

SDL_Window* window = nullptr;
SDL_Surface* surface = nullptr;

bool openWindow(int width, int height) {
    // The window system's own image, as the navigator uses it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return false;
    }
    window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
    surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return false;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
    return true;
}

void show(const std::vector<SDL_Rect>& boxes, Uint8 level) {
    for (const SDL_Rect& box : boxes) SDL_FillRect(surface, &box, SDL_MapRGB(surface->format, level, level, level));
    SDL_UpdateWindowSurfaceRects(window, boxes.data(), static_cast<int>(boxes.size()));
}

bool quitAsked() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT) return true;
    return false;
}

// The tty as the navigator takes it: raw bytes, handed over a line at a time (at LF or CR).
int openTty(const char* path) {
    const int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    termios modes{};
    if (tcgetattr(fd, &modes) == 0) {
        cfmakeraw(&modes);
        modes.c_lflag |= ICANON;
        for (int special : {VINTR, VQUIT, VERASE, VKILL, VEOF, VEOL, VEOL2, VSTART, VSTOP, VSUSP, VREPRINT, VDISCARD,
                            VWERASE, VLNEXT})
            modes.c_cc[special] = _POSIX_VDISABLE;
        modes.c_cc[VEOL] = '\r';
        tcsetattr(fd, TCSANOW, &modes);
    }
    return fd;
}

double now() { return static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency(); }

// One poll() for the tty's lines and the hold's end; SDL's events are taken after each wake.
int ptyWindow(const char* tty, double hold, int width, int height, const std::vector<SDL_Rect>& boxes) {
    if (!openWindow(width, height)) return 1;
    const int fd = openTty(tty);
    if (fd < 0) {
        std::fprintf(stderr, "bare_window: cannot open %s: %s\n", tty, std::strerror(errno));
        return 1;
    }
    double clearAt = -1;
    for (;;) {
        int milliseconds = -1;
        if (clearAt >= 0) milliseconds = std::max(0, static_cast<int>(std::ceil((clearAt - now()) * 1000)));
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, milliseconds);
        if (quitAsked()) break;
        if (clearAt >= 0 && now() >= clearAt) {
            show(boxes, 0);
            clearAt = -1;
        }
        char line[512];
        ssize_t got;
        while ((got = read(fd, line, sizeof line - 1)) > 0) {
            line[got] = 0;
            if (std::strstr(line, "$GPRMC")) {
                show(boxes, 255);
                clearAt = now() + hold;
            }
        }
        // The other end has gone: the feed is over.
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) break;
    }
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::strcmp(argv[1], "--pty") == 0)
        return ptyWindow(argv[2], std::atof(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), boxesFrom(argv[6]));
    if (argc != 5) {
        std::fprintf(stderr, "usage: bare_window WIDTH HEIGHT RATE BOXES\n       bare_window --pty TTY HOLD WIDTH HEIGHT BOXES\n");
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const double rate = std::atof(argv[3]);
    const std::vector<SDL_Rect> boxes = boxesFrom(argv[4]);
    if (!openWindow(width, height)) return 1;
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
        show(boxes, frame % 2 ? 255 : 128);
    }
}
