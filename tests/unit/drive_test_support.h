// What the tests of files, commands and the serial port share: temporary drive directories and the
// tests' backend, which feeds receiver bytes and key presses.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../support/fake_backend.h"
#include "platform/drives/drivefiles.h"
#include "platform/drives/drives.h"
#include "platform/common/keyqueue.h"
#include "platform/files.h"
#include "platform/keyboard.h"

namespace drivetest {

// The tests' backend as the drive tests use it: a person who presses Return whenever the program
// waits for a key, and a receiver that times out after a second.
struct FakeBackend : testsupport::FakeBackend {
    FakeBackend() {
        clock = {2024, 5, 1, 13, 45, 30, 0};
        timeoutSeconds = 1;
        keyPressedOnWait = "\r";
    }
};

// Drives A: and B: in a fresh temporary directory, with the fake backend installed.
class DriveTest : public ::testing::Test {
protected:
    std::filesystem::path root, driveA, driveB;
    FakeBackend fake;

    void SetUp() override {
        char pattern[] = "/tmp/navigator-drives-XXXXXX";
        root = mkdtemp(pattern);
        driveA = root / "A";
        driveB = root / "B";
        std::filesystem::create_directories(driveA);
        std::filesystem::create_directories(driveB);
        platform::setDriveDirectory('A', driveA.string());
        platform::setDriveDirectory('B', driveB.string());
        platform::installBackend(&fake);
        platform::clearKeyQueue();
        platform::disableAllEvents();
    }

    void TearDown() override {
        platform::setDiskFault('A', {});
        platform::setDiskFault('B', {});
        platform::disableAllEvents();
        platform::clearKeyQueue();
        platform::fileCloseAll();
        platform::installBackend(nullptr);
        std::filesystem::remove_all(root);
    }

    static void writeHostFile(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string readHostFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The names in a host directory, hidden ones included.
    static std::vector<std::string> hostNames(const std::filesystem::path& directory) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Runs `operation` and returns the failure number it threw (0 when it threw none).
template <class Operation>
int failureOf(Operation operation, std::string* detail = nullptr) {
    try {
        operation();
    } catch (const platform::Failure& failure) {
        if (detail) {
            *detail = failure.detail;
        }
        return failure.number;
    }
    return 0;
}

}  // namespace drivetest
