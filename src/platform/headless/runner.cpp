// The headless backend. The program runs on the one thread; each time it waits, the harness
// carries out script lines until one lets time pass, and then lets virtual time pass for the wait.
#include "runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include <poll.h>

#include "../common/backend.h"
#include "../common/calendar.h"
#include "../drives/drivefiles.h"
#include "../drives/drives.h"
#include "../receiver/sourcechoice.h"
#include "../common/keyqueue.h"
#include "../screen/palette.h"
#include "../screen/render.h"
#include "../screen/viewers.h"
#include "../keyboard.h"
#include "../program.h"
#include "../text.h"
#include "checks.h"
#include "receiver.h"

namespace headless {

namespace {

// Thrown out of a wait to stop the program: the script has ended (status -1), or the run must stop
// at once (status 2). Should the program catch it anyway, every later wait throws it again and a
// failure report made on the way out is not counted, so the program can only end.
struct HarnessStop {
    int status;
};
constexpr int scriptFinished = -1;

enum class Wake { Never, Key, SerialByte };

// What the last run line asked for: time to pass, a fix count, or a text, within a bound.
struct Budget {
    enum class Kind { None, Time, Fix, Text } kind = Kind::None;
    Tick end = 0;
    long fixTarget = 0;
    const Command* command = nullptr;
};

class Harness final : public platform::Backend {
public:
    Harness(const platform::Options& options, const Script& script) : options_(options), script_(script) {}

    Receiver receiver;
    std::unique_ptr<platform::GpsSource> device;
    Observed observed;
    bool expectationFailed = false;
    bool unhandled = false;
    bool programRunning = false;
    std::optional<int> stopping;  // the status of a HarnessStop already thrown

    void setClock(const DateTime& time) {
        baseSeconds_ = secondsFromDateTime(time);
        baseTick_ = now_;
    }

    // The lines after the program has ended: nothing can pass time any more.
    void runRemainingLines() {
        while (next_ < script_.commands.size()) execute(script_.commands[next_++]);
    }

    platform::ClockReading clockNow() override { return clockAt(now_); }

    // The virtual clock at a tick (the tick it was last set at, for one before).
    platform::ClockReading clockAt(Tick tick) const {
        long long hundredths = (std::max(tick, baseTick_) - baseTick_) * 100 / ticksPerSecond;
        return clockReadingAt(baseSeconds_ + hundredths / 100, static_cast<int>(hundredths % 100));
    }

    double elapsedSeconds() override { return static_cast<double>(now_) / ticksPerSecond; }

    void waitFrame() override { waitUntil(now_ + ticksPerFrame, Wake::Never); }

    void waitForKey(double seconds) override {
        waitUntil(now_ + std::max<Tick>(1, ticksFromSeconds(seconds)), Wake::Key);
    }

    void serialOpen() override {
        if (device) device->open();
        openPort(receiver);
    }

    void serialClose() override {
        if (device) device->close();
        closePort(receiver);
    }

    std::optional<unsigned char> serialReadByte(double timeoutSeconds) override {
        if (byteWaiting(receiver)) return takeByte(receiver);
        if (!device) noteEmptyRead(receiver, now_);
        // A look without a time-out is no wait: no time passes and no script line runs.
        if (!(timeoutSeconds > 0)) return device ? device->readByte(0) : std::nullopt;
        Tick deadline = now_ + std::max<Tick>(1, ticksFromSeconds(timeoutSeconds));
        if (device) return readDevice(deadline);
        if (std::optional<unsigned char> byte = nextByteBeforeAnythingElse(deadline)) return byte;
        waitUntil(deadline, Wake::SerialByte);
        return takeByte(receiver);
    }

    double serialTimeoutSeconds() override { return options_.serialTimeoutSeconds; }

    // What reads of a byte at a time with that time-out would take, each jumping to its byte as
    // nextByteBeforeAnythingElse does, in the common case of a burst into an empty port. The rest
    // (the log's next piece, a burst's first byte, the end of the time let pass) is left to
    // those reads.
    void serialReadUnnoticedBeforeLineEnd(std::string& bytes, std::size_t maxBytes, double timeoutSeconds) override {
        if (device || stopping || budget_.kind != Budget::Kind::Time || now_ >= budget_.end || byteWaiting(receiver))
            return;
        noteEmptyRead(receiver, now_);
        platform::takeEventsWhileWaitingForReceiver();
        const Tick wait = std::max<Tick>(1, ticksFromSeconds(timeoutSeconds));
        takeArrivalsBeforeLineEnd(receiver, now_, wait, budget_.end - 1, bytes, maxBytes);
    }

    void bell() override { ++observed.bells; }

    void unhandledFailure(const std::string& report) override {
        if (stopping) return;
        unhandled = true;
        std::fprintf(stderr, "%s\n", report.c_str());
    }

    void programEnded(int) override { observed.ended = true; }

private:
    // Where a command stands: its script (an included one's own) and line.
    std::string placeOf(const Command& c) const {
        return (c.file.empty() ? script_.file : c.file) + ":" + std::to_string(c.line);
    }

    [[noreturn]] void stop(const Command& c, const std::string& message) {
        std::fprintf(stderr, "%s: %s\n", placeOf(c).c_str(), message.c_str());
        halt(2);
    }

    [[noreturn]] void halt(int status) {
        if (programRunning) stopping = status;
        throw HarnessStop{status};
    }

    void haltAgainIfStopping() {
        if (stopping) throw HarnessStop{*stopping};
    }

    void advance(Tick until) {
        // The simulator's RMC carries the virtual clock at the top of each second, as a receiver
        // carries the time it has from its satellites.
        advanceReceiver(receiver, until, [this](long second, long longitude, long latitude) {
            return platform::simulatedSecond(second, longitude, latitude, clockAt(second * ticksPerSecond));
        });
        now_ = until;
    }

    // Carries out script lines until one lets time pass; the run ends when the script has ended.
    void settle() {
        for (;;) {
            if (budget_.kind == Budget::Kind::Time && now_ < budget_.end) return;
            if (budget_.kind == Budget::Kind::Fix || budget_.kind == Budget::Kind::Text) {
                if (conditionHolds()) {
                    budget_.kind = Budget::Kind::None;
                } else if (now_ >= budget_.end) {
                    stop(*budget_.command, boundMessage(*budget_.command, "within " + secondsText(budget_.command->seconds)));
                } else {
                    return;
                }
            }
            budget_.kind = Budget::Kind::None;
            if (next_ >= script_.commands.size()) halt(scriptFinished);
            execute(script_.commands[next_++]);
        }
    }

    void waitUntil(Tick deadline, Wake wake) {
        haltAgainIfStopping();
        for (;;) {
            publishIfDue();
            listening_ = wake == Wake::SerialByte ? Listening::Yes : Listening::No;
            settle();
            if (wake == Wake::SerialByte) {
                platform::takeEventsWhileWaitingForReceiver();
                // Lines sent while the program listens go out at once.
                if (!byteWaiting(receiver)) noteEmptyRead(receiver, now_);
            }
            if (wake == Wake::Key && !platform::keyQueueEmpty()) return;
            if (wake == Wake::SerialByte && byteWaiting(receiver)) return;
            if (now_ >= deadline) return;
            Tick until = std::min(deadline, budget_.end);
            if (wake == Wake::SerialByte) until = std::min(until, nextArrival(receiver));
            advance(until);
        }
    }

    // A replay reads a byte at a time, each as it arrives: when the next byte comes before the
    // time the script let pass runs out (so no script line can run first) and before the read's
    // deadline, the wait is the jump to its arrival and nothing else. Otherwise, or when that
    // tick brings no byte (a simulated second beginning), the full wait follows.
    std::optional<unsigned char> nextByteBeforeAnythingElse(Tick deadline) {
        if (stopping || budget_.kind != Budget::Kind::Time || now_ >= budget_.end) return std::nullopt;
        const Tick latest = std::min(deadline, budget_.end - 1);
        platform::takeEventsWhileWaitingForReceiver();
        if (std::optional<unsigned char> byte = takeNextArrival(receiver, now_, latest)) return byte;
        const Tick next = nextArrival(receiver);
        if (next > latest) return std::nullopt;
        advance(next);
        return takeByte(receiver);
    }

    // A real device in virtual time: the clock moves on by the real time each read waited.
    std::optional<unsigned char> readDevice(Tick deadline) {
        haltAgainIfStopping();
        for (;;) {
            publishIfDue();
            settle();
            platform::takeEventsWhileWaitingForReceiver();
            if (now_ >= deadline) return std::nullopt;
            Tick until = std::min(deadline, budget_.end);
            auto start = std::chrono::steady_clock::now();
            auto byte = device->readByte(static_cast<double>(until - now_) / ticksPerSecond);
            double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            advance(std::min(until, now_ + std::max<Tick>(byte ? 0 : 1, ticksFromSeconds(waited))));
            if (byte) return byte;
        }
    }

    // The other views of the screen (the web page) are handed it at waits, at most this often in
    // real time: virtual time may run far faster than any page can follow.
    static constexpr std::chrono::milliseconds publishEvery{50};

    void publishNow() {
        platform::showToViewers(platform::updateScreen(0));
        nextPublish_ = std::chrono::steady_clock::now() + publishEvery;
    }

    void publishIfDue() {
        if (platform::screenViewed() && std::chrono::steady_clock::now() >= nextPublish_) publishNow();
    }

    // The program stays at its wait while the page is served the screen as it stands, until the
    // time has passed in real time or a key of the page is waiting.
    void serveWeb(const Command& c) {
        if (!platform::screenViewed()) stop(c, "serve-web needs --web (the address to serve the page at)");
        publishNow();
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(c.seconds);
        pollfd keys{platform::keyArrivalDescriptor(), POLLIN, 0};
        for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
            const double left = std::chrono::duration<double, std::milli>(end - now).count();
            if (::poll(&keys, 1, static_cast<int>(std::ceil(std::min(left, 1000.0)))) > 0) return;
        }
    }

    bool conditionHolds() const {
        const Command& c = *budget_.command;
        if (budget_.kind == Budget::Kind::Fix) return platform::fixesReturned() >= budget_.fixTarget;
        return textStandsAt(c.row, c.col, c.bytes);
    }

    static std::string secondsText(double seconds) {
        char text[32];
        std::snprintf(text, sizeof text, "%g seconds", seconds);
        return text;
    }

    std::string boundMessage(const Command& c, const std::string& when) const {
        if (c.kind == CommandKind::RunUntilFix)
            return "run-until-fix: expected " + std::to_string(c.count) + " more fixes " + when + " got " +
                   std::to_string(platform::fixesReturned() - (budget_.fixTarget - c.count));
        std::string have = platform::textRow(c.row).substr(c.col - 1, c.bytes.size());
        return "run-until-text: expected \"" + platform::utf8FromSjis(c.bytes) + "\" at (" + std::to_string(c.row) +
               ", " + std::to_string(c.col) + ") " + when + " got \"" + platform::utf8FromSjis(have) + "\"";
    }

    void startBudget(const Command& c, Budget::Kind kind, Tick length) {
        budget_.kind = kind;
        budget_.end = now_ + length;
        budget_.command = &c;
        if (kind == Budget::Kind::Fix) budget_.fixTarget = platform::fixesReturned() + c.count;
        if (!programRunning && kind != Budget::Kind::Time) {
            if (!conditionHolds()) stop(c, boundMessage(c, "but the program has ended"));
        }
        if (!programRunning) budget_.kind = Budget::Kind::None;
    }

    void execute(const Command& c) {
        switch (c.kind) {
        case CommandKind::Key:
            for (const auto& press : c.keys) platform::pushKeyPress(press);
            break;
        case CommandKind::Send:
            if (device && !warnedAboutDevice_) {
                std::fprintf(stderr, "%s: the receiver is a device: send lines are not sent\n", placeOf(c).c_str());
                warnedAboutDevice_ = true;
            }
            queueBytes(receiver, c.bytes, listening_);
            break;
        case CommandKind::SendFile: {
            std::ifstream in(c.path, std::ios::binary);
            if (!in) stop(c, "cannot read " + c.path);
            queueBytes(receiver, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                       listening_);
            break;
        }
        case CommandKind::Receiver: setAnswering(receiver, c.on, now_); break;
        case CommandKind::DiskFree: platform::setDiskFault(c.drive, {c.count, 0}); break;
        case CommandKind::Clock: setClock(c.clock); break;
        case CommandKind::Run: startBudget(c, Budget::Kind::Time, ticksFromSeconds(c.seconds)); break;
        case CommandKind::RunUntilFix: startBudget(c, Budget::Kind::Fix, ticksFromSeconds(c.seconds)); break;
        case CommandKind::RunUntilText: startBudget(c, Budget::Kind::Text, ticksFromSeconds(c.seconds)); break;
        case CommandKind::ServeWeb: serveWeb(c); break;
        case CommandKind::Screenshot:
        case CommandKind::DumpText:
        case CommandKind::DumpPage:
        case CommandKind::DumpState:
            try {
                writeOutput(c);
            } catch (const std::exception& error) {
                stop(c, error.what());
            }
            break;
        default:
            if (auto failure = checkExpectation(c, observed)) {
                expectationFailed = true;
                std::fprintf(stderr, "%s: %s\n", placeOf(c).c_str(), failure->c_str());
            }
            break;
        }
    }

    const platform::Options& options_;
    const Script& script_;
    std::size_t next_ = 0;
    Tick now_ = 0;
    Listening listening_ = Listening::No;  // whether the program waits for a byte while script lines run
    long long baseSeconds_ = 0;
    Tick baseTick_ = 0;
    Budget budget_;
    bool warnedAboutDevice_ = false;
    std::chrono::steady_clock::time_point nextPublish_{};
};

// The receiver as --gps names it. Throws std::runtime_error with a message for the user when the
// source cannot be used.
void setUpReceiver(Harness& harness, const platform::Options& options) {
    using Kind = platform::GpsChoice::Kind;
    platform::GpsChoice choice = platform::parseGpsChoice(options.gps);
    if (std::string notice = platform::madeUpSourceNotice(options.gps); !notice.empty())
        std::fprintf(stderr, "navigator: %s (not the vessel's position)\n", notice.c_str());
    switch (choice.kind) {
    case Kind::Script: return;
    case Kind::Sim: {
        harness.receiver.simulated = true;
        platform::SimulatorStart start = platform::simulatorStartOf(options);
        harness.receiver.simLongitude = start.longitude;
        harness.receiver.simLatitude = start.latitude;
        return;
    }
    case Kind::File:
        queueLog(harness.receiver, platform::openRecordedLog(choice.path));
        harness.receiver.speedFactor = choice.speedFactor;
        startSending(harness.receiver, 0);
        return;
    case Kind::Device: harness.device = platform::makeDeviceSource(choice.path, options.baud); return;
    case Kind::Gpsd:
    case Kind::Tcp:
    case Kind::Udp: harness.device = platform::makeNetworkSource(choice); return;
    }
}

}  // namespace

long long secondsFromDateTime(const DateTime& time) {
    return platform::daysFromCivil(time.year, time.month, time.day) * 86400LL + time.hour * 3600 + time.minute * 60 +
           time.second;
}

platform::ClockReading clockReadingAt(long long seconds, int hundredths) {
    long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    long long ofDay = seconds - days * 86400;
    // The readers look at the clock for every byte they wait for: the date is worked out anew only
    // when the day has changed.
    static long long datedDay = 0;
    static platform::CivilDate date = platform::civilFromDays(0);
    if (days != datedDay) {
        date = platform::civilFromDays(days);
        datedDay = days;
    }
    return platform::ClockReading{date.year,
                                  date.month,
                                  date.day,
                                  static_cast<int>(ofDay / 3600),
                                  static_cast<int>(ofDay / 60 % 60),
                                  static_cast<int>(ofDay % 60),
                                  hundredths};
}

int runScript(const platform::Options& options, const Script& script, platform::Entry entry) {
    Harness harness(options, script);
    DateTime start;
    if (!options.clock.empty() && !parseDateTime(options.clock, start)) {
        std::fprintf(stderr, "navigator: --clock takes \"YYYY-MM-DD hh:mm:ss\", not \"%s\"\n", options.clock.c_str());
        return 2;
    }
    harness.setClock(start);
    try {
        setUpReceiver(harness, options);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "navigator: %s\n", error.what());
        return 2;
    } catch (const platform::Failure& failure) {
        std::fprintf(stderr, "navigator: %s\n", platform::failureReport(failure).c_str());
        return 2;
    }

    platform::clearKeyQueue();
    platform::disableAllEvents();
    platform::usePalette(options.palette);
    // Each run starts with the host's own disks: a fault a script set is its run's alone.
    for (char drive : {'A', 'B'}) platform::setDiskFault(drive, {});
    platform::installBackend(&harness);
    int programStatus = 0;
    bool aborted = false;   // a run-until bound passed, or the script could not go on
    bool stopped = false;   // the program was stopped at a wait
    harness.programRunning = true;
    try {
        programStatus = entry();
    } catch (const HarnessStop& stop) {
        stopped = true;
        aborted = stop.status != scriptFinished;
    } catch (const platform::ProgramEnded& ended) {
        programStatus = ended.status;
    } catch (const platform::Failure& failure) {
        platform::reportUnhandledFailure(failure);
        programStatus = 3;
    }
    if (harness.stopping) {
        stopped = true;
        programStatus = 0;
        aborted = *harness.stopping != scriptFinished;
    }
    harness.programRunning = false;
    harness.observed.returned = !stopped;
    if (!stopped) {
        try {
            harness.runRemainingLines();
        } catch (const HarnessStop& stop) {
            aborted = stop.status != scriptFinished;
        }
    }
    platform::installBackend(nullptr);
    std::fflush(stdout);
    if (aborted) return 2;
    if (programStatus == 3 || harness.unhandled) return 3;
    return harness.expectationFailed ? 1 : 0;
}

}  // namespace headless

namespace platform {

int runHeadless(const Options& options, Entry entry) {
    headless::Script script;
    try {
        if (!options.script.empty()) {
            script = headless::loadScript(options.script);
        } else if (options.demoSeconds > 0) {
            script = headless::demoScript(options.demoSeconds, options.demoScreenshot);
        } else {
            std::fprintf(stderr, "navigator: --headless needs --script FILE\n");
            return 2;
        }
    } catch (const headless::ScriptError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    startDrive('A', options.driveA);
    startDrive('B', options.driveB);
    try {
        loadScreenFonts();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "navigator: %s (the fonts come with the Debian package xfonts-shinonome)\n", error.what());
        return 2;
    }
    return headless::runScript(options, script, entry);
}

}  // namespace platform
