// The desktop backend: the real clock, a window that shows the screen, the keyboard, the bell
// and a real or simulated receiver.
//
// The program runs on the one thread and hands control to the backend only when it waits (a
// frame, a key, a byte of the receiver); the window is served then. Waits sleep in SDL or in
// poll(), never in a loop that burns a core.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <clocale>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

#include <langinfo.h>
#include <poll.h>

#include "../backends.h"
#include "../common/backend.h"
#include "../common/deadline.h"
#include "../drives/drives.h"
#include "../program.h"
#include "../receiver/sourcechoice.h"
#include "../common/keyqueue.h"
#include "../screen/palette.h"
#include "../screen/render.h"
#include "../screen/screenchanges.h"
#include "../screen/viewers.h"
#include "beep.h"
#include "signals.h"
#include "window.h"

namespace platform {

namespace {

constexpr double frameSeconds = 1.0 / 60;
// Where the X connection cannot be polled beside the receiver, a wait for the receiver looks at
// the window's events this often.
constexpr double eventSliceSeconds = 0.05;
// How long the closing screen stays when no key is pressed.
constexpr double closingScreenSeconds = 3;
// A screen that changes by itself (the title screen's running circles and clock, the panel as
// fixes come in) is drawn at most this often...
constexpr double ownPaceFrameSeconds = 0.1;
// ...and less often where drawing it would take more than this share of one core: a frame follows
// the one before after at least its own cost divided by the share. A change after a quiet spell
// is drawn at once.
constexpr double drawingShareOfCore = 0.002;
// But a changing screen is shown at least this often (the first frames cost more while the glyphs
// are rendered for the first time).
constexpr double longestFrameSeconds = 1.0;
// For this long after a key press every change is shown at its next frame, so that what the key
// does (the title screen's box, a typed character) appears at once even on a screen that never
// stops changing.
constexpr double responsiveSeconds = 0.3;
// Where the wait is SDL's, a stop signal is noticed within this time.
constexpr int signalSliceMilliseconds = 250;
constexpr int pageKeySliceMilliseconds = 50;
// SDL's pumping of events after a frame (see pumpAfterFrameNeeded) runs at every frame for this
// long after an event, and otherwise at least this often.
constexpr double eventfulSeconds = 1.0;
constexpr double upkeepPumpSeconds = 1.0;
// How long after the start the window's frame is waited for, to fit the window inside the display.
constexpr double frameWaitSeconds = 5.0;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// A poll()'s time-out for a wait until `wake`: whole milliseconds rounded up, so the wait never
// ends before it; none for a time already past; at most an hour.
int pollMilliseconds(SteadyClock::time_point now, SteadyClock::time_point wake) {
    double seconds = wake > now ? secondsBetween(now, wake) : 0;
    return seconds > 3600 ? 3600'000 : static_cast<int>(std::ceil(seconds * 1000));
}

class DesktopBackend final : public Backend {
public:
    DesktopBackend(desktop::Window window, std::string title, std::unique_ptr<GpsSource> gps, double serialTimeout,
                   desktop::ScreenMode mode)
        : window_(window), title_(std::move(title)), gps_(std::move(gps)), serialTimeout_(serialTimeout),
          frameFitPending_(mode == desktop::ScreenMode::Windowed),
          fullScreenKeyBound_(mode == desktop::ScreenMode::FullScreen) {
        // On X11 the backend waits on the X connection itself: SDL's own pumping of events reads
        // the connection a dozen times a frame, which is most of what a waiting program costs.
        xConnection_ = desktop::x11ConnectionOf(window_);
        xDisplay_ = desktop::x11DisplayOf(window_);
        signals_ = desktop::installStopSignals();
        if (screenViewed()) pageKeys_ = keyArrivalDescriptor();
    }

    ~DesktopBackend() override {
        desktop::closeBeeper(beeper_);
        desktop::closeWindow(window_);
    }

    ClockReading clockNow() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // The title screen reads the clock at every frame: the local time is worked out once a
        // second and kept.
        if (now.tv_sec != localSecond_) {
            localtime_r(&now.tv_sec, &local_);
            localSecond_ = now.tv_sec;
        }
        return {local_.tm_year + 1900, local_.tm_mon + 1, local_.tm_mday, local_.tm_hour, local_.tm_min,
                std::min(local_.tm_sec, 59), static_cast<int>(now.tv_nsec / 10'000'000)};
    }

    double elapsedSeconds() override { return secondsBetween(started_, SteadyClock::now()); }

    // A poll of the keyboard that finds no key waits for the next frame. While the screen keeps
    // changing by itself, that is the next picture shown, so a loop that polls the keyboard runs
    // in step with the window: the title screen's running circles move one column a picture, and
    // no pass is made that nobody sees. A key ends the wait at once. A frame that is due already
    // (a change after a quiet spell, a new fix) is the next picture: once it is shown the wait is
    // over, so that a pass that changed the screen after a quiet spell does not sleep a frame's
    // time more and wake only to go on.
    void waitFrame() override {
        auto now = SteadyClock::now();
        if (now >= responsiveUntil_ && frameDue(now)) {
            if (xConnection_ < 0 || pumpAfterFrame_) pumpEvents();
            takeSignals();
            presentIfDue();
            return;
        }
        auto deadline = pointAfter(now, frameSeconds);
        if (frameWanted() && now >= responsiveUntil_)
            deadline = std::max(deadline, std::min(nextFrame_, pointAfter(now, longestFrameSeconds)));
        waitUntil(deadline, Until::KeyQueued);
    }

    void waitForKey(double seconds) override {
        if (!keyQueueEmpty()) return;
        waitUntil(deadlineAfter(seconds), Until::KeyQueued);
    }

    void serialOpen() override { gps_->open(); }
    void serialClose() override { gps_->close(); }

    std::optional<unsigned char> serialReadByte(double timeoutSeconds) override {
        auto deadline = deadlineAfter(timeoutSeconds);
        for (;;) {
            auto now = SteadyClock::now();
            // While bytes keep coming the window is still served once a frame, and the signals
            // that end the program are taken, as they are while it waits.
            if (now >= nextService_) {
                service();
                takeSignals();
                // The receiver's wait is a step boundary for the function keys.
                takeEventsWhileWaitingForReceiver();
                nextService_ = pointAfter(now, frameSeconds);
            }
            if (std::optional<unsigned char> byte = gps_->readByte(0)) return byte;
            if (SteadyClock::now() >= deadline) return std::nullopt;
            waitForReceiverOrWindow(deadline);
            takeEventsWhileWaitingForReceiver();
            nextService_ = pointAfter(SteadyClock::now(), frameSeconds);
        }
    }

    double serialTimeoutSeconds() override { return serialTimeout_; }
    // The wait for the receiver takes the function keys itself, at every event of the window.
    double receiverSliceSeconds() override { return serialTimeout_ > 0 ? serialTimeout_ : 0.1; }

    void bell() override { desktop::beep(beeper_); }

    void adviseUser(const std::string& advice) override { std::fprintf(stderr, "navigator: %s\n", advice.c_str()); }

    void showNoFixReason(const std::string& reason) override {
        desktop::setWindowTitle(window_, title_ + " — no fix: " + reason);
        fixesAtNoFixReason_ = fixesReturned();
    }


    void unhandledFailure(const std::string& report) override {
        std::fprintf(stderr, "navigator: %s\n", report.c_str());
        showNow();
        // The report stays on the screen until the user has read it.
        waitUntil(SteadyClock::time_point::max(), Until::KeyDown);
    }

    void programEnded(int) override {
        showNow();
        waitUntil(pointAfter(SteadyClock::now(), closingScreenSeconds), Until::KeyDown);
    }

private:
    enum class Until { Deadline, KeyQueued, KeyDown };

    // SIGTERM, SIGINT and SIGHUP are the STOP key, as closing the window is: the program ends
    // through its closing sequence, and a screen that waits for a key (the closing messages, the
    // report of a failure) ends at once.
    void takeSignals() {
        takeKeysOfThePage();
        if (!desktop::takeStopSignal()) return;
        KeyPress stop;
        stop.isEvent = true;
        stop.event = EventKey::Stop;
        pushKeyPress(stop);
        keyDown_ = true;
    }

    // The keys of the other views of the screen (the web page) are keys of the window's own.
    void takeKeysOfThePage() {
        if (!takeKeysFromOtherThreads()) return;
        keyDown_ = true;
        responsiveUntil_ = pointAfter(SteadyClock::now(), responsiveSeconds);
    }

    void take(const SDL_Event& event) {
        desktop::EventEffect effect = desktop::takeEvent(event);
        // F11 is no key of the program's keyboard: it works the window only for a user who asked
        // for full screen with --fullscreen, and is ignored otherwise.
        if (effect.fullScreenToggled && fullScreenKeyBound_) {
            // A window that started full screen gets its frame only now: it is made to fit then.
            if (desktop::toggleFullScreen(window_) == desktop::ScreenMode::Windowed) {
                frameFitPending_ = true;
                frameFitSince_ = SteadyClock::now();
            }
        }
        // The window manager frames the window soon after it is shown; without one there is no
        // frame to wait for.
        if (frameFitPending_ && event.type == SDL_WINDOWEVENT)
            frameFitPending_ = !desktop::fitWindowWithItsFrame(window_) &&
                               secondsBetween(frameFitSince_, SteadyClock::now()) < frameWaitSeconds;
        if (effect.redrawNeeded) desktop::windowNeedsRedraw(window_);
        if (effect.keyPressed || effect.closeRequested) {
            keyDown_ = true;
            responsiveUntil_ = pointAfter(SteadyClock::now(), responsiveSeconds);
        }
    }

    // Takes every pending window event and shows the screen if it has changed and a frame is due.
    void service() {
        if (pumpNeeded()) pumpEvents();
        presentIfDue();
    }

    // Whether SDL has events to read: the X connection is readable, or the last frame calls for a
    // pump (pumpAfterFrameNeeded). Elsewhere always.
    bool pumpNeeded() {
        if (xConnection_ < 0 || pumpAfterFrame_) return true;
        pollfd connection{xConnection_, POLLIN, 0};
        return ::poll(&connection, 1, 0) > 0;
    }

    // Takes every event SDL has.
    void pumpEvents() {
        SDL_Event event;
        bool taken = false;
        while (SDL_PollEvent(&event)) {
            take(event);
            taken = true;
        }
        pumpAfterFrame_ = false;
        const auto now = SteadyClock::now();
        nextUpkeepPump_ = pointAfter(now, upkeepPumpSeconds);
        if (taken) eventfulUntil_ = pointAfter(now, eventfulSeconds);
    }

    // Whether SDL's own pumping must run after a frame. It costs as much again as the frame on a
    // screen that changes by itself, so it runs only where it can find something: where the X
    // connection cannot be looked at; when the frame's round trips brought events in; for a while
    // after an event (an input method answers a key over D-Bus, not over the X connection); and
    // once a second for SDL's own upkeep (it keeps the screen saver off).
    bool pumpAfterFrameNeeded(SteadyClock::time_point now) {
        return xConnection_ < 0 || now < eventfulUntil_ || now >= nextUpkeepPump_ ||
               desktop::x11EventsWaiting(xDisplay_);
    }

    // One wait of the receiver's read: until the receiver may have a byte (its descriptor is
    // readable, or its next bunch is due), the deadline, the next frame or an event of the window,
    // all in one poll(). The window is served on the way out.
    void waitForReceiverOrWindow(SteadyClock::time_point deadline) {
        // A frame's round trips may have brought events along that wait in the queue already.
        if (pumpAfterFrame_) pumpEvents();
        auto now = SteadyClock::now();
        auto wake = std::min(deadline, gps_->nextByteDue());
        if (frameWanted()) wake = std::min(wake, nextFrame_);
        // Without the X connection to poll, SDL's events are looked at in slices.
        if (xConnection_ < 0) wake = std::min(wake, pointAfter(now, eventSliceSeconds));
        int milliseconds = pollMilliseconds(now, wake);
        pollfd waits[4];
        int count = 0;
        if (xConnection_ >= 0) waits[count++] = {xConnection_, POLLIN, 0};
        if (int receiver = gps_->descriptor(); receiver >= 0) waits[count++] = {receiver, POLLIN, 0};
        if (signals_ >= 0) waits[count++] = {signals_, POLLIN, 0};
        if (pageKeys_ >= 0) waits[count++] = {pageKeys_, POLLIN, 0};
        if (count > 0) {
            if (::poll(waits, count, milliseconds) < 0) waits[0].revents = 0;
        } else if (milliseconds > 0) {
            ::poll(nullptr, 0, milliseconds);
        }
        if (xConnection_ < 0 || (waits[0].revents & POLLIN)) pumpEvents();
        takeSignals();
        presentIfDue();
    }

    // The last screens of the program are shown at once, whatever the frame pacing says.
    void showNow() { nextFrame_ = SteadyClock::now(); }

    // Whether the window shows an older picture than the screen's, or must be drawn again whole.
    bool frameWanted() const { return screenGeneration() != shownGeneration_ || window_.wholeWindow; }

    // Whether the window's picture is to be drawn now by the screen's pace. The picture of a new
    // fix is shown at once, even right after another frame (the own-ship symbol goes a little
    // before the receiver's next report comes): it is what the user waits for. A receiver that
    // reports faster is shown at the screen's own pace, since the picture of a fix comes at least
    // ownPaceFrameSeconds after the one before.
    bool frameDue(SteadyClock::time_point now) const {
        return frameWanted() && (now >= nextFrame_ || (fixesReturned() != fixesShown_ && now >= nextFixFrame_));
    }

    void presentIfDue() {
        // The reason why no fix came goes from the title with the next fix.
        if (fixesAtNoFixReason_ && fixesReturned() != *fixesAtNoFixReason_) {
            desktop::setWindowTitle(window_, title_);
            fixesAtNoFixReason_.reset();
        }
        auto now = SteadyClock::now();
        const bool newFix = fixesReturned() != fixesShown_;
        if (now < responsiveUntil_ ? frameWanted() : frameDue(now)) {
            const double cpuBefore = threadCpuSeconds();
            const ScreenUpdate update = updateScreen(shownGeneration_);
            desktop::showImage(window_, update);
            shownGeneration_ = update.generation;
            pumpAfterFrame_ = pumpAfterFrameNeeded(now);
            const double cost = threadCpuSeconds() - cpuBefore;
            // The other views (the web page) show each picture of the window, as soon as the window
            // does.
            showToViewers(update);
            nextFrame_ = pointAfter(now, std::clamp(cost / drawingShareOfCore, ownPaceFrameSeconds, longestFrameSeconds));
            if (newFix) {
                fixesShown_ = fixesReturned();
                nextFixFrame_ = pointAfter(now, ownPaceFrameSeconds);
            }
        }
    }

    void waitUntil(SteadyClock::time_point deadline, Until until) {
        keyDown_ = false;
        // With the X connection in hand, the wait's own poll below finds events that are waiting
        // there; a look beforehand would only cost a second system call every frame.
        if (xConnection_ < 0 || pumpAfterFrame_) {
            service();
        } else {
            presentIfDue();
        }
        for (;;) {
            takeSignals();
            if (until == Until::KeyQueued && !keyQueueEmpty()) return;
            if (until == Until::KeyDown && keyDown_) return;
            auto now = SteadyClock::now();
            if (now >= deadline) return;
            auto wake = deadline;
            if (frameWanted() && nextFrame_ < wake) wake = nextFrame_;
            int milliseconds = pollMilliseconds(now, wake);
            if (xConnection_ >= 0) {
                if (pumpAfterFrame_) {
                    service();
                    continue;
                }
                pollfd waits[3] = {{xConnection_, POLLIN, 0}, {signals_, POLLIN, 0}, {pageKeys_, POLLIN, 0}};
                if (::poll(waits, 3, std::max(milliseconds, 1)) > 0 && (waits[0].revents & POLLIN)) pumpEvents();
                presentIfDue();
                continue;
            }
            // SDL's own wait cannot watch the signals' descriptor: it is looked at between slices.
            SDL_Event event;
            // Nor the other views' keys, which are looked at more often while one watches.
            const int slice = pageKeys_ >= 0 ? pageKeySliceMilliseconds : signalSliceMilliseconds;
            if (SDL_WaitEventTimeout(&event, std::clamp(milliseconds, 1, slice))) {
                take(event);
                service();
            } else {
                presentIfDue();
            }
        }
    }

    desktop::Window window_;
    std::string title_;
    std::optional<long> fixesAtNoFixReason_;  // the fixes so far when the title told why none came
    std::unique_ptr<GpsSource> gps_;
    double serialTimeout_;
    bool frameFitPending_;
    bool fullScreenKeyBound_;
    desktop::Beeper beeper_;
    SteadyClock::time_point started_ = SteadyClock::now();
    SteadyClock::time_point frameFitSince_ = started_;
    SteadyClock::time_point nextFrame_ = SteadyClock::now();
    SteadyClock::time_point responsiveUntil_ = SteadyClock::now();
    SteadyClock::time_point nextService_ = SteadyClock::now();
    // The fixes that the window has shown, and when the picture of the next one may come.
    long fixesShown_ = 0;
    SteadyClock::time_point nextFixFrame_ = SteadyClock::now();
    // The generation of the screen's changes (screenchanges.h) that the window shows.
    ScreenGeneration shownGeneration_ = 0;
    bool keyDown_ = false;
    int xConnection_ = -1;
    void* xDisplay_ = nullptr;
    SteadyClock::time_point eventfulUntil_ = SteadyClock::now();
    SteadyClock::time_point nextUpkeepPump_ = SteadyClock::now();
    int signals_ = -1;
    int pageKeys_ = -1;  // readable while keys of the other views wait
    bool pumpAfterFrame_ = true;
    std::time_t localSecond_ = -1;
    std::tm local_{};
};

bool hasDisplayVariable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

// Xlib writes the window's title into the X server's text properties by the character set of the
// locale: only with UTF-8 does the title's dash arrive whole. The rest of the program keeps to its
// own conversions and never asks the locale.
void useUtf8Locale() {
    if (!std::setlocale(LC_CTYPE, "") || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

// SDL's video, once started here to see a display, stays started for the window: starting it
// again would connect to the display server anew.
bool desktopAvailable() {
    if (!hasDisplayVariable()) return false;
    useUtf8Locale();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (SDL_GetNumVideoDisplays() > 0) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

int runDesktop(const Options& options, Entry entry) {
    startDrive('A', options.driveA);
    startDrive('B', options.driveB);

    std::unique_ptr<GpsSource> gps;
    try {
        // Without --gps the receiver is the first one found, never the simulator.
        gps = options.gps.empty() ? makeSearchSource(defaultReceiverSearch(), options.baud)
                                  : makeGpsSource(options.gps, options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "navigator: --gps: %s\n", error.what());
        return 2;
    }

    useUtf8Locale();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "navigator: cannot open a window: %s (try --headless)\n", SDL_GetError());
        return 1;
    }
    desktop::Window window;
    std::string error;
    std::string notice;
    const desktop::WindowSize size = desktop::fittingWindowSize(options.scale, notice);
    if (!notice.empty()) std::fprintf(stderr, "navigator: %s\n", notice.c_str());
    // A title says so when the positions are not the vessel's own, since a moving own ship looks
    // the same whatever moves it.
    std::string title = "navigator";
    if (std::string notice = madeUpSourceNotice(options.gps); !notice.empty()) title += " — " + notice;
    const desktop::ScreenMode mode = options.fullScreen ? desktop::ScreenMode::FullScreen : desktop::ScreenMode::Windowed;
    if (!desktop::openWindow(window, size, mode, title, error)) {
        std::fprintf(stderr, "navigator: cannot open a window: %s\n", error.c_str());
        SDL_Quit();
        return 1;
    }
    // The fonts once the window is on its way to the screen: the first picture needs them, the
    // window's showing does not.
    try {
        loadScreenFonts();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "navigator: %s\n", error.what());
        desktop::closeWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_StartTextInput();
    usePalette(options.palette);
    int status;
    {
        DesktopBackend backend(window, title, std::move(gps), options.serialTimeoutSeconds, mode);
        installBackend(&backend);
        struct Uninstall {
            ~Uninstall() { installBackend(nullptr); }
        } uninstall;
        status = entry();
    }
    SDL_Quit();
    return status;
}

}  // namespace platform
