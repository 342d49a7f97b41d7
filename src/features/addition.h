// An addition beyond the seed's program, as one record of hooks. The seed's top runs the same
// program whichever additions are installed; at the few moments an addition may act, it calls the
// hooks of those installed (top/additions.h), in the order main.cpp installed them. A hook left
// empty is not called. Each addition lives in its own folder beside this one and offers its record;
// only main.cpp installs one, and only for the options that ask for it.
#pragma once

#include <string>
#include <string_view>

#include "../chart/overlay.h"
#include "../platform/failure.h"

namespace features {

// Where in the work of a fix of the main loop an addition's afterFix runs: the seed's order is the
// own ship at the fix (its rows, its symbol, its track disc), the route step, the track record.
enum class FixStage {
    Taken,         // the fix is in, before the own ship is shown at it
    OwnShipShown,  // the own ship is shown at the fix, before the route step
    RouteStepped,  // the route step is done, before the track record
    // A fix read while a command is open (with the options that ask for it): the screen is the
    // command's, so only what is sent and what is worked out for safety takes it here. When the
    // command ends the main loop takes the same fix through the three stages above
    // (gps::fixTakenDuringCommand tells so), unless a newer one has come.
    DuringCommand,
};

// How a key that an addition binds is taken.
enum class KeyTaking {
    // As the seed's function keys: the key's event abandons what it interrupts and the command runs
    // from the run loop, ending at the resume point. Its event is switched on with the navigation
    // keys and off while its command runs.
    Command,
    // At once, wherever the press arrives and whatever the program is doing, without abandoning
    // anything; the press never joins the key queue (the palette's f5).
    AtOnce,
};

// Whether a command draws on the chart: every command of the seed does, so what an overlay drew
// over the page on view is taken off first. A command that leaves the chart alone keeps it shown.
enum class ChartUse { DrawsOnChart, LeavesChart };

// Whether the panel's figures are drawn anew after the command, as after the seed's commands that
// write in the panel.
enum class PanelUse { Kept, RefreshedAfter };

struct KeyBinding {
    platform::EventKey key = platform::EventKey::F1;
    // The key row's caption for the key (UTF-8); none keeps the caption the key has.
    const char* caption = nullptr;
    // The command, or the action of a key taken at once. None binds nothing.
    void (*command)() = nullptr;
    KeyTaking taking = KeyTaking::Command;
    ChartUse chart = ChartUse::DrawsOnChart;
    PanelUse panel = PanelUse::RefreshedAfter;
};

constexpr int maxKeyBindings = 4;

struct Addition {
    // The addition's name: the key of its section in the state dump.
    const char* name = "";
    // Every line the fix reader takes from the receiver, whole, as it was read.
    void (*takeLine)(std::string_view line) = nullptr;
    // At each fix of the main loop, once at each stage.
    void (*afterFix)(FixStage stage) = nullptr;
    // The receiver has gone quiet under way: the reader's time-out struck while the main loop's
    // own-ship update waited for a fix (again at every time-out until a fix comes).
    void (*readerTimedOut)() = nullptr;
    // At every wait of the program (for a key, a pause, the receiver's bytes), at least once a
    // second while it waits: for what must not wait for the next line or fix. It may not write on
    // the screen nor end the wait.
    void (*whileWaiting)() = nullptr;
    // What it draws over the chart on the page on view after each copy of the background over it,
    // and takes off before the page on view is taken as the background again (chart/overlay.h).
    chart::Overlay overlay;
    KeyBinding keys[maxKeyBindings];
    // What it writes on the title screen, each time the screen is drawn (it may read its drive
    // files here: the drives are ready, and the voyage has not begun).
    void (*onTitle)() = nullptr;
    // Its section of the state dump: one JSON value.
    std::string (*stateSection)() = nullptr;
    // Its state as at program start, for the tests.
    void (*reset)() = nullptr;
};

}  // namespace features
