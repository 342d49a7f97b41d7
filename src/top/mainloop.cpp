// The resume point, the main loop and the work that every fix of the main loop leads to, and the
// main-loop state.
#include "../chart/overlay.h"
#include "../chart/ownship.h"
#include "../core/control.h"
#include "../core/panel.h"
#include "../gps/reader.h"
#include "../platform/graphics.h"
#include "../platform/keyboard.h"
#include "../platform/text.h"
#include "../route/route.h"
#include "../settings/settings.h"
#include "../track/recording.h"
#include "additions.h"
#include "mainloop.h"

namespace top {

namespace {

// Kept outside the loop because a key event or failure leaves the loop by exception;
// navigationRunning therefore stays true while a command runs.
MainLoopState state;

}  // namespace

const MainLoopState& mainLoopState() { return state; }
MainLoopState& editMainLoopState() { return state; }

void restoreNavigationKeys() {
    using platform::EventKey;
    for (EventKey key : {EventKey::F1, EventKey::F2, EventKey::F3, EventKey::F4, EventKey::F6,
                         EventKey::F8, EventKey::F9, EventKey::F10})
        platform::enableEvent(key, platform::Switch::On);
    // The standard captions go first, so that an addition's own caption for its key is not
    // overwritten.
    core::setKeyCaptions();
    enableAdditionKeys();
}

void runResumePoint() {
    // Must come before the copy, or what is drawn over the chart would become part of the
    // background on page 1.
    chart::takeOverlayOff();
    platform::copyPage(0, 1);
    core::setBindings(core::Bindings::Navigation);
    restoreNavigationKeys();
    runMainLoop();
}

void runMainLoop() {
    for (;;) {
        state.navigationRunning = true;
        platform::showKeyRow(platform::KeyRow::Shown);
        platform::enableEvent(platform::EventKey::F8, platform::Switch::On);
        state.lastKey = platform::inkey();
        if (state.lastKey == " ") track::recordMark();
        updateOwnShip();
    }
}

void updateOwnShip() {
    // Noted before the read: should readFix() fail, restartReader() looks at this to carry on with
    // afterOwnShipFix().
    core::setReaderCaller(core::ReaderCaller::OwnShipUpdate);
    gps::readFix();
    afterOwnShipFix();
}

void afterOwnShipFix() {
    using features::FixStage;
    additionsAfterFix(FixStage::Taken);
    chart::showOwnShipAtFix(gps::currentFix(), state.lastKey);
    additionsAfterFix(FixStage::OwnShipShown);
    route::routeStep();
    additionsAfterFix(FixStage::RouteStepped);
    // With an interval of 0 no track points are recorded; the setting is read anew at each fix, so
    // a change counts from the next one.
    if (settings::trackIntervalValue() != 0) track::recordTrackPoint();
}

}  // namespace top
