// What the fuzz targets share: the tests' backend, on which no real time passes, and drives A: and
// B: in a temporary folder that every input starts from afresh.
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

#include "../support/fake_backend.h"
#include "platform/common/keyqueue.h"
#include "platform/drives/drives.h"
#include "platform/keyboard.h"

namespace fuzzing {

using testsupport::OutOfPatience;

// The tests' backend as the fuzz targets use it: the clock from midnight on, a second for every
// frame, a person who presses Return whenever the program waits for a key, and an end of patience
// after which the input ends.
class Backend final : public testsupport::FakeBackend {
public:
    Backend() {
        clock = {2026, 12, 20, 0, 0, 0, 0};
        clockFollowsTime = true;
        frameSeconds = 1;
        timeoutSeconds = 0.5;
        sliceSeconds = 0.5;
        keyPressedOnWait = "\r";
    }

    // A new input: what the receiver sends, and the waits it may take.
    void start(std::string_view receiverBytes, long waits) {
        sendOnly(receiverBytes);
        patience = waits;
        now = 0;
        platform::clearKeyQueue();
        platform::disableAllEvents();
        platform::installBackend(this);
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
