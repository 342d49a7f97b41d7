// The target table: one entry per MMSI heard, its approach to the own ship, and the bell's
// decision.
#include "targets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace ais {

namespace {

// A target that has rung the bell rings again only once it is clearly safe: its CPA beyond the
// limit by this factor, its TCPA out of the window, or its approach unknown. So a CPA that
// wavers about the limit with each report rings once, not with every report.
constexpr double rearmBeyondLimit = 1.2;
// Reports of a vessel faster than this are garbled; the own ship's too.
constexpr double fastestKnots = 1000;
constexpr std::uint32_t highestMmsi = 999'999'999;

struct TargetTable {
    FragmentAssembly assembly;
    std::vector<Target> targets;
    std::unordered_map<std::uint32_t, std::size_t> indexByMmsi;
    std::optional<OwnShip> ownShip;
    Limits limits;
    bool warningDue = false;
    double agedAtSeconds = -std::numeric_limits<double>::infinity();
};

TargetTable& table() {
    static TargetTable instance;
    return instance;
}

std::optional<StationClass> classOfType(int type) {
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 5:
        return StationClass::A;
    case 18:
    case 19:
    case 24:
        return StationClass::B;
    case 21:
        return StationClass::AidToNavigation;
    default:
        return std::nullopt;
    }
}

void removeTargetAt(TargetTable& state, std::size_t index) {
    state.indexByMmsi.erase(state.targets[index].mmsi);
    if (index + 1 != state.targets.size()) {
        state.targets[index] = std::move(state.targets.back());
        state.indexByMmsi[state.targets[index].mmsi] = index;
    }
    state.targets.pop_back();
}

Target& targetFor(TargetTable& state, std::uint32_t mmsi) {
    if (auto found = state.indexByMmsi.find(mmsi); found != state.indexByMmsi.end()) return state.targets[found->second];
    if (state.targets.size() >= targetCapacity) {
        const auto oldest = std::min_element(state.targets.begin(), state.targets.end(), [](const Target& a, const Target& b) {
            return a.lastHeardSeconds < b.lastHeardSeconds;
        });
        removeTargetAt(state, static_cast<std::size_t>(oldest - state.targets.begin()));
    }
    // The room of a full table is taken at once: growing by doubling would hold the old and the
    // new room both for a moment. The system gives it its memory only as targets fill it.
    if (state.targets.capacity() < targetCapacity) state.targets.reserve(targetCapacity);
    state.indexByMmsi[mmsi] = state.targets.size();
    Target& target = state.targets.emplace_back();
    target.mmsi = mmsi;
    return target;
}

// A target's track: none for a vessel that sends no speed (its approach is unknown); one that
// sends speed 0 and no course is still.
std::optional<Track> targetTrack(const Target& target) {
    const std::optional<GeoPoint> point = targetPoint(target);
    const std::optional<double> speed = targetSpeedKnots(target);
    std::optional<double> course = targetCourseDegrees(target);
    if (!point || !speed) return std::nullopt;
    if (!course) {
        if (*speed != 0) return std::nullopt;
        course = 0;
    }
    return Track{*point, speed, course, target.positionSeconds};
}

bool clearlySafe(const Target& target, const Limits& limits) {
    if (!target.approach || target.lost) return true;
    const Approach& approach = *target.approach;
    return approach.tcpaMinutes < 0 || approach.tcpaMinutes > limits.tcpaMinutes ||
           approach.cpaNm >= limits.cpaNm * rearmBeyondLimit;
}

// Works out a target's range, approach and danger afresh from the own ship's latest fix, and
// whether the bell is due for it.
void evaluate(TargetTable& state, Target& target) {
    target.fromOwnShip.reset();
    target.approach.reset();
    target.dangerous = false;
    if (state.ownShip) {
        const OwnShip& own = *state.ownShip;
        const std::optional<GeoPoint> point = targetPoint(target);
        const std::optional<Track> track =
            target.stationClass == StationClass::AidToNavigation ? std::nullopt : targetTrack(target);
        if (track) {
            target.approach = closestApproach(Track{own.point, own.speedKnots, own.courseDegrees, own.fixSeconds}, *track);
            target.fromOwnShip = target.approach->now;
        } else if (point) {
            target.fromOwnShip = rangeAndBearing(own.point, *point);
        }
        const Limits& limits = state.limits;
        target.dangerous = target.approach && !target.lost && target.approach->cpaNm < limits.cpaNm &&
                           target.approach->tcpaMinutes >= 0 && target.approach->tcpaMinutes <= limits.tcpaMinutes;
    }
    if (target.dangerous) {
        // Moored or at anchor the marks are enough. A speed the receiver does not give is no
        // sign of that, so the bell rings then.
        const bool underWay = !state.ownShip->speedKnots || *state.ownShip->speedKnots >= quietBelowKnots;
        if (!target.warned && underWay) {
            target.warned = true;
            state.warningDue = true;
        }
    } else if (clearlySafe(target, state.limits)) {
        target.warned = false;
    }
}

void ageTable(TargetTable& state, double nowSeconds) {
    state.agedAtSeconds = nowSeconds;
    for (std::size_t index = 0; index < state.targets.size();) {
        Target& target = state.targets[index];
        const double silentSeconds = nowSeconds - target.lastHeardSeconds;
        if (silentSeconds > droppedAfterSeconds) {
            removeTargetAt(state, index);
            continue;
        }
        const bool lost = silentSeconds > lostAfterSeconds;
        if (lost != target.lost) {
            target.lost = lost;
            evaluate(state, target);
        }
        ++index;
    }
}

bool finite(double value) { return std::isfinite(value); }

}  // namespace

std::optional<GeoPoint> targetPoint(const Target& target) {
    constexpr std::int32_t perDegree = 600000;
    const std::int32_t longitude = target.position.longitude, latitude = target.position.latitude;
    if (longitude < -180 * perDegree || longitude > 180 * perDegree || latitude < -90 * perDegree ||
        latitude > 90 * perDegree)
        return std::nullopt;
    return GeoPoint{latitude / double(perDegree), longitude / double(perDegree)};
}

std::optional<double> targetSpeedKnots(const Target& target) {
    if (target.movement.speed < 0 || target.movement.speed >= speedNotAvailable) return std::nullopt;
    return target.movement.speed / 10.0;
}

std::optional<double> targetCourseDegrees(const Target& target) {
    if (target.movement.course < 0 || target.movement.course >= courseNotAvailable) return std::nullopt;
    return target.movement.course / 10.0;
}

std::optional<int> targetHeadingDegrees(const Target& target) {
    if (target.movement.heading < 0 || target.movement.heading >= 360) return std::nullopt;
    return target.movement.heading;
}

void takeSentence(std::string_view line, double nowSeconds) {
    TargetTable& state = table();
    const std::optional<Payload> payload = completedPayload(state.assembly, line);
    if (!payload) return;
    if (const std::optional<Message> message = decodeMessage(*payload)) takeMessage(*message, nowSeconds);
}

void takeMessage(const Message& message, double nowSeconds) {
    TargetTable& state = table();
    // Time moves on for the table even with reports it does not keep; once a second is enough.
    if (!(nowSeconds - state.agedAtSeconds < 1 && nowSeconds >= state.agedAtSeconds)) ageTable(state, nowSeconds);
    // The own ship's transponder tells nothing the fixes do not; MMSI 0 is nobody.
    if (message.source == Source::OwnShip || message.mmsi == 0 || message.mmsi > highestMmsi) return;
    const std::optional<StationClass> stationClass = classOfType(message.type);
    if (!stationClass) return;
    Target& target = targetFor(state, message.mmsi);
    target.stationClass = *stationClass;
    target.lastHeardSeconds = nowSeconds;
    target.lost = false;
    if (message.position) {
        target.position = *message.position;
        target.positionSeconds = nowSeconds;
    }
    if (message.movement) target.movement = *message.movement;
    const Particulars& particulars = message.particulars;
    if (particulars.name) target.particulars.name = particulars.name;
    if (particulars.callSign) target.particulars.callSign = particulars.callSign;
    if (particulars.shipType) target.particulars.shipType = particulars.shipType;
    if (particulars.dimensions) target.particulars.dimensions = particulars.dimensions;
    evaluate(state, target);
}

void takeOwnShipFix(const OwnShip& ownShip) {
    const GeoPoint point = ownShip.point;
    if (!finite(ownShip.fixSeconds) || !finite(point.latitudeDegrees) || !finite(point.longitudeDegrees) ||
        std::abs(point.latitudeDegrees) > 90 || std::abs(point.longitudeDegrees) > 180)
        return;
    OwnShip own = ownShip;
    if (own.speedKnots && (!finite(*own.speedKnots) || *own.speedKnots < 0 || *own.speedKnots > fastestKnots))
        own.speedKnots.reset();
    if (own.courseDegrees) {
        if (finite(*own.courseDegrees))
            own.courseDegrees = std::fmod(std::fmod(*own.courseDegrees, 360.0) + 360.0, 360.0);
        else
            own.courseDegrees.reset();
    }
    TargetTable& state = table();
    state.ownShip = own;
    ageTable(state, own.fixSeconds);
    for (Target& target : state.targets) evaluate(state, target);
}

void ageTargets(double nowSeconds) { ageTable(table(), nowSeconds); }

bool takeWarning() {
    TargetTable& state = table();
    const bool due = state.warningDue;
    state.warningDue = false;
    return due;
}

void setLimits(Limits limits) {
    TargetTable& state = table();
    state.limits = limits;
    for (Target& target : state.targets) evaluate(state, target);
}

const Limits& limits() { return table().limits; }

void resetState() { table() = TargetTable{}; }

void clearTargets() {
    TargetTable& state = table();
    const Limits kept = state.limits;
    state = TargetTable{};
    state.limits = kept;
}

const std::vector<Target>& targetTable() { return table().targets; }

const Target* findTarget(std::uint32_t mmsi) {
    const TargetTable& state = table();
    const auto found = state.indexByMmsi.find(mmsi);
    return found == state.indexByMmsi.end() ? nullptr : &state.targets[found->second];
}

std::vector<const Target*> targetsNearestFirst() {
    std::vector<const Target*> sorted;
    sorted.reserve(table().targets.size());
    for (const Target& target : table().targets) sorted.push_back(&target);
    std::sort(sorted.begin(), sorted.end(), [](const Target* a, const Target* b) {
        if (a->fromOwnShip.has_value() != b->fromOwnShip.has_value()) return a->fromOwnShip.has_value();
        if (a->fromOwnShip && a->fromOwnShip->rangeNm != b->fromOwnShip->rangeNm)
            return a->fromOwnShip->rangeNm < b->fromOwnShip->rangeNm;
        return a->mmsi < b->mmsi;
    });
    return sorted;
}

}  // namespace ais
