// The destination menu of f3: the twelve slots in the panel, then using a destination (with the
// change of single waypoints) or registering one with the cursor.
#include <string>

#include "../chart/cursor.h"
#include "../chart/ownship.h"
#include "../core/panel.h"
#include "../core/texts.h"
#include "../platform/clock.h"
#include "../platform/failure.h"
#include "../platform/graphics.h"
#include "../platform/keyboard.h"
#include "../platform/text.h"
#include "route.h"

namespace route {
namespace {

using core::panelColumn;
constexpr double flashHalfSeconds = 0.25;
constexpr double secondsPerDay = 86400;

enum class Action { Register, Use, Change };

core::Text labelOf(Action action) {
    switch (action) {
    case Action::Register: return core::Text::SlotRegister;
    case Action::Use: return core::Text::SlotUse;
    case Action::Change: return core::Text::SlotChange;
    }
    return core::Text::SlotUse;
}

void write(int row, int column, const char* utf8) { platform::textWrite(row, column, platform::sjis(utf8)); }
void write(int row, int column, core::Text text) { platform::textWrite(row, column, core::text(text)); }

bool isReturn(const std::string& key) { return key.size() == 1 && key[0] == platform::keyReturn; }

// The highlight bar lies in the panel, outside the chart window that drawing is clipped to.
enum class Bar { Off, On };

void highlightBar(int top, int bottom, Bar bar) {
    const platform::ViewRect saved = platform::view();
    platform::setViewWholeScreen();
    platform::fillBox(501, top, 639, bottom, bar == Bar::On ? platform::colourBlue : platform::colourBlack);
    platform::setView(saved.x0, saved.y0, saved.x1, saved.y1, platform::noBorder);
}

// The panel's rules stand for characters of the text screen; clearing the panel's text for a list
// clears them too.
void clearPanelRules() {
    const platform::ViewRect saved = platform::view();
    platform::setViewWholeScreen();
    platform::fillBox(501, 1, 638, 398, platform::colourBlack);
    platform::setView(saved.x0, saved.y0, saved.x1, saved.y1, platform::noBorder);
}

void openMenu() {
    platform::fillBox(0, 384, 639, 399, platform::colourBlack);
    core::clearPanel();
    clearPanelRules();
    eraseRoute();
}

struct SlotRow {
    Action action = Action::Register;
    bool empty = false;
    bool unusable = false;
};

void showSlotNote(int slot, const std::string& text) {
    const int row = 2 * slot;
    platform::textWrite(row, 66, "(" + fittedName(text));
    platform::textWrite(row, 80, ")");
}

std::array<SlotRow, DESTINATION_SLOTS + 1> listSlots() {
    std::array<SlotRow, DESTINATION_SLOTS + 1> rows{};
    for (int n = 1; n <= DESTINATION_SLOTS; ++n) {
        const int r = 2 * n - 1;
        platform::textWrite(r, panelColumn, core::text(core::Text::DestinationSlot) + platform::numberText(n));
        const SlotProbe probe = probeDestination(n);
        rows[n] = {probe.free ? Action::Register : Action::Use, probe.empty, probe.unusable};
        write(r, 74, labelOf(rows[n].action));
        platform::textWrite(r + 1, 66, probe.free ? "(" : "(" + fittedName(probe.name));
        platform::textWrite(r + 1, 80, ")");
    }
    return rows;
}

void writePositionRows(int row, Waypoint waypoint) {
    showPositionFields(row, waypoint.latitude, core::Axis::Latitude);
    write(row, 73, core::Text::DegreeSign);
    write(row, 76, ".");
    showPositionFields(row + 1, waypoint.longitude, core::Axis::Longitude);
    write(row + 1, 73, core::Text::DegreeSign);
    write(row + 1, 76, ".");
}

void showWaypointLines(int k, Waypoint waypoint) {
    const int row = 2 * k + 3;
    platform::textWrite(row, panelColumn, core::text(core::Text::WaypointPrefix) + platform::numberText(k));
    writePositionRows(row, waypoint);
}

// The next-target ring flashes on the waypoint under the bar, paced by the clock so that it is
// seen; it is left erased.
struct Flash {
    Waypoint waypoint;
    bool shown = false;
    double since = 0;
};

void flashStep(Flash& flash) {
    double elapsed = platform::secondsSinceMidnight() - flash.since;
    if (elapsed < 0) elapsed += secondsPerDay;
    if (elapsed < flashHalfSeconds) return;
    flash.shown = !flash.shown;
    nextTargetRing(flash.waypoint, flash.shown ? Ink::Draw : Ink::Erase);
    flash.since = platform::secondsSinceMidnight();
}

void flashOff(Flash& flash) {
    if (flash.shown) nextTargetRing(flash.waypoint, Ink::Erase);
    flash.shown = false;
}

std::string waitKeyFlashing(Waypoint waypoint) {
    Flash flash{waypoint, false, platform::secondsSinceMidnight() - flashHalfSeconds};
    for (;;) {
        flashStep(flash);
        const std::string key = platform::inkey();
        if (key.empty()) continue;
        flashOff(flash);
        return key;
    }
}

// The cursor puts the point it measures from into the own ship's fix position, from which the
// panel's leg is measured. Here that point may be a waypoint: the ship's latest fix is put back
// after each placing, so that the leg the panel shows when the menu ends runs from the ship.
chart::CursorOffset placeWithCursor(core::Position reference) {
    const core::Position latestFix = chart::ownShip().fixPosition;
    const chart::CursorOffset offset = chart::cursorMode(reference, setMeasuredLeg);
    chart::setFixPosition(latestFix);
    return offset;
}

void moveWaypoint(int slot, int k) {
    ActiveRoute& route = editActiveRoute();
    const core::Position reference = k == 1 ? chart::ownShip().ownShipPosition : route.waypoints[k - 1];
    const Dot referenceDot = dotOf(reference);
    legLine(referenceDot, dotOf(route.waypoints[k]), Ink::Erase);
    waypointMark(route.waypoints[k], Ink::Erase);
    waypointLabel(k, route.waypoints[k], Ink::Erase);
    if (k < route.count) legLine(dotOf(route.waypoints[k + 1]), dotOf(route.waypoints[k]), Ink::Erase);

    chart::setCursorOffset(chart::offsetOfPosition(route.waypoints[k]));
    const chart::CursorOffset offset = placeWithCursor(reference);
    route.waypoints[k] = chart::positionAtOffset(offset);
    // The last waypoint is the final destination, wherever it is moved.
    if (k == route.count) route.finalDestination = route.waypoints[k];

    waypointMark(route.waypoints[k], Ink::Draw);
    setPreviousDot(dotOf(route.waypoints[k]));
    waypointLabel(k, route.waypoints[k], Ink::Draw);
    legLine(referenceDot, dotOf(route.waypoints[k]), Ink::Draw);
    if (k != route.count) legLine(dotOf(route.waypoints[k + 1]), dotOf(route.waypoints[k]), Ink::Draw);
    showWaypointLines(k, route.waypoints[k]);
    saveDestination(slot, route);
}

void useDestination(int slot, const ActiveRoute& loaded) {
    core::clearPanel();
    platform::textWrite(1, panelColumn, core::text(core::Text::DestinationSlot) + platform::numberText(slot));
    write(2, panelColumn, core::Text::DestinationNameIs);
    platform::textWrite(3, panelColumn, loaded.name);
    write(4, panelColumn, core::Text::DestinationMoveKey);

    ActiveRoute& route = editActiveRoute();
    route = loaded;
    setPreviousDot(dotOf(leg().startPoint));
    for (int k = 1; k <= route.count; ++k) {
        drawWaypoint(k, route.waypoints[k]);
        showWaypointLines(k, route.waypoints[k]);
    }

    int k = 1;
    for (;;) {
        highlightBar(32 * k + 32, 32 * k + 64, Bar::On);
        const std::string key = waitKeyFlashing(route.waypoints[k]);
        if (isReturn(key)) {
            highlightBar(32 * k + 32, 32 * k + 64, Bar::Off);
            break;
        }
        const platform::Arrow arrow = platform::arrowOf(key);
        if (arrow == platform::Arrow::Up && k > 1) {
            highlightBar(32 * k + 32, 32 * k + 64, Bar::Off);
            --k;
        } else if (arrow == platform::Arrow::Down && k < route.count) {
            highlightBar(32 * k + 32, 32 * k + 64, Bar::Off);
            ++k;
        } else if (arrow == platform::Arrow::Right) {
            moveWaypoint(slot, k);
        }
    }
    setNextTarget(k);
}

std::string askName() {
    for (;;) {
        platform::textWrite(3, panelColumn, std::string(17, ' '));
        platform::textLocate(3, panelColumn);
        // Only the first 13 characters become the name; a double quote or a comma among them
        // would end the file's quoted name item early.
        const std::string name = fittedName(platform::inputLine(""));
        if (nameIsWritable(name)) return name;
    }
}

int askWaypointCount() {
    int count = 1;
    for (;;) {
        platform::textWrite(1, 75, core::text(core::Text::WaypointCount) + platform::formatUsing("##", count));
        const std::string key = platform::waitKey();
        if (isReturn(key)) return count;
        const platform::Arrow arrow = platform::arrowOf(key);
        if (arrow == platform::Arrow::Up && count < MAX_WAYPOINTS) ++count;
        if (arrow == platform::Arrow::Down && count > 1) --count;
    }
}

// A piece of the new destination that the drive refused (full, failing, or a folder or special
// file under the slot's name): the file keeps its last whole version, and the menu says so under
// the waypoints and ends at a key.
void refusedRegistration() {
    std::string message = core::text(core::Text::CannotSave);
    message.resize(17, ' ');
    platform::textWrite(24, panelColumn, message);
    platform::waitKey();
}

bool isWriteFailure(const platform::Failure& failure) {
    return failure.number == platform::failureDiskFull || failure.number == platform::failureDeviceIo;
}

void registerDestination(int slot) {
    setPreviousDot(dotOf(chart::ownShip().ownShipPosition));
    DestinationFile file = createDestination(slot);
    core::clearPanel();
    platform::textWrite(1, panelColumn, core::text(core::Text::DestinationSlot) + platform::numberText(slot));
    write(2, panelColumn, core::Text::DestinationNameAsk);
    const std::string name = askName();
    editActiveRoute().name = name;
    try {
        writeName(file, name);
        const int count = askWaypointCount();
        int panelRow = 4;
        core::Position reference = chart::ownShip().ownShipPosition;
        for (int i = 1; i <= count; ++i) {
            const chart::CursorOffset offset = placeWithCursor(reference);
            const Waypoint waypoint = chart::positionAtOffset(offset);
            placeNewWaypoint(i, waypoint, panelRow, file);
            reference = waypoint;
        }
    } catch (const platform::Failure& failure) {
        if (!isWriteFailure(failure)) throw;
        refusedRegistration();
        return;
    }
    closeDestination(file);
    // The new destination becomes the route in use, so that each arrival leads on to its own next
    // waypoint.
    loadDestination(slot, editActiveRoute());
    setNextTarget(1);
}

}  // namespace

void destinationMenu() {
    openMenu();
    std::array<SlotRow, DESTINATION_SLOTS + 1> rows = listSlots();
    int slot = 1;
    for (;;) {
        const int top = 32 * (slot - 1);
        highlightBar(top, top + 31, Bar::On);
        const std::string key = platform::waitKey();
        const platform::Arrow arrow = platform::arrowOf(key);
        if (arrow == platform::Arrow::Up || arrow == platform::Arrow::Down) {
            highlightBar(top, top + 31, Bar::Off);
            slot = arrow == platform::Arrow::Up ? (slot == 1 ? DESTINATION_SLOTS : slot - 1)
                                            : (slot == DESTINATION_SLOTS ? 1 : slot + 1);
        } else if (arrow == platform::Arrow::Right && rows[slot].action == Action::Use) {
            rows[slot].action = Action::Change;
            write(2 * slot - 1, 74, labelOf(rows[slot].action));
        } else if (arrow == platform::Arrow::Left && rows[slot].action == Action::Change) {
            rows[slot].action = Action::Use;
            write(2 * slot - 1, 74, labelOf(rows[slot].action));
        } else if (isReturn(key)) {
            if (rows[slot].action != Action::Use) {
                highlightBar(top, top + 31, Bar::Off);
                registerDestination(slot);
                return;
            }
            // A folder or a special file in the slot's place is no destination: the list stays.
            if (rows[slot].unusable) {
                showSlotNote(slot, core::text(core::Text::SlotBadFile));
                continue;
            }
            // A file without a name or without a waypoint holds no route: the list stays.
            ActiveRoute loaded = activeRoute();
            if (!rows[slot].empty) loadDestination(slot, loaded);
            if (rows[slot].empty || loaded.count == 0) {
                showSlotNote(slot, core::text(core::Text::SlotNoData));
                continue;
            }
            highlightBar(top, top + 31, Bar::Off);
            useDestination(slot, loaded);
            return;
        }
    }
}

}  // namespace route
