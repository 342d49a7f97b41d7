// A backend for unit tests of the logic: a clock that reads what the test set, and a receiver that
// sends the bytes the test gave it and then times out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "../../src/platform/common/backend.h"

namespace testing_support {

class FakeBackend final : public platform::Backend {
public:
    FakeBackend() { platform::installBackend(this); }
    ~FakeBackend() override { platform::installBackend(nullptr); }
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    platform::ClockReading clock{2026, 12, 20, 9, 0, 0, 0};
    std::string receiverBytes;
    std::size_t receiverNext = 0;

    platform::ClockReading clockNow() override { return clock; }
    void waitFrame() override {}
    void waitForKey(double) override {}
    void serialOpen() override {}
    void serialClose() override {}
    std::optional<unsigned char> serialReadByte(double) override {
        if (receiverNext >= receiverBytes.size()) return std::nullopt;
        return static_cast<unsigned char>(receiverBytes[receiverNext++]);
    }
    double serialTimeoutSeconds() override { return 0.01; }
    void bell() override {}
    void unhandledFailure(const std::string&) override {}
    void programEnded(int) override {}
};

}  // namespace testing_support
