// Where every event, failure and jump leads: the pure decision and the state it reads.
#include "control.h"

#include "position.h"

namespace core {

namespace {

Handling handlingInForce = Handling::None;
ReaderCaller lastReaderCaller = ReaderCaller::None;
Bindings bindingsInForce = Bindings::StartUp;

}  // namespace

Command commandOfKey(Bindings bindings, platform::EventKey key) {
    using platform::EventKey;
    switch (key) {
    case EventKey::Stop: return Command::ClosingSequence;
    case EventKey::F10:
        return bindings == Bindings::StartUp ? Command::ClosingSequence : Command::NameTodaysTrack;
    case EventKey::F8: return Command::SettingsMenu;
    default: break;
    }
    if (bindings == Bindings::StartUp) return Command::None;
    switch (key) {
    case EventKey::F1: return Command::Scale;
    case EventKey::F2: return Command::Centre;
    case EventKey::F3: return Command::DestinationMenu;
    case EventKey::F4: return Command::Cursor;
    case EventKey::F6: return Command::SelectTrack;
    case EventKey::F7: return Command::AdditionCommand;
    case EventKey::F9: return Command::Coastline;
    default: return Command::None;
    }
}

Next decide(const FlowState& state, const Event& event) {
    switch (event.kind) {
    case Event::Kind::Key: {
        const Command command = commandOfKey(state.bindings, event.key);
        if (command != Command::None) return {NextStep::RunCommand, command};
        // An event of a key without a command has already abandoned the interrupted step, so it
        // ends like a command that does nothing: at the resume point once navigation has begun,
        // before that at the restart point.
        return {state.bindings == Bindings::Navigation ? NextStep::ResumePoint : NextStep::RestartPoint};
    }
    case Event::Kind::Failure:
        switch (state.handling) {
        case Handling::None: return {NextStep::EndWithReport};
        case Handling::GeneralRestart: return {NextStep::RestartPoint};
        case Handling::ReaderRestart:
            return {NextStep::RestartReader, Command::None,
                    event.failureNumber == platform::failureDeviceTimeout};
        }
        return {NextStep::EndWithReport};
    case Event::Kind::Resume: return {NextStep::ResumePoint};
    case Event::Kind::Restart: return {NextStep::RestartPoint};
    }
    return {NextStep::EndWithReport};
}

void resetState() {
    handlingInForce = Handling::None;
    lastReaderCaller = ReaderCaller::None;
    bindingsInForce = Bindings::StartUp;
    setHemispheresShown(false);
}

void setHandling(Handling handling) { handlingInForce = handling; }
Handling handling() { return handlingInForce; }
void setReaderCaller(ReaderCaller caller) { lastReaderCaller = caller; }
ReaderCaller readerCaller() { return lastReaderCaller; }
void setBindings(Bindings bindings) { bindingsInForce = bindings; }
Bindings bindings() { return bindingsInForce; }

}  // namespace core
