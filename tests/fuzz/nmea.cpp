// The NMEA reader through the serial layer: whatever bytes a receiver sends end in fixes and, once
// they run out, in the receiver's time-out (failure 24), never in a crash or a hang. The first
// byte chooses the reading rule (the old receivers' cue and RMC, or any RMC of today's).
#include "fuzz_support.h"

#include "gps/reader.h"
#include "platform/failure.h"
#include "platform/serial.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::Backend backend;
    if (size == 0) return 0;
    gps::chooseReadingRule(data[0] & 1 ? gps::ReadingRule::AnyRmc : gps::ReadingRule::CueThenRmc);
    backend.start(fuzzing::asText(data + 1, size - 1), 1'000'000);
    for (int fixes = 0; fixes <= 100'000; ++fixes) {
        try {
            gps::readFix();
        } catch (const platform::Failure& failure) {
            if (failure.number != platform::failureDeviceTimeout) __builtin_trap();
            break;
        }
    }
    platform::serialClose();
    return 0;
}
