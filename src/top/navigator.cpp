// The run loop: the one place where key events, failures, the jumps of the commands and the end of
// the program are caught. Each leads, through `decide`, to the step the loop runs next.
#include "navigator.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "../chart/coastline.h"
#include "../chart/commands.h"
#include "../chart/overlay.h"
#include "../core/control.h"
#include "../gps/reader.h"
#include "../platform/failure.h"
#include "../platform/graphics.h"
#include "../platform/keyboard.h"
#include "../platform/program.h"
#include "../route/route.h"
#include "../settings/menu.h"
#include "../settings/settings.h"
#include "../track/catalogue.h"
#include "../track/recording.h"
#include "additions.h"
#include "exit.h"
#include "mainloop.h"
#include "panelrefresh.h"
#include "startup.h"
#include "statedump.h"

namespace top {

using core::Bindings;
using core::Command;
using core::Event;
using core::Next;
using core::NextStep;
using core::ReaderCaller;

namespace {

// The platform's number for a fault of the program itself, reported like any unhandled failure.
constexpr int failureInternalError = 51;

// The chart has been drawn anew from the grid up (f1, f2): the tracks shown and the route in use
// went with the old picture.
void afterChartRedrawn() {
    track::clearTrackMarks();
    route::clearActiveRoute();
    refreshPanelNow();
}

// The settings menu has ended. The panel's start point follows the home harbour on the title
// screen, and during a voyage only when the voyage started there; a voyage that started at a fix
// keeps showing where it started. Before navigation the start sequence goes on at the restart
// point.
Event::Kind afterSettingsMenu() {
    const MainLoopState& loop = mainLoopState();
    if (!loop.navigationRunning || loop.startFromHome) setStartPointParts(startPointPartsOfHome(settings::current()));
    refreshPanelNow();
    return loop.navigationRunning ? Event::Kind::Resume : Event::Kind::Restart;
}

// Runs a command and what follows its end, and says where the program goes on: the resume point,
// as after a command that ends with a jump, or the restart point.
Event::Kind runCommand(Command command, platform::EventKey key) {
    // A running command has every key of the table but its own, also when it abandoned another
    // command that had switched its own key off or changed a caption; the resume point enables its
    // key again.
    if (core::bindings() == Bindings::Navigation) restoreNavigationKeys();
    platform::enableEvent(key, platform::Switch::Off);
    // A command abandoned while the cursor blinked left the background page drawn on and shown;
    // every command starts on the visible page.
    platform::setDrawPage(0);
    platform::setShowPage(0);
    // The page on view is the background again, without what is drawn over the chart: every command
    // draws on it, and what it holds at the end becomes the background. A command of an addition
    // that leaves the chart alone keeps the overlay on view beside it; the resume point takes it off.
    const features::KeyBinding* addition = command == Command::AdditionCommand ? additionCommandOfKey(key) : nullptr;
    if (!addition || addition->chart == features::ChartUse::DrawsOnChart) chart::takeOverlayOff();
    switch (command) {
    case Command::Scale:
        chart::scaleCommand();
        afterChartRedrawn();
        break;
    case Command::Centre:
        chart::centreCommand(route::setMeasuredLeg);
        afterChartRedrawn();
        break;
    case Command::DestinationMenu:
        route::destinationMenu();
        refreshPanelNow();
        break;
    case Command::Cursor: chart::cursorCommand(route::setMeasuredLeg);
    case Command::SelectTrack:
        track::selectTrack();
        refreshPanelNow();
        break;
    case Command::SettingsMenu:
        settings::openSettingsMenu(mainLoopState().navigationRunning);
        return afterSettingsMenu();
    case Command::Coastline: chart::coastlineCommand();
    case Command::AdditionCommand:
        if (!addition) break;
        addition->command();
        if (addition->panel == features::PanelUse::RefreshedAfter) refreshPanelNow();
        break;
    case Command::NameTodaysTrack:
        track::nameTodaysTrack();
        closingSequence();
    case Command::ClosingSequence: closingSequence();
    case Command::None: break;
    }
    return Event::Kind::Resume;
}

// The reader's handling: the reader starts over and, once its fix arrives, the work goes on after
// whoever called it last.
[[noreturn]] void restartReader(bool showTimeoutMessage) {
    // A command abandoned by the failure kept its own key switched off, and so did an own-ship
    // update abandoned while it drew the symbol; the reader's wait gives them all back.
    if (core::bindings() == Bindings::Navigation) restoreNavigationKeys();
    // A receiver gone quiet under way is the additions' to hear of, at every time-out until a fix
    // comes.
    if (showTimeoutMessage && core::readerCaller() == ReaderCaller::OwnShipUpdate) additionsReaderTimedOut();
    gps::restartReadFix(showTimeoutMessage);
    switch (core::readerCaller()) {
    case ReaderCaller::StartSequence:
        runStartAfterFirstFix();
    case ReaderCaller::OwnShipUpdate:
        afterOwnShipFix();
        runMainLoop();
    case ReaderCaller::None: break;
    }
    runResumePoint();
}

core::FlowState flowState() { return {core::handling(), core::bindings()}; }

Event keyEvent(platform::EventKey key) { return {Event::Kind::Key, key}; }
Event failureEvent(int number) { return {Event::Kind::Failure, platform::EventKey::Stop, number}; }

}  // namespace

void resetTopState() {
    editMainLoopState() = MainLoopState{};
    resetStartState();
}

int runNavigator() {
    registerStateDump();
    Next next{NextStep::StartSequence};
    platform::EventKey commandKey = platform::EventKey::Stop;
    platform::Failure failure{0, ""};
    for (;;) {
        try {
            switch (next.step) {
            case NextStep::StartSequence:
                runStartSequence();
            case NextStep::RestartPoint:
                runRestartPoint();
            case NextStep::ResumePoint:
                runResumePoint();
            case NextStep::RunCommand: {
                const CommandOpen open;
                next = core::decide(flowState(), {runCommand(next.command, commandKey)});
                continue;
            }
            case NextStep::RestartReader:
                restartReader(next.showTimeoutMessage);
            case NextStep::EndWithReport:
                // No command may start any more: the report is the program's last word.
                platform::disableAllEvents();
                platform::reportUnhandledFailure(failure);
                return 3;
            }
        } catch (const platform::KeyEvent& event) {
            commandKey = event.key;
            next = core::decide(flowState(), keyEvent(event.key));
        } catch (const platform::Failure& caught) {
            failure = caught;
            next = core::decide(flowState(), failureEvent(caught.number));
        } catch (const core::JumpToResume&) {
            next = core::decide(flowState(), {Event::Kind::Resume});
        } catch (const platform::ProgramEnded& ended) {
            return ended.status;
        } catch (const std::exception& error) {
            failure = {failureInternalError, std::string("internal error: ") + error.what()};
            next = {NextStep::EndWithReport};
        }
    }
}

}  // namespace top
