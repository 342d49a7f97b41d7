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

// Checks the run loop's decision as a table: a state (handling in force plus key bindings) and an
// event go into core::decide, and the whole Next that comes back is compared with the expected
// one. Keys and jumps are tried in every state allStates builds, so an expected value that leaves
// the handling out also proves that the handling has no influence. Failures are the reverse: their
// tables fix the handling and both bindings are tried. The tests share no changing state, so their
// order is free. A new handling has to be added to this array, or the key and jump tests pass
// without trying it.
const Handling allHandlings[] = {Handling::None, Handling::GeneralRestart, Handling::ReaderRestart};

std::string describe(const FlowState& s) {
    // Indexed by the handling's numeric value, so the texts must stand in the enumerators' order,
    // from 0; a handling added without a text here would read past the end of the array.
    const char* handling[] = {"no handling", "general restart", "reader restart"};
    return std::string(handling[static_cast<int>(s.handling)]) +
           (s.bindings == Bindings::StartUp ? ", start-up keys" : ", navigation keys");
}

// Every state the run loop can be in: each handling with each binding table.
std::vector<FlowState> allStates() {
    std::vector<FlowState> states;
    // Three handlings by two binding tables give six states, the start-up one first for each
    // handling.
    for (Handling h : allHandlings)
        for (Bindings b : {Bindings::StartUp, Bindings::Navigation}) states.push_back({h, b});
    return states;
}

// Eleven keys in six states: 66 decisions, each compared as a whole Next.
TEST(Decide, KeysStartTheirCommandsWhateverHandlingIsInForce) {
    // A key without a command has abandoned what it interrupted all the same; it ends like a
    // command that does nothing: at the restart point before navigation, at the resume point in it.
    const Next restart{NextStep::RestartPoint}, resume{NextStep::ResumePoint};
    auto run = [](Command command) { return Next{NextStep::RunCommand, command}; };
    struct Case {
        const char* name;
        EventKey key;
        Next atStartUp;     // before the resume point was first reached
        Next inNavigation;  // from then on
    } cases[] = {
        {"STOP always closes", EventKey::Stop, run(Command::ClosingSequence), run(Command::ClosingSequence)},
        {"f10 closes before navigation, asks the title during it", EventKey::F10, run(Command::ClosingSequence),
         run(Command::NameTodaysTrack)},
        {"f8 opens the settings menu in both", EventKey::F8, run(Command::SettingsMenu), run(Command::SettingsMenu)},
        {"f1 scale only in navigation", EventKey::F1, restart, run(Command::Scale)},
        {"f2 centre only in navigation", EventKey::F2, restart, run(Command::Centre)},
        {"f3 destination menu only in navigation", EventKey::F3, restart, run(Command::DestinationMenu)},
        {"f4 cursor only in navigation", EventKey::F4, restart, run(Command::Cursor)},
        {"f6 track selection only in navigation", EventKey::F6, restart, run(Command::SelectTrack)},
        {"f9 coastline only in navigation", EventKey::F9, restart, run(Command::Coastline)},
        {"f5 has no command", EventKey::F5, restart, resume},
        {"f7 runs an addition's command only in navigation (its event is on only while one binds it)",
         EventKey::F7, restart, run(Command::AdditionCommand)},
    };
    for (const Case& c : cases) {
        // The key table is also asked directly, without a state. For F5 the expected command is
        // the one a Next holds when only its step is given.
        EXPECT_EQ(core::commandOfKey(Bindings::StartUp, c.key), c.atStartUp.command) << c.name;
        EXPECT_EQ(core::commandOfKey(Bindings::Navigation, c.key), c.inNavigation.command) << c.name;
        for (const FlowState& s : allStates()) {
            // Only the bindings choose the expected column: F1 must give the restart point in all
            // three start-up states and Scale in all three navigation states.
            const Next expected = s.bindings == Bindings::StartUp ? c.atStartUp : c.inNavigation;
            const Next got = core::decide(s, {Event::Kind::Key, c.key});
            EXPECT_EQ(got, expected) << c.name << " with " << describe(s);
        }
    }
}

// With the reader's handling, failure 24 alone expects the last member of Next to be true; 25, 53
// and 62 lead to the same step with it false.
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
        // The bindings must make no difference to a failure, so each of the ten rows runs under
        // both.
        for (Bindings b : {Bindings::StartUp, Bindings::Navigation}) {
            const FlowState s{c.handling, b};
            // The number is set by name because the event's second initialiser is the key, as the
            // key test uses it.
            Event failure{Event::Kind::Failure};
            failure.failureNumber = c.failure;
            EXPECT_EQ(core::decide(s, failure), c.expected) << c.name << " with " << describe(s);
        }
    }
}

// Both jumps in all six states. The comparison covers the whole Next, so a jump that also carried
// a command would fail.
TEST(Decide, JumpsOfTheCommandsIgnoreTheHandling) {
    for (const FlowState& s : allStates()) {
        EXPECT_EQ(core::decide(s, {Event::Kind::Resume}), Next{NextStep::ResumePoint}) << describe(s);
        EXPECT_EQ(core::decide(s, {Event::Kind::Restart}), Next{NextStep::RestartPoint}) << describe(s);
    }
}

}  // namespace
