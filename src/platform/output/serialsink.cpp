// The steering output on a serial line, as autopilots take it: written without waiting, opened
// again when the device comes back after it has gone (a USB adapter pulled out and put back).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "../common/deadline.h"
#include "../common/rawline.h"
#include "sinks.h"

namespace platform {

namespace {

class SerialSink final : public OutputSink {
public:
    SerialSink(std::string path, int baud) : path_(std::move(path)), baud_(baud) {
        std::string reason;
        if (!tryOpen(reason)) throw std::runtime_error("cannot open " + path_ + ": " + reason);
    }
    ~SerialSink() override { closeDevice(); }

    void send(const std::vector<std::string>& sentences) override {
        if (fd_ < 0 && !reopen()) return;
        const std::string bytes = sentenceLines(sentences);
        // A line slower than the sentences come loses the newest ones, whole, rather than let
        // them pile up: an autopilot wants the present, not the past.
        if (pending_.size() + bytes.size() > maxPendingBytes) {
            if (!behindReported_)
                std::fprintf(stderr, "navigator: steering output: %s at %d baud cannot keep up; sentences are left out\n",
                             path_.c_str(), baud_);
            behindReported_ = true;
        } else {
            pending_ += bytes;
        }
        while (!pending_.empty()) {
            const ssize_t written = ::write(fd_, pending_.data(), pending_.size());
            if (written > 0) {
                pending_.erase(0, static_cast<std::size_t>(written));
                continue;
            }
            if (written < 0 && errno == EINTR) continue;
            if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            gone(written < 0 ? std::strerror(errno) : "it takes no more bytes");
            return;
        }
        behindReported_ = false;
    }

private:
    bool tryOpen(std::string& reason) {
        lastAttempt_ = SteadyClock::now();
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            reason = std::strerror(errno);
            return false;
        }
        // Only a character device: writing to a pipe whose reader has gone would end the program.
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
            ::close(fd);
            reason = "not a serial device";
            return false;
        }
        if (::isatty(fd) && setRawLine(fd, baud_, LineMode::Raw, reason) != LineSetUp::Done) {
            ::close(fd);
            return false;
        }
        fd_ = fd;
        return true;
    }

    bool reopen() {
        if (secondsBetween(lastAttempt_, SteadyClock::now()) < deviceRetrySeconds) return false;
        std::string reason;
        if (!tryOpen(reason)) return false;
        std::fprintf(stderr, "navigator: steering output: %s is back\n", path_.c_str());
        return true;
    }

    void gone(const std::string& reason) {
        std::fprintf(stderr, "navigator: steering output: %s has gone (%s); looked for again every %g seconds\n",
                     path_.c_str(), reason.c_str(), deviceRetrySeconds);
        closeDevice();
        lastAttempt_ = SteadyClock::now();
    }

    void closeDevice() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        pending_.clear();
    }

    std::string path_;
    int baud_;
    int fd_ = -1;
    std::string pending_;
    SteadyClock::time_point lastAttempt_{};
    bool behindReported_ = false;
};

}  // namespace

std::unique_ptr<OutputSink> makeSerialSink(const std::string& path, int baud) {
    return std::make_unique<SerialSink>(path, baud);
}

}  // namespace platform
