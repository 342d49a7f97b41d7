// The end of the program, the report of an unhandled failure, and what the harness observes.
#include <utility>

#include "../keyboard.h"
#include "../program.h"
#include "../text.h"
#include "backend.h"
#include "keyqueue.h"

namespace platform {

namespace {

// Holds what the program's parts leave for one another: a running count of fixes, a reporter of
// the state and two viewers, each usable before anything is set. Failures become one line of text,
// which goes to the text plane and then to the backend; advice and no-fix reasons pass straight to
// the backend.
long fixCount = 0;
std::function<std::string()> stateReporter;

}  // namespace

std::string failureText(int number) {
    switch (number) {
    case failureDeviceTimeout: return "device time-out";
    case failureDeviceFault: return "device fault";
    case failureBadFileName: return "bad file name or number";
    case failureFileNotFound: return "file not found";
    case failureFileAlreadyOpen: return "file already open";
    case failureDeviceIo: return "device I/O error";
    case failureFileExists: return "file already exists";
    case failureDiskFull: return "disk full";
    case failurePastEnd: return "input past end of file";
    case failureBadRecord: return "bad record number";
    default: return "unprintable error";
    }
}

std::string failureReport(const Failure& failure) {
    std::string report = "failure " + std::to_string(failure.number) + " (" + failureText(failure.number) + ")";
    if (!failure.detail.empty()) report += ": " + failure.detail;
    return report;
}

// Does not return: the backend gets its closing wait first, then the throw unwinds the callers,
// carrying the same status.
void endProgram(int status) {
    backend().programEnded(status);
    throw ProgramEnded{status};
}

void reportUnhandledFailure(const Failure& failure) {
    // Writing on the text plane is a step boundary: with the events off and the queue empty no
    // key can interrupt the report.
    disableAllEvents();
    // This also pulls in presses left by other threads, so they are dropped too.
    clearKeyQueue();
    std::string report = failureReport(failure);
    // Blanks the whole row first, since a short report would leave the tail of older text.
    textWrite(1, 1, std::string(textColumns, ' '));
    textWrite(1, 1, report);
    // Comes last because the desktop backend shows the screen here and waits for a key.
    backend().unhandledFailure(report);
}

void adviseUser(const std::string& advice) { backend().adviseUser(advice); }

// The desktop backend compares this count with the one it last showed to spot a new fix.
void noteFixReturned() { ++fixCount; }

long fixesReturned() { return fixCount; }

void showNoFixReason(const std::string& reason) { backend().showNoFixReason(reason); }

void setStateReporter(std::function<std::string()> jsonOfState) { stateReporter = std::move(jsonOfState); }

std::string reportState() { return stateReporter ? stateReporter() : "{}"; }

namespace {
AlarmViewer alarmViewer = nullptr;
}

// Without a viewer the figures are dropped, not kept for one set later.
void showAlarms(const std::string& json) {
    if (alarmViewer) alarmViewer(json);
}

void setAlarmViewer(AlarmViewer viewer) { alarmViewer = viewer; }

namespace {
AlarmViewer helmViewer = nullptr;
}

void showHelmFigures(const std::string& json) {
    if (helmViewer) helmViewer(json);
}

void setHelmViewer(AlarmViewer viewer) { helmViewer = viewer; }

}  // namespace platform
