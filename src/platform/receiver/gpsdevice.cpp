// A real receiver on a tty: 4800 baud 8N1 raw, read with poll(), never written to.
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
#include "../failure.h"
#include "gpssource.h"

namespace platform {

namespace {

// A device that cannot be opened is tried again at most once a second, so that the reader's
// restart after each failure never turns into a loop that burns a core. Meanwhile it sends
// nothing, as a receiver that is not plugged in: the reader's time-out message shows, and the
// reason is told on standard error once.
constexpr std::chrono::milliseconds retryInterval{1000};

class DeviceSource final : public GpsSource {
public:
    explicit DeviceSource(std::string path) : path_(std::move(path)) {}
    ~DeviceSource() override { close(); }

    void open() override {
        close();
        tryOpen();
    }

    void close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        buffered_ = taken_ = 0;
    }

    std::optional<unsigned char> readByte(double timeoutSeconds) override {
        if (taken_ < buffered_) return buffer_[taken_++];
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
                buffered_ = static_cast<std::size_t>(got);
                taken_ = 1;
                return buffer_[0];
            }
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
                if (SteadyClock::now() >= deadline) return std::nullopt;
                continue;
            }
            // End of file or an error: the device went away (unplugged, or the other end closed).
            fail(got == 0 ? "the device has gone" : std::strerror(errno));
        }
    }

    int descriptor() const override { return fd_; }

    SteadyClock::time_point nextByteDue() override {
        return fd_ < 0 ? lastAttempt_ + retryInterval : SteadyClock::time_point::max();
    }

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
            termios settings{};
            if (::tcgetattr(fd, &settings) != 0) {
                reason_ = std::strerror(errno);
                ::close(fd);
                return false;
            }
            ::cfmakeraw(&settings);
            settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
            settings.c_cflag |= CS8 | CLOCAL | CREAD;
            settings.c_cc[VMIN] = 1;
            settings.c_cc[VTIME] = 0;
            ::cfsetispeed(&settings, B4800);
            ::cfsetospeed(&settings, B4800);
            if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
                reason_ = std::strerror(errno);
                ::close(fd);
                return false;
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
    int fd_ = -1;
    unsigned char buffer_[256];
    std::size_t buffered_ = 0, taken_ = 0;
    SteadyClock::time_point lastAttempt_{};
    std::string reason_;
    bool reported_ = false;
};

}  // namespace

std::unique_ptr<GpsSource> makeDeviceSource(const std::string& path) {
    return std::make_unique<DeviceSource>(path);
}

}  // namespace platform
