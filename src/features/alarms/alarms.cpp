// The standing alarms and the bell's cadence.
#include "alarms.h"

#include <algorithm>
#include <limits>

namespace alarms {

namespace {

// Keeps the standing alarms in one list, in the order they were raised, and works out when the
// bell is due. Raising, updating, clearing and answering change that list and step its change
// counter, which views compare to see whether they must show it again. The bell's cadence rests on
// the alarms' states, a flag for a raise not yet rung and the time of the last ring. Pointers
// handed out by the lookups point into the list's vector, so they hold only until the next raise,
// clear or reset.
struct AlarmList {
    std::vector<Alarm> alarms;
    std::uint64_t nextId = 1;
    std::uint64_t changes = 0;
    // A raise since the last ring: the bell is due at once.
    bool raisedSinceRing = false;
    // Minus infinity makes the time since the last ring infinite, so the first ring never waits
    // out the interval.
    double rungAtSeconds = -std::numeric_limits<double>::infinity();
};

AlarmList& list() {
    static AlarmList instance;
    return instance;
}

Alarm* findMutable(Kind kind, std::optional<std::uint32_t> mmsi) {
    for (Alarm& alarm : list().alarms)
        if (alarm.kind == kind && alarm.mmsi == mmsi) return &alarm;
    return nullptr;
}

bool samePlace(const std::optional<Place>& a, const std::optional<Place>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->latitudeDegrees == b->latitudeDegrees && a->longitudeDegrees == b->longitudeDegrees);
}

}  // namespace

std::string_view kindName(Kind kind) {
    switch (kind) {
    case Kind::Approach: return "approach";
    case Kind::LostTarget: return "lost-target";
    case Kind::Sart: return "sart";
    case Kind::Anchor: return "anchor";
    case Kind::NoFix: return "no-fix";
    case Kind::Mob: return "mob";
    case Kind::Arrival: return "arrival";
    }
    return "approach";
}

std::string_view stateName(State state) { return state == State::New ? "new" : "answered"; }

std::uint64_t raise(Kind kind, std::string text, std::optional<std::uint32_t> mmsi, std::optional<Place> place,
                    double nowSeconds) {
    AlarmList& state = list();
    ++state.changes;
    // A standing alarm keeps its id, state and raise time, so raising it again neither rings an
    // answered one nor moves it in the list. The change is counted even when the text is the same.
    if (Alarm* standing = findMutable(kind, mmsi)) {
        standing->text = std::move(text);
        standing->place = place;
        return standing->id;
    }
    Alarm alarm;
    alarm.id = state.nextId++;
    alarm.kind = kind;
    alarm.text = std::move(text);
    alarm.mmsi = mmsi;
    alarm.place = place;
    alarm.raisedSeconds = nowSeconds;
    state.alarms.push_back(std::move(alarm));
    state.raisedSinceRing = true;
    return state.alarms.back().id;
}

void update(std::uint64_t id, std::string text, std::optional<Place> place, std::optional<Place> reckonedPlace) {
    AlarmList& state = list();
    for (Alarm& alarm : state.alarms) {
        if (alarm.id != id) continue;
        // The same text and places are not counted as a change, so views are not refreshed for
        // nothing.
        if (alarm.text == text && samePlace(alarm.place, place) && samePlace(alarm.reckonedPlace, reckonedPlace)) return;
        alarm.text = std::move(text);
        alarm.place = place;
        alarm.reckonedPlace = reckonedPlace;
        ++state.changes;
        return;
    }
}

void clear(std::uint64_t id) {
    AlarmList& state = list();
    if (std::erase_if(state.alarms, [id](const Alarm& alarm) { return alarm.id == id; }) > 0) ++state.changes;
}

void clear(Kind kind, std::optional<std::uint32_t> mmsi) {
    // The id is passed by value, so nothing reads through the pointer once the erase has made it
    // invalid.
    if (const Alarm* alarm = find(kind, mmsi)) clear(alarm->id);
}

const Alarm* find(Kind kind, std::optional<std::uint32_t> mmsi) { return findMutable(kind, mmsi); }

bool answerRinging() {
    AlarmList& state = list();
    bool answered = false;
    for (Alarm& alarm : state.alarms) {
        if (alarm.state != State::New) continue;
        alarm.state = State::Answered;
        answered = true;
    }
    if (answered) {
        ++state.changes;
        // The answer also drops a ring still pending; the next raise sets the flag again and rings
        // at once.
        state.raisedSinceRing = false;
    }
    return answered;
}

bool ringing() {
    const std::vector<Alarm>& alarms = list().alarms;
    return std::any_of(alarms.begin(), alarms.end(), [](const Alarm& alarm) { return alarm.state == State::New; });
}

int strokesDue(double nowSeconds) {
    AlarmList& state = list();
    if (!ringing()) {
        state.raisedSinceRing = false;
        return 0;
    }
    // A clock set back (a new run of the harness's clock) rings at once rather than never.
    const bool again = nowSeconds - state.rungAtSeconds >= ringAgainSeconds || nowSeconds < state.rungAtSeconds;
    // With a ring at 100 s and an alarm still new, 103 s gives 0 and 105 s gives 3. A raise at 103
    // s rings then, and the next ring falls due at 108 s.
    if (!state.raisedSinceRing && !again) return 0;
    state.raisedSinceRing = false;
    state.rungAtSeconds = nowSeconds;
    return strokesPerRing;
}

const std::vector<Alarm>& standing() { return list().alarms; }

const Alarm* shown() {
    const std::vector<Alarm>& alarms = list().alarms;
    // New alarms are appended, so walking backwards meets the newest ringing one first, even
    // behind a newer answered one.
    for (auto it = alarms.rbegin(); it != alarms.rend(); ++it)
        if (it->state == State::New) return &*it;
    return alarms.empty() ? nullptr : &alarms.back();
}

std::uint64_t changeCount() { return list().changes; }

void resetState() { list() = AlarmList{}; }

}  // namespace alarms
