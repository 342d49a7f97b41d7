// What the fuzz targets share: a backend on which no real time passes, and drives A: and B: in a
// temporary folder that every input starts from afresh.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/common/backend.h"
#include "platform/common/keyqueue.h"
#include "platform/drives/drives.h"
#include "platform/keyboard.h"

namespace fuzzing {

// Thrown by the backend when an input has waited longer than any sound run would: the target
// ends the input there, as a person would give up on a program that waits for ever.
struct OutOfPatience {};

class Backend final : public platform::Backend {
public:
    std::string_view received;  // what the receiver sends, byte by byte, then nothing
    long waitsLeft = 0;
    long seconds = 0;

    void start(std::string_view receiverBytes, long patience) {
        received = receiverBytes;
        waitsLeft = patience;
        seconds = 0;
        platform::clearKeyQueue();
        platform::disableAllEvents();
        platform::installBackend(this);
    }

    platform::ClockReading clockNow() override {
        long s = seconds % 86400;
        return {2026, 12, 20, static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60), 0};
    }
    void waitFrame() override { spend(); }
    // A person who is asked to press a key presses Return.
    void waitForKey(double) override {
        spend();
        platform::KeyPress press;
        press.code = "\r";
        platform::pushKeyPress(press);
    }
    void serialOpen() override {}
    void serialClose() override {}
    std::optional<unsigned char> serialReadByte(double timeout) override {
        if (received.empty()) {
            if (timeout > 0) spend();
            return std::nullopt;
        }
        unsigned char byte = static_cast<unsigned char>(received.front());
        received.remove_prefix(1);
        return byte;
    }
    double serialTimeoutSeconds() override { return 0.5; }
    double receiverSliceSeconds() override { return 0.5; }
    void bell() override {}
    void unhandledFailure(const std::string&) override {}
    void programEnded(int) override {}

private:
    void spend() {
        ++seconds;
        if (--waitsLeft < 0) throw OutOfPatience{};
    }
};

// Drives A: and B: under one temporary folder, made once per process.
struct Drives {
    std::filesystem::path root, a, b;

    Drives() {
        // In memory where the host has it: the drives sync every file they close, which on a disk
        // would make most of the time of an input.
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                                : std::filesystem::temp_directory_path();
        std::string pattern = (base / "navigator-fuzz-XXXXXX").string();
        root = mkdtemp(pattern.data());
        a = root / "A";
        b = root / "B";
        platform::setDriveDirectory('A', a.string());
        platform::setDriveDirectory('B', b.string());
        reset();
    }
    ~Drives() {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    // Empties both drives (whatever an earlier input wrote goes).
    void reset() const {
        std::error_code error;
        std::filesystem::remove_all(a, error);
        std::filesystem::remove_all(b, error);
        std::filesystem::create_directories(a);
        std::filesystem::create_directories(b);
    }

    static void write(const std::filesystem::path& path, std::string_view bytes) {
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
};

// Splits an input at its first occurrence of `separator`: the part before and the rest.
inline std::pair<std::string_view, std::string_view> splitAt(std::string_view input, std::string_view separator) {
    std::size_t at = input.find(separator);
    if (at == std::string_view::npos) return {input, {}};
    return {input.substr(0, at), input.substr(at + separator.size())};
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzzing
