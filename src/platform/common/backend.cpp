// The one installed backend, and the stand-in that serves before any backend is installed.
#include "backend.h"

#include "calendar.h"

namespace platform {

namespace {

// Unit tests of the shared code run without a backend: time stands still, nothing arrives, and
// the bell is silent.
class NoBackend final : public Backend {
public:
    ClockReading clockNow() override { return {2026, 12, 20, 9, 0, 0, 0}; }
    void waitFrame() override {}
    void waitForKey(double) override {}
    void serialOpen() override {}
    void serialClose() override {}
    std::optional<unsigned char> serialReadByte(double) override { return std::nullopt; }
    double serialTimeoutSeconds() override { return 5; }
    void bell() override {}
    void unhandledFailure(const std::string&) override {}
    void programEnded(int) override {}
};

NoBackend noBackend;
Backend* installed = nullptr;

}  // namespace

double Backend::elapsedSeconds() {
    ClockReading now = clockNow();
    return daysFromCivil(now.year, now.month, now.day) * 86400.0 + now.hour * 3600.0 + now.minute * 60.0 +
           now.second + now.hundredths / 100.0;
}

void installBackend(Backend* backend) { installed = backend; }

Backend& backend() { return installed ? *installed : noBackend; }

bool backendInstalled() { return installed != nullptr; }

}  // namespace platform
