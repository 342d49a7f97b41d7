// A recorded NMEA log as a receiver: its bytes sent at the pace of a 4800-baud line.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "gpssource.h"
#include "pacing.h"

namespace platform {

namespace {

double secondsSince(SteadyClock::time_point start) { return secondsBetween(start, SteadyClock::now()); }

// A recorded log: the whole file goes out once from the moment the source is made, at the wire
// speed times the factor, whether or not anyone listens, and then the line falls silent.
class FileSource final : public GpsSource {
public:
    FileSource(std::string bytes, double speedFactor)
        : bytes_(std::move(bytes)), bytesPerSecond_(wireBytesPerSecond * speedFactor), start_(SteadyClock::now()) {}

    void open() override { next_ = arrivedByNow(); }
    void close() override {}

    std::optional<unsigned char> readByte(double timeoutSeconds) override {
        auto deadline = deadlineAfter(timeoutSeconds);
        for (;;) {
            if (next_ >= bytes_.size()) {
                std::this_thread::sleep_until(deadline);
                return std::nullopt;
            }
            // Byte n has been fully received once n + 1 byte times have passed.
            if (secondsSince(start_) >= (next_ + 1) / bytesPerSecond_) return static_cast<unsigned char>(bytes_[next_++]);
            lastEmpty_ = SteadyClock::now();
            if (!sleepUntilDue(start_, (next_ + 1) / bytesPerSecond_, deadline)) return std::nullopt;
        }
    }

    SteadyClock::time_point nextByteDue() override {
        if (next_ >= bytes_.size()) return SteadyClock::time_point::max();
        return deliveryTime(start_, (next_ + 1) / bytesPerSecond_, lastEmpty_);
    }

private:
    std::size_t arrivedByNow() const {
        double sent = std::floor(secondsSince(start_) * bytesPerSecond_);
        return sent >= static_cast<double>(bytes_.size()) ? bytes_.size() : static_cast<std::size_t>(sent);
    }

    std::string bytes_;
    double bytesPerSecond_;
    SteadyClock::time_point start_;
    std::size_t next_ = 0;
    // When a read last found no byte: the next bunch is handed over a latency later at the earliest.
    SteadyClock::time_point lastEmpty_{};
};

}  // namespace

std::string readRecordedLog(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw std::runtime_error(path + " is a directory, not an NMEA log");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the NMEA log " + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::FILE* openRecordedLog(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw std::runtime_error(path + " is a directory, not an NMEA log");
    std::FILE* log = std::fopen(path.c_str(), "rb");
    if (!log) throw std::runtime_error("cannot read the NMEA log " + path);
    return log;
}

std::unique_ptr<GpsSource> makeFileSource(const std::string& path, double speedFactor) {
    if (!(speedFactor > 0)) throw std::runtime_error("the speed factor of " + path + " must be above 0");
    return std::make_unique<FileSource>(readRecordedLog(path), speedFactor);
}

}  // namespace platform
