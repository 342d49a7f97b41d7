// The program's place on the platform: its end, the report of an unhandled failure, and what the
// headless harness observes of the logic.
#pragma once

#include <functional>
#include <string>

#include "failure.h"

namespace platform {

// Ends the program (throws ProgramEnded). The screen stays as it is.
[[noreturn]] void endProgram(int status);
// Shows the report of a failure that no handling caught, on the screen and on standard error.
void reportUnhandledFailure(const Failure& failure);

// A word for the user outside the screen, which stays as it is: standard error for the desktop
// program; the harness keeps quiet.
void adviseUser(const std::string& advice);

// The harness counts fixes (run-until-fix) and dumps the shared state (dump-state) through these.
void noteFixReturned();
long fixesReturned();
void setStateReporter(std::function<std::string()> jsonOfState);
// The JSON of the shared state from the registered reporter; "{}" when none is registered.
std::string reportState();

// Why no fix comes, told where the user looks even when the program was started from the
// desktop's menu (the window's title: "no fix: REASON"), until the next fix. The screen itself
// stays as it is; the harness keeps quiet.
void showNoFixReason(const std::string& reason);

// The standing alarms as a JSON list (each with its "kind", "text" and "state"), handed to the
// viewers beside the screen (the web page) whenever they change. A viewer is set by main.cpp; none
// by default.
void showAlarms(const std::string& json);
using AlarmViewer = void (*)(const std::string& json);
void setAlarmViewer(AlarmViewer viewer);

// The figures a helmsman reads (a JSON object), handed at each fix to the viewers beside the
// screen (the web page's helm view), in the same way. None by default.
void showHelmFigures(const std::string& json);
void setHelmViewer(AlarmViewer viewer);

}  // namespace platform
