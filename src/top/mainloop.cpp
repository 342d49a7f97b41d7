// The resume point, the main loop and the work that every fix of the main loop leads to, and the
// main-loop state.
#include "../chart/overlay.h"
#include "../chart/ownship.h"
#include "../core/control.h"
#include "../core/panel.h"
#include "../features/ais/watch.h"
#include "../features/follow/follow.h"
#include "../features/steering/output.h"
#include "../gps/reader.h"
#include "../platform/graphics.h"
#include "../platform/keyboard.h"
#include "../platform/text.h"
#include "../route/route.h"
#include "../settings/settings.h"
#include "../track/recording.h"
#include "mainloop.h"
#include "panelrefresh.h"
#include "sequence.h"

namespace core {

namespace {

MainLoopState state;

}  // namespace

const MainLoopState& mainLoopState() { return state; }
MainLoopState& editMainLoopState() { return state; }

void restoreNavigationKeys() {
    using platform::EventKey;
    for (EventKey key : {EventKey::F1, EventKey::F2, EventKey::F3, EventKey::F4, EventKey::F6,
                         EventKey::F8, EventKey::F9, EventKey::F10})
        platform::enableEvent(key, platform::Switch::On);
    setKeyCaptions();
    enableTargetListKey();
}

void runResumePoint() {
    chart::takeOverlayOff();
    platform::copyPage(0, 1);
    setBindings(Bindings::Navigation);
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
    setReaderCaller(ReaderCaller::OwnShipUpdate);
    gps::readFix();
    afterOwnShipFix();
}

void afterOwnShipFix() {
    takeFixForTargets();
    chart::showOwnShipAtFix(gps::currentFix(), state.lastKey);
    followOwnShip(refreshPanelNow);
    // The route as the step finds it, so that the steering output can tell the arrival it moves on
    // from; the sentences go out at once after it, the new leg's with them.
    const route::RouteSnapshot beforeStep = route::routeNow();
    route::routeStep();
    route::sendSteering(beforeStep, chart::ownShip().fixPosition);
    if (settings::trackIntervalValue() != 0) track::recordTrackPoint();
}

}  // namespace core
