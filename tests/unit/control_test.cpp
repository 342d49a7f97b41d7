// Where every key event, failure and jump leads: the whole matrix of the run loop's decision.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../src/core/control.h"

namespace {

using core::Bindings;
using core::Command;
using core::Event;
using core::FlowState;
using core::Handling;
using core::Next;
using core::NextStep;
using platform::EventKey;

const Handling allHandlings[] = {Handling::None, Handling::GeneralRestart, Handling::ReaderRestart};

std::string describe(const FlowState& s) {
    const char* handling[] = {"no handling", "general restart", "reader restart"};
    return std::string(handling[static_cast<int>(s.handling)]) +
           (s.bindings == Bindings::StartUp ? ", start-up keys" : ", navigation keys") +
           (s.navigationRunning ? ", navigating" : ", before navigation");
}

// Every state the run loop can be in: each handling with each binding table, with and without
// the main loop having run.
std::vector<FlowState> allStates() {
    std::vector<FlowState> states;
    for (Handling h : allHandlings)
        for (Bindings b : {Bindings::StartUp, Bindings::Navigation})
            for (bool running : {false, true}) states.push_back({h, b, running});
    return states;
}

TEST(Decide, KeysStartTheirCommandsWhateverHandlingIsInForce) {
    struct Case {
        const char* name;
        EventKey key;
        Command atStartUp;     // before the resume point was first reached
        Command inNavigation;  // from then on
    } cases[] = {
        {"STOP always closes", EventKey::Stop, Command::ClosingSequence, Command::ClosingSequence},
        {"f10 closes before navigation, asks the title during it", EventKey::F10, Command::ClosingSequence,
         Command::NameTodaysTrack},
        {"f8 opens the settings menu in both", EventKey::F8, Command::SettingsMenu, Command::SettingsMenu},
        {"f1 scale only in navigation", EventKey::F1, Command::None, Command::Scale},
        {"f2 centre only in navigation", EventKey::F2, Command::None, Command::Centre},
        {"f3 destination menu only in navigation", EventKey::F3, Command::None, Command::DestinationMenu},
        {"f4 cursor only in navigation", EventKey::F4, Command::None, Command::Cursor},
        {"f6 track selection only in navigation", EventKey::F6, Command::None, Command::SelectTrack},
        {"f9 coastline only in navigation", EventKey::F9, Command::None, Command::Coastline},
        {"f5 has no command", EventKey::F5, Command::None, Command::None},
        {"f7 lists the AIS targets only in navigation (its event is on only with --ais)", EventKey::F7,
         Command::None, Command::TargetList},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::commandOfKey(Bindings::StartUp, c.key), c.atStartUp) << c.name;
        EXPECT_EQ(core::commandOfKey(Bindings::Navigation, c.key), c.inNavigation) << c.name;
        for (const FlowState& s : allStates()) {
            const Command command = s.bindings == Bindings::StartUp ? c.atStartUp : c.inNavigation;
            // A key without a command has abandoned what it interrupted all the same; it ends like
            // a command that does nothing.
            const Next expected = command != Command::None ? Next{NextStep::RunCommand, command}
                                  : s.bindings == Bindings::Navigation ? Next{NextStep::ResumePoint}
                                                                       : Next{NextStep::RestartPoint};
            const Next got = core::decide(s, {Event::Kind::Key, c.key});
            EXPECT_EQ(got, expected) << c.name << " with " << describe(s);
        }
    }
}

TEST(Decide, FailuresGoToTheHandlingInForce) {
    struct Case {
        const char* name;
        Handling handling;
        int failure;
        Next expected;
    } cases[] = {
        {"no handling: time-out ends with the report", Handling::None, 24, {NextStep::EndWithReport}},
        {"no handling: file not found ends with the report", Handling::None, 53, {NextStep::EndWithReport}},
        {"no handling: past the end ends with the report", Handling::None, 62, {NextStep::EndWithReport}},
        {"general restart: time-out restarts", Handling::GeneralRestart, 24, {NextStep::RestartPoint}},
        {"general restart: file not found restarts", Handling::GeneralRestart, 53, {NextStep::RestartPoint}},
        {"general restart: bad file name restarts", Handling::GeneralRestart, 52, {NextStep::RestartPoint}},
        {"reader: time-out shows its message", Handling::ReaderRestart, 24,
         {NextStep::RestartReader, Command::None, true}},
        {"reader: device fault restarts quietly", Handling::ReaderRestart, 25,
         {NextStep::RestartReader, Command::None, false}},
        {"reader: file not found restarts quietly", Handling::ReaderRestart, 53,
         {NextStep::RestartReader, Command::None, false}},
        {"reader: past the end restarts quietly", Handling::ReaderRestart, 62,
         {NextStep::RestartReader, Command::None, false}},
    };
    for (const Case& c : cases) {
        for (Bindings b : {Bindings::StartUp, Bindings::Navigation}) {
            for (bool running : {false, true}) {
                const FlowState s{c.handling, b, running};
                Event failure{Event::Kind::Failure};
                failure.failureNumber = c.failure;
                EXPECT_EQ(core::decide(s, failure), c.expected) << c.name << " with " << describe(s);
            }
        }
    }
}

TEST(Decide, JumpsOfTheCommandsIgnoreTheHandling) {
    for (const FlowState& s : allStates()) {
        EXPECT_EQ(core::decide(s, {Event::Kind::Resume}), Next{NextStep::ResumePoint}) << describe(s);
        EXPECT_EQ(core::decide(s, {Event::Kind::Restart}), Next{NextStep::RestartPoint}) << describe(s);
    }
}

}  // namespace
