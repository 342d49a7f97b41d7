// xprobe: watches a program's window under an X server for tools/bench/compare.sh. It starts the
// program itself, so it knows the moment of the exec, and takes everything else from X events:
// the map of the window (MapNotify on the root), its first pixels and every later change of its
// contents (the DAMAGE extension), and the program's CPU time and memory from /proc.
//
//   xprobe window SETTLE MEASURE -- COMMAND...
//       exec to window mapped and to first pixels; then, after SETTLE seconds, over MEASURE
//       seconds: the CPU share, the pictures a second, the pixels they change, the boxes of the
//       commonest picture, and the peak RSS.
//   xprobe pty SETTLE FIXES [--anchor ANCHOR_COMMAND] [--keys XDOTOOL_KEYS] -- COMMAND...
//       makes a pseudo-terminal for COMMAND (and one for the anchor), each "@PTY@" in a command
//       standing for its terminal's name; presses the keys, waits SETTLE seconds, then sends
//       FIXES fixes at one a second, each a $GPRMB and a $GPRMC at 4800 baud (480 bytes a second),
//       the same bytes to both. It reports the CPU shares, peak RSS, how many fixes changed the
//       window's position rows, and how long after a fix's last byte they changed.
//       With --clients N:PORT it also connects N clients to the navigator's steering output
//       (--nmea-out tcp:PORT) once the keys are pressed, reads them as their bytes come, and
//       reports how long after a fix's last byte the first byte of that fix's sentences came.
//       With --writes sentences each sentence goes in one write when its last byte is due (as a
//       USB receiver hands them over), instead of a write a byte (a UART with low latency).
//   xprobe feed SETTLE FIXES [--writes bytes|sentences] -- COMMAND...
//       the same feed into a program without a window (gpsd -N): its CPU share and peak RSS.
//   xprobe keys SETTLE [--keys XDOTOOL_KEYS] --probe KEY,BACK... -- COMMAND...
//       presses the keys, waits SETTLE seconds, then presses each probe's KEY and reports the time
//       from the press to the window's first changed pixels and to the last change before a quiet
//       half second; then presses BACK (a key or keys joined by +) and waits for the screen to
//       settle again. A probe named twice measures its screen's first use and a later one.
//
// Every report is a line KEY=VALUE on standard output.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "xprobe: %s\n", message.c_str());
    std::exit(1);
}

pid_t launch(std::vector<std::string> command, const std::string& pty) {
    for (auto& word : command)
        for (auto at = word.find("@PTY@"); at != std::string::npos; at = word.find("@PTY@")) word.replace(at, 5, pty);
    pid_t pid = fork();
    if (pid < 0) die("fork failed");
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The scheduler's running time of a process, all its threads, in seconds.
double cpuSeconds(pid_t pid) {
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::FILE* list = popen(("ls " + tasks + " 2>/dev/null").c_str(), "r");
    char name[64];
    while (list && std::fscanf(list, "%63s", name) == 1) {
        std::ifstream stat(tasks + "/" + name + "/schedstat");
        double nanoseconds = 0;
        if (stat >> nanoseconds) total += nanoseconds / 1e9;
    }
    if (list) pclose(list);
    return total;
}

long peakRssKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

struct Display {
    ::Display* x = nullptr;
    int damageEvent = 0;
    Window root = 0;
};

Display openDisplay() {
    Display display;
    display.x = XOpenDisplay(nullptr);
    if (!display.x) die("cannot open the X display");
    int error = 0;
    if (!XDamageQueryExtension(display.x, &display.damageEvent, &error)) die("the X server has no DAMAGE extension");
    display.root = DefaultRootWindow(display.x);
    XSelectInput(display.x, display.root, SubstructureNotifyMask);
    XSync(display.x, False);
    return display;
}

// Waits for the next event up to `seconds`; false when none came.
// The steering output's clients: each is read as its bytes come; the first one's sentences are
// followed line by line, and the moment the first byte of each fix's sentences came is put beside
// the end of that fix on the pty (the CR of its last sentence), found by the time of day that the
// navigator's RMC passes on.
struct SteeringClients {
    std::vector<int> fds;
    std::vector<Clock::time_point> lastBytes;  // of fix i, by i
    std::string line;
    bool groupBegun = false;
    Clock::time_point groupStart;
    std::vector<double> latencies;
    std::size_t bytes = 0;
};
SteeringClients steering;

void takeSteeringLine(const std::string& line) {
    const std::size_t comma = line.find(',');
    if (line.size() < 13 || comma == std::string::npos || line.compare(comma - 3, 3, "RMC") != 0) return;
    const int hours = std::atoi(line.substr(comma + 1, 2).c_str()), minutes = std::atoi(line.substr(comma + 3, 2).c_str()),
              seconds = std::atoi(line.substr(comma + 5, 2).c_str());
    const std::size_t fix = static_cast<std::size_t>((hours - 9) * 3600 + minutes * 60 + seconds);
    if (fix < steering.lastBytes.size())
        steering.latencies.push_back(std::chrono::duration<double>(steering.groupStart - steering.lastBytes[fix]).count());
    steering.groupBegun = false;
}

void readSteering(std::size_t client) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = recv(steering.fds[client], buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0) return;
        steering.bytes += static_cast<std::size_t>(got);
        if (client != 0) continue;
        if (!steering.groupBegun) {
            steering.groupBegun = true;
            steering.groupStart = Clock::now();
        }
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] == '\n') {
                takeSteeringLine(steering.line);
                steering.line.clear();
            } else if (buffer[i] != '\r') {
                steering.line += buffer[i];
            }
        }
    }
}

void connectSteering(int count, int port) {
    for (int i = 0; i < count; ++i) {
        for (int attempt = 0;; ++attempt) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                steering.fds.push_back(fd);
                break;
            }
            close(fd);
            if (attempt > 100) die("the steering output's server does not answer on port " + std::to_string(port));
            usleep(50000);
        }
    }
}

// The next X event within `seconds`; the steering clients are read meanwhile, as their bytes come.
bool nextEvent(Display& display, XEvent& event, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (XPending(display.x) == 0) {
        std::vector<pollfd> watched{{ConnectionNumber(display.x), POLLIN, 0}};
        for (int fd : steering.fds) watched.push_back({fd, POLLIN, 0});
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (poll(watched.data(), watched.size(), std::max(0, static_cast<int>(std::ceil(left * 1000)))) <= 0) return false;
        for (std::size_t i = 1; i < watched.size(); ++i)
            if (watched[i].revents & POLLIN) readSteering(i - 1);
        if (!(watched[0].revents & POLLIN)) continue;
        if (XPending(display.x) == 0) return false;
    }
    XNextEvent(display.x, &event);
    return true;
}

// The program's top-level window: the first window mapped on the root after the exec.
Window waitForMap(Display& display, Clock::time_point start, double& mappedSeconds) {
    XEvent event;
    while (secondsSince(start) < 30) {
        if (!nextEvent(display, event, 0.5)) continue;
        if (event.type == MapNotify && event.xmap.event == display.root && !event.xmap.override_redirect) {
            mappedSeconds = secondsSince(start);
            return event.xmap.window;
        }
    }
    die("no window was mapped within 30 seconds");
}

// A second after the window was mapped, the keys (xdotool's names) pressed in it.
void pressKeysAfterMap(Display& display, Window window, Clock::time_point mappedAt, const std::string& keys) {
    XEvent event;
    while (secondsSince(mappedAt) < 1) nextEvent(display, event, 0.1);
    if (!keys.empty())
        std::system(("xdotool key --delay 300 --window " + std::to_string(window) + " " + keys + " >/dev/null 2>&1").c_str());
}

bool anyLitPixel(Display& display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display.x, window, &attributes)) return false;
    XImage* image = XGetImage(display.x, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return false;
    bool lit = false;
    for (int y = 0; y < image->height && !lit; y += 2)
        for (int x = 0; x < image->width && !lit; x += 2) lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return lit;
}

// The pixels of a box of the window, to tell whether they changed.
std::string boxPixels(Display& display, Window window, int x, int y, int width, int height) {
    XImage* image = XGetImage(display.x, window, x, y, width, height, AllPlanes, ZPixmap);
    if (!image) return {};
    std::string bytes(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return bytes;
}

struct Frames {
    long count = 0;
    long long pixels = 0;
    std::string current;                // the boxes of the picture being counted, "x,y,w,h;..."
    std::map<std::string, long> shapes;  // how often each picture's boxes came
    void finish() {
        if (!current.empty()) ++shapes[current];
        current.clear();
    }
    std::string commonest() const {
        auto best = std::max_element(shapes.begin(), shapes.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
        return best == shapes.end() ? "" : best->first;
    }
};

// Damage reports that come within a few milliseconds of each other belong to one picture.
void countDamage(const XEvent& event, Display& display, Frames& frames, Clock::time_point& lastDamage) {
    if (event.type != display.damageEvent + XDamageNotify) return;
    const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
    if (std::chrono::duration<double>(Clock::now() - lastDamage).count() > 0.004) {
        frames.finish();
        ++frames.count;
    }
    lastDamage = Clock::now();
    char box[64];
    std::snprintf(box, sizeof box, "%s%d,%d,%d,%d", frames.current.empty() ? "" : ";", damage.area.x, damage.area.y,
                  damage.area.width, damage.area.height);
    frames.current += box;
    frames.pixels += static_cast<long long>(damage.area.width) * damage.area.height;
}

Damage watchDamage(Display& display, Window window) {
    Damage damage = XDamageCreate(display.x, window, XDamageReportRawRectangles);
    XSync(display.x, False);
    return damage;
}

int windowMode(double settle, double measure, const std::vector<std::string>& command) {
    Display display = openDisplay();
    const auto start = Clock::now();
    const pid_t pid = launch(command, "");
    double mapped = 0;
    const Window window = waitForMap(display, start, mapped);
    std::printf("mapped_ms=%.1f\n", mapped * 1000);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display.x, window, &attributes))
        std::printf("window_size=%dx%d\n", attributes.width, attributes.height);
    Damage damage = watchDamage(display, window);
    XEvent event;
    double firstPixels = -1;
    if (anyLitPixel(display, window)) firstPixels = secondsSince(start);
    while (firstPixels < 0 && secondsSince(start) < 30) {
        if (nextEvent(display, event, 0.05) && event.type == display.damageEvent + XDamageNotify) {
            XDamageSubtract(display.x, damage, None, None);
            if (anyLitPixel(display, window)) firstPixels = secondsSince(start);
        }
    }
    std::printf("first_pixels_ms=%.1f\n", firstPixels * 1000);
    const auto settleStart = Clock::now();
    while (secondsSince(settleStart) < settle)
        if (nextEvent(display, event, 0.1) && event.type == display.damageEvent + XDamageNotify)
            XDamageSubtract(display.x, damage, None, None);
    Frames frames;
    auto lastDamage = Clock::now() - std::chrono::seconds(1);
    const double cpuBefore = cpuSeconds(pid);
    const auto measureStart = Clock::now();
    while (secondsSince(measureStart) < measure) {
        if (!nextEvent(display, event, 0.1)) continue;
        countDamage(event, display, frames, lastDamage);
    }
    const double seconds = secondsSince(measureStart);
    std::printf("cpu_share=%.6f\n", (cpuSeconds(pid) - cpuBefore) / seconds);
    frames.finish();
    std::printf("frames_per_second=%.3f\n", frames.count / seconds);
    std::printf("pixels_per_second=%.0f\n", frames.pixels / seconds);
    std::printf("commonest_frame=%s\n", frames.commonest().c_str());
    std::printf("peak_rss_kib=%ld\n", peakRssKib(pid));
    XDamageDestroy(display.x, damage);
    stop(pid);
    return 0;
}

struct Pty {
    int master = -1;
    std::string name;
};

Pty openPty() {
    Pty pty;
    pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0) die("no pseudo-terminal");
    pty.name = ptsname(pty.master);
    // No echo of what is sent, before the program sets its own modes.
    int slave = open(pty.name.c_str(), O_RDWR | O_NOCTTY);
    termios modes{};
    tcgetattr(slave, &modes);
    cfmakeraw(&modes);
    cfsetspeed(&modes, B4800);
    tcsetattr(slave, TCSANOW, &modes);
    close(slave);
    return pty;
}

std::string withChecksum(const std::string& body) {
    unsigned char sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// Fix i: a vessel sailing east off Osaka, a whole second of arc of longitude a second (about 49
// knots there). The panel shows a position to the whole second of arc, so every fix changes what
// it shows; a hundredth of a minute a fix (0.6 of a second) would leave 2 fixes in 5 unseen.
std::string fixBytes(int i) {
    const int seconds = 135 * 3600 + 30 * 60 + i;
    char rmb[128], rmc[160];
    std::snprintf(rmb, sizeof rmb, "GPRMB,A,0.00,L,,HOME,3440.500,N,13530.000,E,001.0,090.0,049.4,V");
    std::snprintf(rmc, sizeof rmc, "GPRMC,%02d%02d%02d,A,3440.500,N,%03d%07.4f,E,049.4,090.0,211226,,", 9 + i / 3600,
                  i / 60 % 60, i % 60, seconds / 3600, seconds % 3600 / 60.0);
    return withChecksum(rmb) + withChecksum(rmc);
}

void drain(int fd) {
    char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
}

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

enum class Writes { Bytes, Sentences };

// The bytes of a fix at the wire's pace from `start` + `second`: each byte when it is due, or
// each sentence when its last byte is due; `between` runs until each moment. Returns when the
// fix's last sentence ended on the wire: at its first line-end byte (its CR), which is where a
// reader that ends lines at any line end has the whole sentence, a byte before its LF.
template <typename Between>
Clock::time_point sendFix(const std::string& bytes, Writes writes, double second, const std::vector<int>& masters,
                          Between between) {
    const std::size_t lastEnd = bytes.find_last_not_of("\r\n") + 1;
    Clock::time_point ended = Clock::now();
    std::size_t begun = 0;
    for (std::size_t b = 0; b < bytes.size(); ++b) {
        const bool lineEnd = bytes[b] == '\n';
        if (writes == Writes::Sentences && !lineEnd && b + 1 < bytes.size()) continue;
        between(second + (b + 1) / 480.0);
        for (int master : masters)
            if (write(master, bytes.data() + begun, b + 1 - begun) < 0) {
            }
        if (begun <= lastEnd && lastEnd <= b) {
            ended = Clock::now();
            steering.lastBytes.push_back(ended);
        }
        begun = b + 1;
    }
    return ended;
}

Writes writesFrom(const std::string& name) {
    if (name == "bytes") return Writes::Bytes;
    if (name == "sentences") return Writes::Sentences;
    die("--writes takes bytes or sentences");
}

// A program without a window fed as ptyMode feeds: gpsd, beside the navigator in runs of their own.
int feedMode(double settle, int fixes, Writes writes, const std::vector<std::string>& command) {
    Pty pty = openPty();
    const pid_t pid = launch(command, pty.name);
    const auto settleStart = Clock::now();
    while (secondsSince(settleStart) < settle + 1) {
        usleep(100000);
        drain(pty.master);
    }
    const double cpuBefore = cpuSeconds(pid);
    const auto feedStart = Clock::now();
    auto sleepUntil = [&](double untilSeconds) {
        const double left = untilSeconds - secondsSince(feedStart);
        if (left > 0) usleep(static_cast<useconds_t>(left * 1e6));
    };
    for (int i = 0; i < fixes; ++i) {
        sendFix(fixBytes(i), writes, i, {pty.master}, sleepUntil);
        drain(pty.master);
        sleepUntil(i + 1);
    }
    std::printf("cpu_share=%.6f\n", (cpuSeconds(pid) - cpuBefore) / secondsSince(feedStart));
    std::printf("peak_rss_kib=%ld\n", peakRssKib(pid));
    stop(pid);
    return 0;
}

int ptyMode(double settle, int fixes, const std::string& anchorCommand, const std::string& keys, int clients,
            int clientsPort, Writes writes, const std::vector<std::string>& command) {
    Display display = openDisplay();
    Pty navigatorPty = openPty(), anchorPty = openPty();
    const auto start = Clock::now();
    const pid_t pid = launch(command, navigatorPty.name);
    pid_t anchor = -1;
    if (!anchorCommand.empty()) anchor = launch({"/bin/sh", "-c", "exec " + anchorCommand}, anchorPty.name);
    double mapped = 0;
    const Window window = waitForMap(display, start, mapped);
    XEvent event;
    pressKeysAfterMap(display, window, start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(mapped)), keys);
    if (clients > 0) connectSteering(clients, clientsPort);
    const auto settleStart = Clock::now();
    while (secondsSince(settleStart) < settle) {
        nextEvent(display, event, 0.1);
        drain(navigatorPty.master);
        drain(anchorPty.master);
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(display.x, window, &attributes);
    const int scale = std::max(1, attributes.width / 640);
    // Text rows 6 and 7 of the status panel (columns 64 to 80) show the position of each fix.
    const int boxX = 504 * scale, boxY = 80 * scale, boxWidth = 136 * scale, boxHeight = 32 * scale;
    Damage damage = watchDamage(display, window);
    std::string shown = boxPixels(display, window, boxX, boxY, boxWidth, boxHeight);

    std::vector<double> latencies;
    const double cpuBefore = cpuSeconds(pid), anchorBefore = anchor > 0 ? cpuSeconds(anchor) : 0;
    const auto feedStart = Clock::now();
    // The first change of the position rows while fix i is being sent or before the next one.
    bool changed = false;
    Clock::time_point changedAt;
    auto watch = [&](double untilSeconds) {
        XEvent event;
        while (secondsSince(feedStart) < untilSeconds) {
            if (!nextEvent(display, event, untilSeconds - secondsSince(feedStart))) continue;
            if (event.type != display.damageEvent + XDamageNotify) continue;
            XDamageSubtract(display.x, damage, None, None);
            if (changed) continue;
            std::string now = boxPixels(display, window, boxX, boxY, boxWidth, boxHeight);
            if (now != shown) {
                changedAt = Clock::now();
                shown = now;
                changed = true;
            }
        }
    };
    for (int i = 0; i < fixes; ++i) {
        const std::string bytes = fixBytes(i);
        changed = false;
        std::vector<int> masters{navigatorPty.master};
        if (anchor > 0) masters.push_back(anchorPty.master);
        // The steering output may send before the LF that follows: the moment is the sentence's end.
        const auto lastByte = sendFix(bytes, writes, i, masters, watch);
        drain(navigatorPty.master);
        drain(anchorPty.master);
        watch(i + 1);
        // A reader that takes the fix from its items may show it before the line's last bytes.
        if (changed) latencies.push_back(std::chrono::duration<double>(changedAt - lastByte).count());
    }
    const double seconds = secondsSince(feedStart);
    std::printf("fixes_sent=%d\n", fixes);
    std::printf("fixes_on_screen=%zu\n", latencies.size());
    std::printf("latency_median_ms=%.2f\n", median(latencies) * 1000);
    if (!latencies.empty())
        std::printf("latency_max_ms=%.2f\n", *std::max_element(latencies.begin(), latencies.end()) * 1000);
    std::printf("cpu_share=%.6f\n", (cpuSeconds(pid) - cpuBefore) / seconds);
    std::printf("peak_rss_kib=%ld\n", peakRssKib(pid));
    if (clients > 0) {
        // The last fix's sentences come after the probe stops sending: a moment for them.
        watch(fixes + 2);
        std::printf("steering_clients=%zu\n", steering.fds.size());
        std::printf("steering_bytes=%zu\n", steering.bytes);
        std::printf("steering_fixes=%zu\n", steering.latencies.size());
        std::printf("steering_latency_median_ms=%.3f\n", median(steering.latencies) * 1000);
        if (!steering.latencies.empty())
            std::printf("steering_latency_max_ms=%.3f\n",
                        *std::max_element(steering.latencies.begin(), steering.latencies.end()) * 1000);
    }
    if (anchor > 0) {
        std::printf("anchor_cpu_share=%.6f\n", (cpuSeconds(anchor) - anchorBefore) / seconds);
        std::printf("anchor_peak_rss_kib=%ld\n", peakRssKib(anchor));
    }
    XDamageDestroy(display.x, damage);
    stop(pid);
    stop(anchor);
    return 0;
}

// A key pressed and let go in the window, sent to it as xdotool's --window sends keys.
void sendKey(Display& display, Window window, const std::string& name) {
    const KeySym symbol = XStringToKeysym(name.c_str());
    if (symbol == NoSymbol) die("no key named " + name);
    XKeyEvent key{};
    key.display = display.x;
    key.window = window;
    key.root = display.root;
    key.subwindow = None;
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display.x, symbol);
    key.type = KeyPress;
    XSendEvent(display.x, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
    key.type = KeyRelease;
    XSendEvent(display.x, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    XFlush(display.x);
}

// The first and the last change of the window after `since`, the last one followed by `quiet`
// seconds without a change (at most `longest` seconds in all); -1 when nothing changed.
std::pair<double, double> changesAfter(Display& display, Damage damage, Clock::time_point since, double quiet, double longest) {
    double first = -1, last = -1;
    XEvent event;
    while (secondsSince(since) < longest) {
        const double waited = secondsSince(since) - std::max(last, 0.0);
        if (last >= 0 && waited >= quiet) break;
        if (!nextEvent(display, event, last >= 0 ? quiet - waited : longest - secondsSince(since))) continue;
        if (event.type != display.damageEvent + XDamageNotify) continue;
        XDamageSubtract(display.x, damage, None, None);
        last = secondsSince(since);
        if (first < 0) first = last;
    }
    return {first, last};
}

int keysMode(double settle, const std::string& keys, const std::vector<std::string>& probes,
             const std::vector<std::string>& command) {
    // Every key named before the program starts, so that a wrong name leaves nothing running.
    for (const std::string& probe : probes)
        for (std::size_t at = 0; at <= probe.size();) {
            const std::size_t end = std::min(probe.find_first_of(",+", at), probe.size());
            if (XStringToKeysym(probe.substr(at, end - at).c_str()) == NoSymbol) die("no key named " + probe.substr(at, end - at));
            at = end + 1;
        }
    Display display = openDisplay();
    const auto start = Clock::now();
    const pid_t pid = launch(command, "");
    double mapped = 0;
    const Window window = waitForMap(display, start, mapped);
    XEvent event;
    pressKeysAfterMap(display, window, start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(mapped)), keys);
    Damage damage = watchDamage(display, window);
    const auto settleStart = Clock::now();
    while (secondsSince(settleStart) < settle)
        if (nextEvent(display, event, 0.1) && event.type == display.damageEvent + XDamageNotify)
            XDamageSubtract(display.x, damage, None, None);
    std::map<std::string, int> uses;
    for (const std::string& probe : probes) {
        const std::size_t comma = probe.find(',');
        const std::string key = probe.substr(0, comma);
        // Whatever the screen was doing ends first, so that what changes after the press is the key's.
        changesAfter(display, damage, Clock::now(), 0.3, 3);
        const auto pressed = Clock::now();
        sendKey(display, window, key);
        const auto [first, last] = changesAfter(display, damage, pressed, 0.5, 5);
        const int use = ++uses[key];
        std::printf("key_%s_%d_first_ms=%.2f\nkey_%s_%d_settled_ms=%.2f\n", key.c_str(), use, first * 1000, key.c_str(), use,
                    last * 1000);
        if (comma == std::string::npos) continue;
        for (std::size_t at = comma + 1; at <= probe.size();) {
            const std::size_t plus = std::min(probe.find('+', at), probe.size());
            changesAfter(display, damage, Clock::now(), 0.3, 3);
            sendKey(display, window, probe.substr(at, plus - at));
            at = plus + 1;
        }
    }
    changesAfter(display, damage, Clock::now(), 0.3, 3);
    std::printf("peak_rss_kib=%ld\n", peakRssKib(pid));
    XDamageDestroy(display.x, damage);
    stop(pid);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto separator = std::find(args.begin(), args.end(), "--");
    if (args.size() < 3 || separator == args.end() || separator + 1 == args.end())
        die("usage: xprobe window SETTLE MEASURE -- COMMAND... | xprobe pty SETTLE FIXES [--anchor CMD] "
            "[--keys KEYS] [--clients N:PORT] [--writes bytes|sentences] -- COMMAND... | xprobe feed SETTLE FIXES "
            "[--writes bytes|sentences] -- COMMAND... | xprobe keys SETTLE [--keys KEYS] --probe KEY,BACK... -- COMMAND...");
    const std::vector<std::string> command(separator + 1, args.end());
    signal(SIGPIPE, SIG_IGN);
    if (args[0] == "window") return windowMode(std::atof(args[1].c_str()), std::atof(args[2].c_str()), command);
    if (args[0] == "pty" || args[0] == "feed") {
        std::string anchor, keys;
        int clients = 0, clientsPort = 0;
        Writes writes = Writes::Bytes;
        for (auto it = args.begin() + 3; it < separator; ++it) {
            if (*it == "--anchor" && it + 1 < separator) anchor = *++it;
            else if (*it == "--keys" && it + 1 < separator) keys = *++it;
            else if (*it == "--writes" && it + 1 < separator) writes = writesFrom(*++it);
            else if (*it == "--clients" && it + 1 < separator && std::sscanf((++it)->c_str(), "%d:%d", &clients, &clientsPort) != 2)
                die("--clients takes N:PORT");
        }
        if (args[0] == "feed") return feedMode(std::atof(args[1].c_str()), std::atoi(args[2].c_str()), writes, command);
        return ptyMode(std::atof(args[1].c_str()), std::atoi(args[2].c_str()), anchor, keys, clients, clientsPort, writes,
                       command);
    }
    if (args[0] == "keys") {
        std::string keys;
        std::vector<std::string> probes;
        for (auto it = args.begin() + 2; it < separator; ++it) {
            if (*it == "--keys" && it + 1 < separator) keys = *++it;
            else if (*it == "--probe" && it + 1 < separator) probes.push_back(*++it);
        }
        return keysMode(std::atof(args[1].c_str()), keys, probes, command);
    }
    die("unknown mode " + args[0]);
}
