// Failures, key events and the end of the program, as the platform signals them.
//
// The platform throws these; the one run loop in core/ catches them (see core/control.h). Nothing
// else catches them except local handling that an operation describes for itself.
#pragma once

#include <string>

namespace platform {

// The event keys: f1 to f10 and STOP (the keyboard's break key), and F12, which only the
// additions bind (the seed's keyboard has none).
enum class EventKey { F1 = 1, F2, F3, F4, F5, F6, F7, F8, F9, F10, Stop, F12 };

constexpr int eventKeyCount = 12;
inline int eventIndex(EventKey key) { return static_cast<int>(key) - 1; }

// Failure numbers the system tests for, and the platform's others.
constexpr int failureDeviceTimeout = 24;
constexpr int failureDeviceFault = 25;    // a device that fails or vanishes
constexpr int failureBadFileName = 52;    // bad file name or number
constexpr int failureFileNotFound = 53;
constexpr int failureFileAlreadyOpen = 54;
constexpr int failureDeviceIo = 57;
constexpr int failureFileExists = 58;
constexpr int failureDiskFull = 61;
constexpr int failurePastEnd = 62;        // input past end of file
constexpr int failureBadRecord = 63;

// A failure of a platform operation. `detail` names what failed (a file, a device) for the report.
struct Failure {
    int number;
    std::string detail;
};

// A function-key event taken at a step boundary.
struct KeyEvent {
    EventKey key;
};

// The program has ended; thrown by endProgram and caught by the entry point.
struct ProgramEnded {
    int status;
};

// The platform's text for a failure number ("file not found"), in plain ASCII.
std::string failureText(int number);

// The platform's report of a failure that no handling caught: one line naming the number, its text
// and the detail, e.g. "failure 53 (file not found): A:KANKYO.DAT".
std::string failureReport(const Failure& failure);

}  // namespace platform
