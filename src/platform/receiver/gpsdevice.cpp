// A real receiver on a tty: 4800 baud (or the speed asked for) 8N1, read with poll(), never
// written to.
//
// The tty hands its bytes over a line at a time, at each CR or LF: a receiver on a serial line
// sends its sentences a byte at a time, and a wake of the program for every byte cost a core many
// times what the sentences' reading itself does. Every character that would edit, end or signal
// otherwise is switched off, so the bytes come through exactly as they were sent.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "../common/deadline.h"
#include "../common/rawline.h"
#include "../failure.h"
#include "gpssource.h"
#include "linebound.h"

namespace platform {

namespace {

// A device that cannot be opened is tried again at most once a second, so that the reader's
// restart after each failure never turns into a loop that burns a core. Meanwhile it sends
// nothing, as a receiver that is not plugged in: the reader's time-out message shows, and the
// reason is told on standard error once.
constexpr std::chrono::milliseconds retryInterval{1000};

class DeviceSource final : public GpsSource {
public:
    DeviceSource(std::string path, int baud) : path_(std::move(path)), baud_(baud) {}
    ~DeviceSource() override { close(); }

    void open() override {
        close();
        tryOpen();
    }

    void close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        pending_.clear();
        taken_ = 0;
        bound_.reset();
    }

    std::optional<unsigned char> readByte(double timeoutSeconds) override {
        if (taken_ < pending_.size()) return static_cast<unsigned char>(pending_[taken_++]);
        auto deadline = deadlineAfter(timeoutSeconds);
        while (fd_ < 0) {
            // Not open (it could not be, or it failed): wait for the next attempt, or for the end
            // of this read.
            auto retry = lastAttempt_ + retryInterval;
            if (retry > deadline) {
                std::this_thread::sleep_until(deadline);
                return std::nullopt;
            }
            std::this_thread::sleep_until(retry);
            tryOpen();
        }
        for (;;) {
            // A line that never ends: the device is read no faster than the bound lets it.
            if (bound_.resting()) {
                std::this_thread::sleep_until(std::min(deadline, bound_.restUntil()));
                if (SteadyClock::now() >= deadline) return std::nullopt;
                continue;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
            pollfd poller{fd_, POLLIN, 0};
            int ready = ::poll(&poller, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
            if (ready < 0) {
                if (errno == EINTR) continue;
                fail(std::strerror(errno));
            }
            if (ready == 0) return std::nullopt;
            ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
            if (got > 0) {
                pending_.clear();
                taken_ = 0;
                bound_.pass(buffer_, static_cast<std::size_t>(got), pending_);
                if (pending_.empty()) {
                    if (SteadyClock::now() >= deadline) return std::nullopt;
                    continue;
                }
                taken_ = 1;
                return static_cast<unsigned char>(pending_[0]);
            }
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
                if (SteadyClock::now() >= deadline) return std::nullopt;
                continue;
            }
            // End of file or an error: the device went away (unplugged, or the other end closed).
            fail(got == 0 ? "the device has gone" : std::strerror(errno));
        }
    }

    int descriptor() const override { return bound_.resting() ? -1 : fd_; }

    SteadyClock::time_point nextByteDue() override {
        if (taken_ < pending_.size()) return SteadyClock::now();
        if (fd_ < 0) return lastAttempt_ + retryInterval;
        return bound_.resting() ? bound_.restUntil() : SteadyClock::time_point::max();
    }

    // Opens the device once, now; false with the reason when it cannot be opened or set up.
    bool openOnce(std::string& reason) {
        close();
        const bool opened = attemptOpen();
        reason = reason_;
        return opened;
    }

    // Whether the last attempt failed because the tty does not take the speed asked for.
    bool speedRefused() const { return speedRefused_; }

private:
    bool tryOpen() {
        bool opened = attemptOpen();
        if (!opened && !reported_) {
            std::fprintf(stderr, "navigator: cannot open the receiver %s: %s (tried again every second)\n", path_.c_str(),
                         reason_.c_str());
            reported_ = true;
        }
        // Once it has been open, a later failure to open it again is news again.
        if (opened) reported_ = false;
        return opened;
    }

    bool attemptOpen() {
        lastAttempt_ = SteadyClock::now();
        speedRefused_ = false;
        int fd = ::open(path_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            reason_ = std::strerror(errno);
            return false;
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !(S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))) {
            ::close(fd);
            reason_ = "not a serial device (a recorded log is given as file:PATH)";
            return false;
        }
        if (::isatty(fd)) {
            switch (setRawLine(fd, baud_, LineMode::LineByLine, reason_)) {
            case LineSetUp::Done: break;
            case LineSetUp::SpeedRefused: speedRefused_ = true; [[fallthrough]];
            case LineSetUp::Failed: ::close(fd); return false;
            }
            // Opening starts afresh: what the line received before is not looked at.
            ::tcflush(fd, TCIFLUSH);
        }
        fd_ = fd;
        return true;
    }

    [[noreturn]] void fail(const std::string& reason) {
        close();
        lastAttempt_ = SteadyClock::now();
        throw Failure{failureDeviceFault, path_ + ": " + reason};
    }

    std::string path_;
    int baud_;
    int fd_ = -1;
    char buffer_[256];
    std::string pending_;  // what of the last read goes on to the reader
    std::size_t taken_ = 0;
    LineBound bound_;
    SteadyClock::time_point lastAttempt_{};
    std::string reason_;
    bool reported_ = false;
    bool speedRefused_ = false;
};

}  // namespace

std::unique_ptr<GpsSource> makeDeviceSource(const std::string& path, int baud) {
    return std::make_unique<DeviceSource>(path, baud);
}

std::unique_ptr<GpsSource> openDeviceSource(const std::string& path, int baud, std::string& reason, bool& speedRefused) {
    auto source = std::make_unique<DeviceSource>(path, baud);
    const bool opened = source->openOnce(reason);
    speedRefused = source->speedRefused();
    if (!opened) return nullptr;
    return source;
}

}  // namespace platform
