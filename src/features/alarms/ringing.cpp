// The alarms in the running program.
#include "ringing.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "../../core/jsontext.h"
#include "../../core/texts.h"
#include "../../platform/clock.h"
#include "../../platform/keyboard.h"
#include "../../platform/program.h"
#include "../../platform/text.h"
#include "alarms.h"

namespace alarms {

namespace {

// The chart's columns, left of the panel's frame.
constexpr int chartColumns = 62;

struct Ringing {
    bool on = false;
    std::array<void (*)(double), 4> waitWork{};
    // The row as it stood before an alarm took it, and what was last written there.
    bool rowTaken = false;
    std::string rowBefore;
    std::string rowShown;
    // The change of the alarms last handed to the viewers beside the screen.
    std::uint64_t shownChange = 0;
};

Ringing& host() {
    static Ringing instance;
    return instance;
}

// What the web page shows of the alarms: each one's kind, text and state.
std::string viewerJson() {
    using namespace core::json;
    std::string list;
    for (const Alarm& alarm : standing()) {
        if (!list.empty()) list += ",";
        list += "{" + field("kind", quotedUtf8(std::string(kindName(alarm.kind)))) + "," +
                field("text", quotedUtf8(alarm.text)) + "," +
                field("state", quotedUtf8(std::string(stateName(alarm.state)))) + "}";
    }
    return "[" + list + "]";
}

// At every wait: the additions' work, then the strokes due, and the viewers told of a change.
void whileWaiting() {
    const double now = platform::steadySeconds();
    for (auto work : host().waitWork)
        if (work) work(now);
    if (const Alarm* arrival = find(Kind::Arrival, std::nullopt))
        if (now - arrival->raisedSeconds > arrivalShownSeconds || now < arrival->raisedSeconds) clear(arrival->id);
    for (int stroke = strokesDue(now); stroke > 0; --stroke) platform::bell();
    if (host().shownChange != changeCount()) {
        host().shownChange = changeCount();
        platform::showAlarms(viewerJson());
    }
}

// Escape while an alarm rings answers it and does nothing else.
bool answer() { return answerRinging(); }

// A text cut to the chart's width, never through a double-byte character, filled out with blanks.
std::string rowText(const std::string& shiftJis) {
    std::string row;
    for (std::size_t i = 0; i < shiftJis.size();) {
        const std::size_t width = platform::isShiftJisLeadByte(static_cast<unsigned char>(shiftJis[i])) ? 2 : 1;
        if (row.size() + width > chartColumns) break;
        row.append(shiftJis, i, width);
        i += width;
    }
    row.resize(chartColumns, ' ');
    return row;
}

std::string placeJson(const Place& p) {
    return core::json::position({static_cast<std::int32_t>(std::lround(p.longitudeDegrees * 3600)),
                                 static_cast<std::int32_t>(std::lround(p.latitudeDegrees * 3600))});
}

// The standing alarms, oldest first; a target's with its MMSI, a lost target's with the place it
// is reckoned at too.
std::string stateSection() {
    using namespace core::json;
    std::string list;
    for (const Alarm& alarm : standing()) {
        if (!list.empty()) list += ", ";
        list += "{" + field("kind", quotedUtf8(std::string(kindName(alarm.kind)))) + ", " +
                field("text", quotedUtf8(alarm.text)) + ", " + field("state", quotedUtf8(std::string(stateName(alarm.state))));
        if (alarm.mmsi) list += ", " + field("mmsi", number(long{*alarm.mmsi}));
        if (alarm.place) list += ", " + field("position", placeJson(*alarm.place));
        if (alarm.reckonedPlace) list += ", " + field("reckonedPosition", placeJson(*alarm.reckonedPlace));
        list += "}";
    }
    return "[" + list + "]";
}

}  // namespace

features::Addition alarmAddition() {
    features::Addition addition;
    addition.name = "alarms";
    addition.afterFix = [](features::FixStage stage) {
        // After the fix is taken (the targets' alarms) and after the route step (the arrival); over
        // an open command too, which a fix read meanwhile may have raised an alarm in.
        if (stage != features::FixStage::OwnShipShown) showAlarmRow();
    };
    addition.stateSection = stateSection;
    addition.reset = [] {
        resetState();
        resetRinging();
    };
    return addition;
}

void ringAlarms() {
    host().on = true;
    platform::addWaitWatcher(whileWaiting);
    platform::takeKeyAtOnce(platform::keyEscape, answer);
}

bool alarmsRung() { return host().on; }

void doWhileWaiting(void (*work)(double nowSeconds)) {
    for (auto& slot : host().waitWork) {
        if (slot == work) return;
        if (!slot) {
            slot = work;
            return;
        }
    }
}

void announceArrival(int waypointNumber, double latitudeDegrees, double longitudeDegrees) {
    // A new arrival takes the place of the last one and rings anew.
    clear(Kind::Arrival, std::nullopt);
    raise(Kind::Arrival, core::textUtf8(core::Text::AlarmArrival) + std::to_string(waypointNumber), std::nullopt,
          Place{latitudeDegrees, longitudeDegrees}, platform::steadySeconds());
}

void showAlarmRow() {
    Ringing& state = host();
    if (!state.on) return;
    whileWaiting();
    const Alarm* alarm = shown();
    if (!alarm) {
        if (!state.rowTaken) return;
        state.rowTaken = false;
        // Put back what the row held unless the program has written there since.
        if (platform::textRow(1).substr(0, chartColumns) == state.rowShown)
            platform::textWrite(1, 1, state.rowBefore);
        return;
    }
    if (!state.rowTaken) {
        state.rowBefore = platform::textRow(1).substr(0, chartColumns);
        state.rowTaken = true;
    }
    const std::string row = rowText(platform::sjis(alarm->text));
    if (platform::textRow(1).substr(0, chartColumns) != row) platform::textWrite(1, 1, row);
    state.rowShown = row;
}

void resetRinging() {
    if (host().on) {
        platform::removeWaitWatcher(whileWaiting);
        platform::takeKeyAtOnce(platform::keyEscape, nullptr);
    }
    host() = Ringing{};
}

}  // namespace alarms
