// The target table: one entry per MMSI heard, its approach to the own ship, and the bell's
// decision.
#include "targets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include "../../core/texts.h"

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
    // The own ship's last course over ground and when it was given.
    std::optional<double> lastOwnCourseDegrees;
    double lastOwnCourseSeconds = 0;
    // The own ship makes way with no course to go by: every approach is unknown.
    bool ownCourseUnknown = false;
    Limits limits;
    bool warningDue = false;
    double agedAtSeconds = -std::numeric_limits<double>::infinity();
    double nowSeconds = 0;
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
    case 9:
        return StationClass::SearchAndRescueAircraft;
    default:
        return std::nullopt;
    }
}

void clearAlarmsOf(std::uint32_t mmsi) {
    for (alarms::Kind kind : {alarms::Kind::Approach, alarms::Kind::LostTarget, alarms::Kind::Sart})
        alarms::clear(kind, mmsi);
}

void removeTargetAt(TargetTable& state, std::size_t index) {
    clearAlarmsOf(state.targets[index].mmsi);
    state.indexByMmsi.erase(state.targets[index].mmsi);
    if (index + 1 != state.targets.size()) {
        state.targets[index] = std::move(state.targets.back());
        state.indexByMmsi[state.targets[index].mmsi] = index;
    }
    state.targets.pop_back();
}

// A target that a full table keeps whatever comes: one in danger or in an alarm, or near enough
// to come into danger soon.
bool keptWhenFull(const Target& target) {
    return target.dangerous || target.warned || distressDeviceOf(target.mmsi) != DistressDevice::None ||
           withinAlarmRange(target);
}

// Which target makes room in a full table: of those not kept, the lost ones before those still
// heard, the farthest first (no range is farthest of all), then the one heard longest ago.
std::optional<std::size_t> roomMaker(const TargetTable& state) {
    std::optional<std::size_t> chosen;
    const auto rangeOf = [](const Target& target) {
        return target.fromOwnShip ? target.fromOwnShip->rangeNm : std::numeric_limits<double>::infinity();
    };
    for (std::size_t index = 0; index < state.targets.size(); ++index) {
        const Target& target = state.targets[index];
        if (keptWhenFull(target)) continue;
        if (!chosen) {
            chosen = index;
            continue;
        }
        const Target& best = state.targets[*chosen];
        if (target.lost != best.lost) {
            if (target.lost) chosen = index;
            continue;
        }
        if (rangeOf(target) != rangeOf(best)) {
            if (rangeOf(target) > rangeOf(best)) chosen = index;
            continue;
        }
        if (target.lastHeardSeconds < best.lastHeardSeconds) chosen = index;
    }
    return chosen;
}

// The entry for a target, made when it is new; null when the table is full of targets it keeps.
Target* targetFor(TargetTable& state, std::uint32_t mmsi) {
    if (auto found = state.indexByMmsi.find(mmsi); found != state.indexByMmsi.end()) return &state.targets[found->second];
    if (state.targets.size() >= targetCapacity) {
        const std::optional<std::size_t> room = roomMaker(state);
        if (!room) return nullptr;
        removeTargetAt(state, *room);
    }
    // The room of a full table is taken at once: growing by doubling would hold the old and the
    // new room both for a moment. The system gives it its memory only as targets fill it.
    if (state.targets.capacity() < targetCapacity) state.targets.reserve(targetCapacity);
    state.indexByMmsi[mmsi] = state.targets.size();
    Target& target = state.targets.emplace_back();
    target.mmsi = mmsi;
    return &target;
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
    // A vessel that has come to rest is no danger however near it lies.
    if (!target.approach || target.lost || isStill(target)) return true;
    const Approach& approach = *target.approach;
    return approach.tcpaMinutes < 0 || approach.tcpaMinutes > limits.tcpaMinutes ||
           approach.cpaNm >= limits.cpaNm * rearmBeyondLimit;
}

alarms::Place placeOf(GeoPoint point) { return {point.latitudeDegrees, point.longitudeDegrees}; }

std::string nauticalMiles(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", std::min(value, 999.99));
    return text;
}

// The alarm's words, as the chart's top row and the web page show them.
std::string approachText(const Target& target) {
    return core::textUtf8(core::Text::AlarmApproach) + shownName(target) + " CPA " +
           nauticalMiles(target.approach->cpaNm) + "NM " +
           std::to_string(static_cast<int>(std::lround(target.approach->tcpaMinutes))) +
           core::textUtf8(core::Text::AlarmApproachMinutes);
}

std::string distressText(const Target& target) {
    const char* device = distressDeviceOf(target.mmsi) == DistressDevice::Sart           ? "AIS-SART"
                         : distressDeviceOf(target.mmsi) == DistressDevice::ManOverboard ? "AIS-MOB"
                                                                                         : "EPIRB-AIS";
    std::string text = core::textUtf8(core::Text::AlarmDistress) + std::string(device) + " " + std::to_string(target.mmsi);
    if (target.safetyText && !target.safetyText->empty()) text += " " + *target.safetyText;
    return text;
}

// A device in its test mode says so in its safety text ("SART TEST"): shown, never an alarm.
bool testing(const Target& target) {
    return target.safetyText && target.safetyText->find("TEST") != std::string::npos;
}

// The alarm of a distress device, raised while it sends a position and is not testing.
void keepDistressAlarm(const TargetTable& state, const Target& target) {
    if (distressDeviceOf(target.mmsi) == DistressDevice::None) return;
    const std::optional<GeoPoint> point = targetPoint(target);
    if (testing(target)) {
        alarms::clear(alarms::Kind::Sart, target.mmsi);
    } else if (point) {
        alarms::raise(alarms::Kind::Sart, distressText(target), target.mmsi, placeOf(*point), state.nowSeconds);
    }
}

// Works out a target's range, approach and danger afresh from the own ship's latest fix, and
// raises or clears its approach alarm.
void evaluate(TargetTable& state, Target& target) {
    target.fromOwnShip.reset();
    target.approach.reset();
    target.dangerous = false;
    if (state.ownShip) {
        const OwnShip& own = *state.ownShip;
        const std::optional<GeoPoint> point = targetPoint(target);
        const bool vessel = target.stationClass == StationClass::A || target.stationClass == StationClass::B;
        const std::optional<Track> track = vessel && !state.ownCourseUnknown ? targetTrack(target) : std::nullopt;
        if (track) {
            target.approach = closestApproach(Track{own.point, own.speedKnots, own.courseDegrees, own.fixSeconds}, *track);
            target.fromOwnShip = target.approach->now;
        } else if (point) {
            target.fromOwnShip = rangeAndBearing(own.point, *point);
        }
        // Whatever the own ship does, a vessel that moves can run it down; one that lies still
        // cannot, however near it passes.
        const Limits& limits = state.limits;
        target.dangerous = target.approach && !target.lost && !isStill(target) &&
                           target.approach->cpaNm < limits.cpaNm && target.approach->tcpaMinutes >= 0 &&
                           target.approach->tcpaMinutes <= limits.tcpaMinutes;
    }
    const std::optional<GeoPoint> point = targetPoint(target);
    const std::optional<alarms::Place> place = point ? std::optional(placeOf(*point)) : std::nullopt;
    if (target.dangerous) {
        if (!target.warned) {
            target.warned = true;
            state.warningDue = true;
            alarms::raise(alarms::Kind::Approach, approachText(target), target.mmsi, place, state.nowSeconds);
        } else if (const alarms::Alarm* alarm = alarms::find(alarms::Kind::Approach, target.mmsi)) {
            alarms::update(alarm->id, approachText(target), place, std::nullopt);
        }
    } else if (clearlySafe(target, state.limits)) {
        target.warned = false;
        alarms::clear(alarms::Kind::Approach, target.mmsi);
    }
}

// A dangerous target has fallen silent: its alarm says where it was and where it will be by now.
void keepLostAlarm(const TargetTable& state, const Target& target) {
    const alarms::Alarm* alarm = alarms::find(alarms::Kind::LostTarget, target.mmsi);
    if (!alarm) return;
    const std::optional<GeoPoint> point = targetPoint(target);
    std::optional<alarms::Place> reckoned;
    if (const std::optional<Track> track = targetTrack(target))
        reckoned = placeOf(reckonedPoint(*track, state.nowSeconds - target.positionSeconds));
    alarms::update(alarm->id, alarm->text, point ? std::optional(placeOf(*point)) : std::nullopt, reckoned);
}

void ageTable(TargetTable& state, double nowSeconds) {
    state.agedAtSeconds = nowSeconds;
    state.nowSeconds = nowSeconds;
    for (std::size_t index = 0; index < state.targets.size();) {
        Target& target = state.targets[index];
        const double silentSeconds = nowSeconds - target.lastHeardSeconds;
        if (silentSeconds > droppedAfterSeconds) {
            removeTargetAt(state, index);
            continue;
        }
        const bool lost = silentSeconds > lostAfterSecondsOf(target);
        if (lost != target.lost) {
            const bool wasDangerous = target.dangerous;
            target.lost = lost;
            evaluate(state, target);
            if (lost && wasDangerous) {
                alarms::clear(alarms::Kind::Approach, target.mmsi);
                alarms::raise(alarms::Kind::LostTarget, core::textUtf8(core::Text::AlarmLostDangerous) + shownName(target), target.mmsi,
                              std::nullopt, nowSeconds);
            }
        }
        if (target.lost) keepLostAlarm(state, target);
        ++index;
    }
}

bool finite(double value) { return std::isfinite(value); }

}  // namespace

DistressDevice distressDeviceOf(std::uint32_t mmsi) {
    switch (mmsi / 1000000) {
    case 970: return DistressDevice::Sart;
    case 972: return DistressDevice::ManOverboard;
    case 974: return DistressDevice::Epirb;
    default: return DistressDevice::None;
    }
}

double lostAfterSecondsOf(const Target& target) {
    constexpr double missedReports = 3.5;
    const std::optional<double> speed = targetSpeedKnots(target);
    const std::optional<int> status = target.movement.navigationStatus;
    const bool anchored = status && (*status == 1 || *status == 5);
    double reportSeconds = 180;
    switch (target.stationClass) {
    case StationClass::A:
        // A speed not sent is taken at the slowest rate, so as not to lose the target too soon.
        if (!speed || (anchored && *speed <= mooredNoFasterKnots)) reportSeconds = 180;
        else if (*speed > 23) reportSeconds = 2;
        else if (*speed > 14) reportSeconds = 6;
        else reportSeconds = 10;
        break;
    case StationClass::B:
        reportSeconds = speed && *speed > 2 ? 30 : 180;
        break;
    case StationClass::SearchAndRescueAircraft:
        reportSeconds = 10;
        break;
    case StationClass::AidToNavigation:
        break;
    }
    return std::min(missedReports * reportSeconds, longestLostAfterSeconds);
}

bool isStill(const Target& target) {
    const std::optional<double> speed = targetSpeedKnots(target);
    if (speed && *speed < stillBelowKnots) return true;
    // A status left at "moored" by a vessel that makes way is no reason to take it as still.
    const std::optional<int> status = target.movement.navigationStatus;
    const bool mooredOrAground = status && (*status == 1 || *status == 5 || *status == 6);
    return mooredOrAground && speed && *speed <= mooredNoFasterKnots;
}

bool withinAlarmRange(const Target& target) {
    if (!target.fromOwnShip) return false;
    const TargetTable& state = table();
    const double ownKnots = state.ownShip ? state.ownShip->speedKnots.value_or(0) : 0;
    const double hours = state.limits.tcpaMinutes / 60;
    const double reachNm = state.limits.cpaNm + (ownKnots + targetSpeedKnots(target).value_or(0)) * hours;
    return target.fromOwnShip->rangeNm <= reachNm;
}

std::string shownName(const Target& target) {
    std::string name = target.particulars.name.value_or("");
    if (name.empty()) return std::to_string(target.mmsi);
    // A name holds the letters, digits and signs of AIS's six bits only; anything else the decode
    // let through is shown as "?".
    for (char& c : name)
        if (c < 0x20 || c > 0x7E) c = '?';
    return name;
}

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
    // An aircraft sends whole knots.
    if (target.stationClass == StationClass::SearchAndRescueAircraft) return double(target.movement.speed);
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
    state.nowSeconds = nowSeconds;
    // The own ship's transponder tells nothing the fixes do not; MMSI 0 is nobody.
    if (message.source == Source::OwnShip || message.mmsi == 0 || message.mmsi > highestMmsi) return;
    if (message.safetyText) {
        // The words of a distress device go with its alarm; a device heard first by its words
        // waits in the table for its position. Other stations' broadcasts are kept only with a
        // target already known.
        Target* target = distressDeviceOf(message.mmsi) != DistressDevice::None ? targetFor(state, message.mmsi)
                                                                                : nullptr;
        if (!target)
            if (auto found = state.indexByMmsi.find(message.mmsi); found != state.indexByMmsi.end())
                target = &state.targets[found->second];
        if (!target) return;
        target->safetyText = message.safetyText;
        target->lastHeardSeconds = nowSeconds;
        keepDistressAlarm(state, *target);
        return;
    }
    const std::optional<StationClass> stationClass = classOfType(message.type);
    if (!stationClass) return;
    Target* found = targetFor(state, message.mmsi);
    if (!found) return;
    Target& target = *found;
    target.stationClass = *stationClass;
    target.lastHeardSeconds = nowSeconds;
    if (target.lost) {
        target.lost = false;
        alarms::clear(alarms::Kind::LostTarget, target.mmsi);
    }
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
    keepDistressAlarm(state, target);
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
    // Without a course the last one stands in for a while; a ship that barely moves is taken as
    // still, which errs by less than its speed.
    state.ownCourseUnknown = false;
    if (own.courseDegrees) {
        state.lastOwnCourseDegrees = own.courseDegrees;
        state.lastOwnCourseSeconds = own.fixSeconds;
    } else if (own.speedKnots && *own.speedKnots >= stillBelowKnots) {
        const double since = own.fixSeconds - state.lastOwnCourseSeconds;
        if (state.lastOwnCourseDegrees && since >= 0 && since <= ownCourseKeptSeconds)
            own.courseDegrees = state.lastOwnCourseDegrees;
        else
            state.ownCourseUnknown = true;
    }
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
    state.nowSeconds = std::max(state.nowSeconds, state.agedAtSeconds);
    for (Target& target : state.targets) evaluate(state, target);
}

const Limits& limits() { return table().limits; }

void resetState() {
    for (const Target& target : table().targets) clearAlarmsOf(target.mmsi);
    table() = TargetTable{};
}

void clearTargets() {
    TargetTable& state = table();
    for (const Target& target : state.targets) clearAlarmsOf(target.mmsi);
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

namespace ais {

std::vector<const Target*> targetsDangerousFirst() {
    std::vector<const Target*> sorted = targetsNearestFirst();
    std::stable_sort(sorted.begin(), sorted.end(), [](const Target* a, const Target* b) {
        if (a->dangerous != b->dangerous) return a->dangerous;
        return a->dangerous && a->approach->cpaNm < b->approach->cpaNm;
    });
    return sorted;
}

}  // namespace ais
