// The alarms: one service that every alarm of the additions goes through, so that the window, the
// harness and the web page show each alarm and answer it the same way.
//
// An alarm has a kind, a text (UTF-8, as the chart's top row and the web page show it), a place
// when it has one, the target it concerns when it concerns one, and a state: new (it rings) or
// answered (it stays shown, silent). An alarm that goes away by itself is gone: it is dropped
// from the list.
//
// A new alarm rings at once and again every ringAgainSeconds while any alarm is new; Escape (or
// the web page's button) answers every ringing alarm at once. The service keeps no clock of its
// own: its callers give the time, in seconds on the steady clock the fixes are stamped with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace alarms {

enum class Kind { Approach, LostTarget, Sart, Anchor, NoFix, Mob, Arrival };
enum class State { New, Answered };

// The name of a kind as the state dump and the web page give it: "approach", "lost-target", ...
std::string_view kindName(Kind kind);
std::string_view stateName(State state);

struct Place {
    double latitudeDegrees = 0;
    double longitudeDegrees = 0;  // east positive
};

struct Alarm {
    std::uint64_t id = 0;  // never used twice in a run
    Kind kind = Kind::Approach;
    std::string text;
    State state = State::New;
    std::optional<std::uint32_t> mmsi;
    std::optional<Place> place;
    // Where a target that fell silent is reckoned to be now, from its last report.
    std::optional<Place> reckonedPlace;
    double raisedSeconds = 0;
};

// Raises an alarm, or, when one of the same kind about the same target (or without a target)
// stands already, brings that one up to date: its text and places change, its state stays.
// Returns the alarm's id.
std::uint64_t raise(Kind kind, std::string text, std::optional<std::uint32_t> mmsi, std::optional<Place> place,
                    double nowSeconds);
// The alarm's text and places anew, its state kept; nothing when it is gone.
void update(std::uint64_t id, std::string text, std::optional<Place> place, std::optional<Place> reckonedPlace);
// The alarm has gone by itself (the danger is over): dropped, whatever its state.
void clear(std::uint64_t id);
void clear(Kind kind, std::optional<std::uint32_t> mmsi);
// The alarm standing for this kind and target, if any.
const Alarm* find(Kind kind, std::optional<std::uint32_t> mmsi);

// Answers every ringing alarm; false when none rang (the press that asked is then no answer and
// means what it means without alarms).
bool answerRinging();
bool ringing();

// Seconds between two rings of the bell while an alarm is new.
constexpr double ringAgainSeconds = 5;
// Strokes of the bell at each ring.
constexpr int strokesPerRing = 3;
// How many strokes are due now: strokesPerRing at once when an alarm was raised since the last
// ring, and again once ringAgainSeconds have passed since the last ring while one is new; else 0.
// The caller sounds them.
int strokesDue(double nowSeconds);

// Every standing alarm, oldest first.
const std::vector<Alarm>& standing();
// The alarm the chart's top row shows: the newest of the ringing ones, else the newest answered;
// null when none stands.
const Alarm* shown();
// Counts every change of the list (raised, updated, answered, gone), so that a view can tell
// when to show it again.
std::uint64_t changeCount();

// No alarm, as at program start.
void resetState();

}  // namespace alarms
