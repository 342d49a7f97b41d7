// A recorded NMEA log as a receiver: its bytes sent at the pace of a 4800-baud line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "gpssource.h"
#include "pacing.h"

namespace platform {

namespace {

double secondsSince(SteadyClock::time_point start) { return secondsBetween(start, SteadyClock::now()); }

// The log is read from its file a piece at a time as it goes out, so that a long log is never
// held whole; its length is that of the file when the source was made.
class LogFile {
public:
    explicit LogFile(std::FILE* file) : file_(file, std::fclose) {
        if (std::fseek(file, 0, SEEK_END) == 0) {
            const long length = std::ftell(file);
            if (length > 0) size_ = static_cast<std::size_t>(length);
        }
    }

    std::size_t size() const { return size_; }

    // Byte n of the log, or nothing past its end (also when the file has shrunk meanwhile).
    std::optional<unsigned char> at(std::size_t n) {
        if (n >= size_) return std::nullopt;
        if (n < pieceStart_ || n >= pieceStart_ + piece_.size()) {
            piece_.resize(std::min(pieceBytes, size_ - n));
            std::size_t got = 0;
            if (std::fseek(file_.get(), static_cast<long>(n), SEEK_SET) == 0)
                got = std::fread(piece_.data(), 1, piece_.size(), file_.get());
            piece_.resize(got);
            pieceStart_ = n;
            if (got == 0) {
                size_ = n;
                return std::nullopt;
            }
        }
        return static_cast<unsigned char>(piece_[n - pieceStart_]);
    }

private:
    static constexpr std::size_t pieceBytes = 64 * 1024;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    std::size_t size_ = 0;
    std::string piece_;
    std::size_t pieceStart_ = 0;
};

// A recorded log: the whole file goes out once from the moment the source is made, at the wire
// speed times the factor, whether or not anyone listens, and then the line falls silent.
class FileSource final : public GpsSource {
public:
    FileSource(std::FILE* log, double speedFactor)
        : log_(log), bytesPerSecond_(wireBytesPerSecond * speedFactor), start_(SteadyClock::now()) {}

    void open() override { next_ = arrivedByNow(); }
    void close() override {}

    std::optional<unsigned char> readByte(double timeoutSeconds) override {
        auto deadline = deadlineAfter(timeoutSeconds);
        for (;;) {
            if (next_ >= log_.size()) {
                std::this_thread::sleep_until(deadline);
                return std::nullopt;
            }
            // Byte n has been fully received once n + 1 byte times have passed.
            if (secondsSince(start_) >= (next_ + 1) / bytesPerSecond_) {
                if (std::optional<unsigned char> byte = log_.at(next_)) {
                    ++next_;
                    return byte;
                }
                continue;  // the file has shrunk: the log ends here
            }
            lastEmpty_ = SteadyClock::now();
            if (!sleepUntilDue(start_, (next_ + 1) / bytesPerSecond_, deadline)) return std::nullopt;
        }
    }

    SteadyClock::time_point nextByteDue() override {
        if (next_ >= log_.size()) return SteadyClock::time_point::max();
        return deliveryTime(start_, (next_ + 1) / bytesPerSecond_, lastEmpty_);
    }

private:
    std::size_t arrivedByNow() const {
        double sent = std::floor(secondsSince(start_) * bytesPerSecond_);
        return sent >= static_cast<double>(log_.size()) ? log_.size() : static_cast<std::size_t>(sent);
    }

    LogFile log_;
    double bytesPerSecond_;
    SteadyClock::time_point start_;
    std::size_t next_ = 0;
    // When a read last found no byte: the next bunch is handed over a latency later at the earliest.
    SteadyClock::time_point lastEmpty_{};
};

}  // namespace

std::FILE* openRecordedLog(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw std::runtime_error(path + " is a directory, not an NMEA log");
    std::FILE* log = std::fopen(path.c_str(), "rb");
    if (!log) throw std::runtime_error("cannot read the NMEA log " + path);
    return log;
}

std::unique_ptr<GpsSource> makeFileSource(const std::string& path, double speedFactor) {
    if (!(speedFactor > 0)) throw std::runtime_error("the speed factor of " + path + " must be above 0");
    return std::make_unique<FileSource>(openRecordedLog(path), speedFactor);
}

}  // namespace platform
