// The man-overboard point in the running program.
#include "mob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "../../chart/ownship.h"
#include "../../core/jsontext.h"
#include "../../core/texts.h"
#include "../../gps/reader.h"
#include "../../platform/failure.h"
#include "../../platform/files.h"
#include "../../platform/keyboard.h"
#include "../../track/recording.h"
#include "../alarms/alarms.h"
#include "../steering/output.h"
#include "drawing.h"
#include "mobfile.h"

namespace mob {

namespace {

struct Host {
    State state;
    // A press not yet confirmed: the point it marked and when it was made (steady clock).
    std::optional<Point> pending;
    double pendingAt = 0;
    std::optional<double> endAskedAt;
    std::optional<double> steerAskedAt;
    std::uint64_t alarmId = 0;
    // The panel's rows show the point's figures (or the question of a press).
    bool panelShown = false;
    // The point's file is to be written; its mark is to be queued for the day's mark file, or
    // waits in that queue to be written.
    bool fileDue = false;
    bool markDue = false;
    bool markWaiting = false;
    // The file has been looked at (once, at the first title screen), and what it held.
    bool fileTaken = false;
    bool resumed = false;
};

// The panel drawn anew, for when the point's rows go (main.cpp gives the top's).
void (*refreshPanel)() = nullptr;

Host& host() {
    static Host instance;
    return instance;
}

bool haveFix() { return gps::secondsSinceFix() < 1e6; }

bool within(const std::optional<double>& askedAt, double now) { return askedAt && now - *askedAt <= confirmSeconds; }

// The latest fix at every digit the receiver sent, with its time.
Point pointOfLatestFix() {
    const gps::FixDetails& details = gps::currentFixDetails();
    Point point;
    point.position = {details.latitudeDegrees, details.longitudeDegrees};
    point.markedAt = platform::clockNow();
    point.fixTime = details.utcTime.value_or(point.markedAt);
    point.fixSteadySeconds = platform::steadySeconds() - gps::secondsSinceFix();
    return point;
}

core::Position secondsOf(platform::EarthPoint point) {
    return {static_cast<std::int32_t>(std::lround(point.longitudeDegrees * 3600)),
            static_cast<std::int32_t>(std::lround(point.latitudeDegrees * 3600))};
}

std::string timeText(const platform::ClockReading& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return text;
}

void takeFigures() {
    State& shown = host().state;
    if (!shown.standing || !haveFix()) return;
    const gps::FixDetails& details = gps::currentFixDetails();
    const platform::Geodesic way =
        platform::geodesicBetween({details.latitudeDegrees, details.longitudeDegrees}, shown.standing->position);
    shown.rangeNm = way.rangeNm;
    shown.bearingDegrees = way.initialBearingDegrees;
}

// The steering output's leg to the point, from where the own ship is now.
void steerToPoint() {
    const Point& point = *host().state.standing;
    route::steerOwnLeg(route::SteeringLeg{chart::ownShip().fixPosition, secondsOf(point.position), "OWN", "MOB"});
    host().state.steering = true;
}

void stopSteering() {
    if (host().state.steering) route::steerOwnLeg(std::nullopt);
    host().state.steering = false;
}

// The point's file and its mark, each as far as it goes now. A file operation may be cut short by
// a command's key pressed at the same moment (its event is taken at the operation's start): what
// was not done stays due and is done at the next fix, between commands.
void storeWhatIsDue() {
    Host& h = host();
    if (h.fileDue) {
        const std::optional<StoredPoint> stored =
            h.state.standing ? std::optional<StoredPoint>(StoredPoint{h.state.standing->position, h.state.standing->markedAt,
                                                                      h.state.standing->fixTime})
                             : std::nullopt;
        if (storePoint(stored)) h.fileDue = false;
    }
    try {
        if (h.markDue) {
            // Once in the track's queue the mark is never queued twice: it waits there if need be.
            h.markDue = false;
            h.markWaiting = true;
            h.markWaiting = !track::appendMark(secondsOf(h.state.standing->position), h.state.standing->markedAt);
        } else if (h.markWaiting) {
            h.markWaiting = !track::writeMarksThatWait();
        }
    } catch (const platform::Failure& failure) {
        // A drive that fails otherwise than by being full: the point stands all the same.
        h.markWaiting = false;
        platform::reportUnwritableDrive('A', failure);
    }
}

void confirm(const Point& point) {
    Host& h = host();
    h.state.standing = point;
    h.endAskedAt.reset();
    h.steerAskedAt.reset();
    // What needs no file first, so that nothing cuts it short: the alarm and the figures.
    const std::string text = core::textUtf8(core::Text::AlarmMob) + timeText(point.fixTime);
    const alarms::Place place{point.position.latitudeDegrees, point.position.longitudeDegrees};
    if (alarms::find(alarms::Kind::Mob, std::nullopt)) alarms::clear(alarms::Kind::Mob, std::nullopt);
    h.alarmId = alarms::raise(alarms::Kind::Mob, text, std::nullopt, place, platform::steadySeconds());
    takeFigures();
    if (h.state.steering) steerToPoint();
    // Then the file, which outlives a crash, and the track's mark.
    h.fileDue = true;
    h.markDue = true;
    storeWhatIsDue();
}

// On the title screen: a point that the file kept through a crash or a restart stands again and
// rings again (the person may still be in the water), and the title says so.
void onTitle() {
    Host& h = host();
    if (!h.fileTaken) {
        h.fileTaken = true;
        if (const std::optional<StoredPoint> stored = loadPoint()) {
            Point point;
            point.position = stored->position;
            point.markedAt = stored->markedAt;
            point.fixTime = stored->fixTime;
            point.fixSteadySeconds =
                platform::steadySeconds() - std::max(0.0, secondsBetween(stored->markedAt, platform::clockNow()));
            h.state.standing = point;
            h.resumed = true;
            const std::string text = core::textUtf8(core::Text::AlarmMob) + timeText(point.fixTime);
            h.alarmId = alarms::raise(alarms::Kind::Mob, text, std::nullopt,
                                      alarms::Place{point.position.latitudeDegrees, point.position.longitudeDegrees},
                                      platform::steadySeconds());
        }
    }
    if (h.resumed && h.state.standing) showResumedOnTitle(*h.state.standing);
}

void endPoint() {
    Host& h = host();
    stopSteering();
    h.state = State{};
    h.endAskedAt.reset();
    h.steerAskedAt.reset();
    alarms::clear(alarms::Kind::Mob, std::nullopt);
    h.alarmId = 0;
    h.markDue = false;
    h.fileDue = true;
    storeWhatIsDue();
}

bool pressEnd() {
    Host& h = host();
    if (!h.state.standing) return false;
    const double now = platform::steadySeconds();
    if (within(h.endAskedAt, now)) endPoint();
    else h.endAskedAt = now;
    return true;
}

bool pressSteer() {
    Host& h = host();
    if (!h.state.standing) return false;
    const double now = platform::steadySeconds();
    if (!within(h.steerAskedAt, now)) {
        h.steerAskedAt = now;
        return true;
    }
    h.steerAskedAt.reset();
    if (h.state.steering) stopSteering();
    else steerToPoint();
    return true;
}

void forgetStaleAsking(double now) {
    Host& h = host();
    if (h.pending && now - h.pendingAt > confirmSeconds) h.pending.reset();
    if (h.endAskedAt && !within(h.endAskedAt, now)) h.endAskedAt.reset();
    if (h.steerAskedAt && !within(h.steerAskedAt, now)) h.steerAskedAt.reset();
}

void afterFix(features::FixStage stage) {
    forgetStaleAsking(platform::steadySeconds());
    // A fix read while a command is open gives the figures too; the panel waits for the command's end.
    if (stage == features::FixStage::DuringCommand) {
        takeFigures();
        return;
    }
    if (stage == features::FixStage::Taken) {
        takeFigures();
        // What waited for a command's file, a command's key or a full drive goes now.
        storeWhatIsDue();
    }
    else if (stage != features::FixStage::RouteStepped) return;
    Host& h = host();
    if (h.state.standing || h.pending) {
        showPanelFigures(h.state, asking(), platform::steadySeconds());
        h.panelShown = true;
    } else if (h.panelShown) {
        // A press that was never confirmed, or a point ended: the panel as it is without one.
        h.panelShown = false;
        if (refreshPanel) refreshPanel();
    }
}

std::string stateSection() {
    using namespace core::json;
    const State& s = host().state;
    auto orNull = [](const std::optional<double>& value) { return value ? number(*value) : std::string("null"); };
    const std::string position = s.standing ? "{" + field("lat", number(s.standing->position.latitudeDegrees)) + ", " +
                                                  field("lon", number(s.standing->position.longitudeDegrees)) + "}"
                                            : std::string("null");
    return "{" + field("position", position) + ", " +
           field("time", s.standing ? quotedUtf8(timeText(s.standing->fixTime)) : std::string("null")) + ", " +
           field("rangeNm", orNull(s.rangeNm)) + ", " + field("bearingDeg", orNull(s.bearingDegrees)) + ", " +
           field("steering", s.steering ? "true" : "false") + "}";
}

}  // namespace

const State& state() { return host().state; }

Asking asking() {
    const Host& h = host();
    const double now = platform::steadySeconds();
    if (h.pending && now - h.pendingAt <= confirmSeconds) return Asking::Mark;
    if (within(h.endAskedAt, now)) return Asking::End;
    if (within(h.steerAskedAt, now)) return Asking::Steer;
    return Asking::Nothing;
}

void pressMob() {
    Host& h = host();
    const double now = platform::steadySeconds();
    forgetStaleAsking(now);
    if (h.pending) {
        const Point point = *h.pending;
        h.pending.reset();
        confirm(point);
        return;
    }
    // The position is taken now, at the press: the confirmation only says it was meant.
    if (!haveFix()) return;
    h.pending = pointOfLatestFix();
    h.pendingAt = now;
}

features::Addition mobAddition(bool steeringOutput, void (*panelRefresh)()) {
    refreshPanel = panelRefresh;
    platform::takeKeyAtOnce(endKey, pressEnd);
    if (steeringOutput) platform::takeKeyAtOnce(steerKey, pressSteer);
    features::Addition addition;
    addition.name = "mob";
    addition.afterFix = afterFix;
    addition.onTitle = onTitle;
    addition.overlay = {drawCross, takeCrossOff};
    addition.keys[0] = {platform::EventKey::F12, nullptr, pressMob, features::KeyTaking::AtOnce,
                        features::ChartUse::LeavesChart, features::PanelUse::Kept};
    addition.stateSection = stateSection;
    addition.reset = [] {
        host() = Host{};
        resetCrossDrawing();
    };
    return addition;
}

}  // namespace mob
