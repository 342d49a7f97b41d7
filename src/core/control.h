// Control flow: where every event, failure and jump leads.
//
// The commands abandon whatever they interrupted and end at one fixed place, the resume point;
// failures go to the one failure handling in force. Both are C++ exceptions (platform::KeyEvent,
// platform::Failure, and the jump below), caught in exactly one place: runNavigator's loop. The
// decision of where each leads is the pure function `decide`, tested by a table of cases.
#pragma once

#include <optional>

#include "../platform/failure.h"

namespace core {

// Thrown by a command when it is done: continue at the main loop's resume point. (A command that
// returns goes on there too, or where the run loop's end of that command leads.)
struct JumpToResume {};

// The failure handling in force: installed by the last part that installed one.
enum class Handling {
    None,           // a failure ends the program with the platform's report
    GeneralRestart, // a failure continues at the restart point
    ReaderRestart,  // a failure restarts the fix reader, which then carries on after its caller
};

// Who called the fix reader last: where a restarted reader carries on once its fix arrives.
enum class ReaderCaller { None, StartSequence, OwnShipUpdate };

// The commands that event keys are bound to.
enum class Command {
    None,
    Scale,              // f1
    Centre,             // f2
    DestinationMenu,    // f3
    Cursor,             // f4
    SelectTrack,        // f6
    SettingsMenu,       // f8
    Coastline,          // f9
    AdditionCommand,    // f7, which the seed leaves unbound: the command an addition binds to it,
                        // whose event is on only while one does
    NameTodaysTrack,    // f10 during navigation
    ClosingSequence,    // STOP, and f10 before navigation
};

// What the run loop does next.
enum class NextStep {
    StartSequence,      // the start sequence from its beginning (program start)
    RestartPoint,       // the start sequence from the settings and the title screen
    ResumePoint,        // copy page 0 to page 1, bind the keys, run the main loop
    RunCommand,         // run `command`
    RestartReader,      // the reader's handling: the port afresh and a new fix, then its caller's rest
    EndWithReport,      // no handling in force: report the failure and end (status 3)
};

struct Next {
    NextStep step;
    Command command = Command::None;
    bool showTimeoutMessage = false;  // RestartReader after failure 24
    friend bool operator==(const Next&, const Next&) = default;
};

// Which keys are bound to what: until the resume point is first reached only STOP, f10 and (on
// the title screen and while the first fix is awaited) f8; from then on the whole table.
enum class Bindings { StartUp, Navigation };

struct FlowState {
    Handling handling = Handling::None;
    Bindings bindings = Bindings::StartUp;
};

struct Event {
    enum class Kind { Key, Failure, Resume, Restart } kind;
    platform::EventKey key = platform::EventKey::Stop;  // Kind::Key
    int failureNumber = 0;                             // Kind::Failure
};

Command commandOfKey(Bindings bindings, platform::EventKey key);
Next decide(const FlowState& state, const Event& event);

// The control state (the handling in force, the reader's caller, the binding table) and the
// positions' hemisphere letters as they are at program start, for the tests.
void resetState();

// The failure handling in force and the reader's caller, set by the parts that install them.
void setHandling(Handling handling);
Handling handling();
void setReaderCaller(ReaderCaller caller);
ReaderCaller readerCaller();
// Which binding table is in force: StartUp from program start, Navigation from the resume point on.
void setBindings(Bindings bindings);
Bindings bindings();

}  // namespace core
