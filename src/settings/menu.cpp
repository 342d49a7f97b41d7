// The settings menu in the right-hand panel: seven items, a highlight moved with the up and down
// arrows, Return changing the item under it. Every change goes straight into the Settings record,
// so it is in force at once; the last item writes the settings file and leaves.
#include "menu.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "../core/panel.h"
#include "../core/position.h"
#include "../core/texts.h"
#include "../platform/failure.h"
#include "../platform/graphics.h"
#include "../platform/keyboard.h"
#include "../platform/text.h"
#include "floppy.h"
#include "settings.h"

namespace settings {

namespace {

using core::panelColumn;
constexpr int panelLeft = 501, panelRight = 639;
constexpr int maximumInterval = 60;
constexpr int messageRow = 23;

void writeAt(int row, int column, const char* utf8) { platform::textWrite(row, column, platform::sjis(utf8)); }
void writeAt(int row, int column, core::Text text) { platform::textWrite(row, column, core::text(text)); }
void writePanel(int row, core::Text text) { writeAt(row, panelColumn, text); }

// The unit texts as the settings file holds them (the seed's Shift-JIS, whatever the language),
// and as the menu shows them.
std::string kilometresUnit() { return core::japaneseText(core::Text::UnitKilometres); }
std::string otherUnit(int item) {
    return core::japaneseText(item == 5 ? core::Text::UnitNauticalMiles : core::Text::UnitKnots);
}
std::string shownUnit(const std::string& unit, int item) {
    if (!core::englishShown()) return unit;
    if (unit.rfind("Km", 0) == 0) return core::text(core::Text::UnitKilometres);
    return core::text(item == 5 ? core::Text::UnitNauticalMiles : core::Text::UnitKnots);
}

enum class Key { None, Up, Down, Left, Right, Return, Other };

// An empty code means that no key was waiting. Return is tested before the arrows, and whatever is
// neither becomes Other, which the menu and its editors ignore.
Key keyOf(const std::string& code) {
    if (code.empty()) return Key::None;
    if (code == "\r") return Key::Return;
    switch (platform::arrowOf(code)) {
    case platform::Arrow::Up: return Key::Up;
    case platform::Arrow::Down: return Key::Down;
    case platform::Arrow::Left: return Key::Left;
    case platform::Arrow::Right: return Key::Right;
    case platform::Arrow::None: break;
    }
    return Key::Other;
}

// Polls until a key arrives, so None never reaches the editors that call it. runMenu polls for
// itself instead, because it draws the highlight on every round.
Key pollKey() {
    for (;;) {
        const Key key = keyOf(platform::inkey());
        if (key != Key::None) return key;
    }
}

void drawHighlight(int itemTop) {
    platform::fillBox(panelLeft, itemTop, panelRight, itemTop + itemHeight, platform::colourBlue);
    platform::box(panelLeft, itemTop, panelRight, itemTop + itemHeight, platform::colourWhite);
}

void clearHighlight(int itemTop) {
    platform::fillBox(panelLeft, itemTop, panelRight, itemTop + itemHeight, platform::colourBlack);
    platform::box(panelLeft, itemTop, panelRight, itemTop + itemHeight, platform::colourWhite);
}

// Leaves the frame lines of the band standing.
void removeFill(int itemTop) {
    platform::fillBox(panelLeft + 1, itemTop + 1, panelRight - 1, itemTop + itemHeight - 1, platform::colourBlack);
}

// The degree, minute and hundredths fields of a home harbour row.
struct HomeField {
    // A pointer to member lets one table serve both showHomeRow, which reads through current(),
    // and editHomeHarbour, which writes through edit().
    std::int16_t Settings::*value;
    std::int16_t minimum, maximum;
    int column;
    const char* format;
    int boxLeft;
};

// Each row gives the setting, its lowest and highest value, the text column, the number format and
// the left edge of its highlight box. The order is also the order in which the left and right
// arrows move through the fields.
constexpr HomeField latitudeFields[] = {
    {&Settings::homeLatDegrees, 25, 50, 69, "##", 542},
    {&Settings::homeLatMinutes, 0, 59, 72, "##", 566},
    {&Settings::homeLatHundredths, 0, 99, 75, "##", 590},
};
constexpr HomeField longitudeFields[] = {
    {&Settings::homeLonDegrees, 120, 150, 68, "###", 542},
    {&Settings::homeLonMinutes, 0, 59, 72, "##", 566},
    {&Settings::homeLonHundredths, 0, 99, 75, "##", 590},
};
constexpr int fieldBoxWidth = 16;

// Where positions show their hemispheres (the reader for receivers of today), the home harbour
// may lie anywhere: each row shows its parts without their signs and, in column 77, the letter of
// the hemisphere, a fourth field of the editor. A harbour south or west is held as parts that
// all carry the minus sign, as the settings file then stores them.
constexpr int hemisphereColumn = 77, hemisphereBoxWidth = 8;
// English screens put the minutes' mark in column 77 and the letter after it.
int hemisphereBoxLeft() { return core::englishShown() ? 615 : 607; }
constexpr std::int16_t mostLatitudeDegrees = 89, mostLongitudeDegrees = 179;

core::Axis axisOf(const HomeField (&fields)[3]) {
    return &fields == &latitudeFields ? core::Axis::Latitude : core::Axis::Longitude;
}

bool southOrWest(const HomeField (&fields)[3]) {
    const Settings& s = current();
    return std::any_of(std::begin(fields), std::end(fields), [&](const HomeField& f) { return s.*f.value < 0; });
}

// The range of a field: with hemispheres, of its magnitude, from 0 to the pole or the 180th
// meridian.
std::int16_t fieldMinimum(const HomeField& field, bool degrees) {
    return core::hemispheresShown() && degrees ? 0 : field.minimum;
}
std::int16_t fieldMaximum(const HomeField& field, bool degrees, core::Axis axis) {
    if (!core::hemispheresShown() || !degrees) return field.maximum;
    return axis == core::Axis::Latitude ? mostLatitudeDegrees : mostLongitudeDegrees;
}

void showHomeRow(int row, const HomeField (&fields)[3]) {
    const Settings& s = current();
    const bool shown = core::hemispheresShown();
    for (const HomeField& field : fields) {
        const int value = s.*field.value;
        const int magnitude = shown ? std::abs(value) : value;
        // The minutes and hundredths are two-digit fields, which English screens fill with zeros.
        platform::textWrite(row, field.column,
                            &field == &fields[0] ? platform::formatUsing(field.format, magnitude) : core::twoDigitField(magnitude));
    }
    writeAt(row, 71, core::Text::DegreeSign);
    writeAt(row, 74, ".");
    if (shown)
        platform::textWrite(row, hemisphereColumn,
                            core::hemisphereField(core::hemisphereLetter(axisOf(fields), southOrWest(fields))));
    else
        platform::textWrite(row, hemisphereColumn, core::hemisphereField(" "));
}

// Every part takes the sign of the hemisphere.
void setHemisphere(const HomeField (&fields)[3], bool negative) {
    for (const HomeField& field : fields) {
        std::int16_t& value = edit().*field.value;
        value = static_cast<std::int16_t>(negative ? -std::abs(value) : std::abs(value));
    }
}

void showMenu() {
    const Settings& s = current();
    platform::setViewWholeScreen();
    core::clearPanel();
    writePanel(1, core::Text::SettingsTitle);
    writeAt(2, panelColumn, "               ");
    writeAt(3, panelColumn, " ");
    writePanel(4, core::Text::SettingsChartArea);
    platform::textWrite(5, 65, s.chartAreaName);
    writePanel(6, core::Text::SettingsHomeLatitude);
    showHomeRow(7, latitudeFields);
    writePanel(8, core::Text::SettingsHomeLongitude);
    showHomeRow(9, longitudeFields);
    writePanel(10, core::Text::SettingsInterval);
    platform::textWrite(11, 66, platform::formatUsing("###", trackIntervalValue()));
    writeAt(11, 69, core::Text::SettingsEveryMinutes);
    writeAt(11, 74, core::Text::SettingsMostMinutes);
    writePanel(12, core::Text::SettingsDistanceUnit);
    platform::textWrite(13, 68, shownUnit(s.distanceUnit, 5));
    writePanel(14, core::Text::SettingsSpeedUnit);
    platform::textWrite(15, 68, shownUnit(s.speedUnit, 6));
    writePanel(16, core::Text::SettingsLeave);
    writePanel(17, core::Text::SettingsLeaveEnd);
    writeAt(18, panelColumn, " ");
    writePanel(19, core::Text::SettingsChoose);
    writePanel(20, core::Text::SettingsReturn);
    writePanel(21, core::Text::SettingsPlease);
    for (int row = 22; row <= 24; ++row) writeAt(row, panelColumn, " ");
    for (int y = firstItemTop; y <= lastItemTop; y += itemHeight)
        platform::line(panelLeft, y, panelRight, y, platform::colourWhite);
}

void highlightField(int itemTop, const HomeField* field) {
    const int right = core::hemispheresShown() ? hemisphereBoxLeft() + hemisphereBoxWidth : 606;
    platform::fillBox(542, itemTop + 16, right, itemTop + 31, platform::colourBlack);
    if (field)
        platform::fillBox(field->boxLeft, itemTop + 16, field->boxLeft + fieldBoxWidth, itemTop + 31, platform::colourBlue);
    else
        platform::fillBox(hemisphereBoxLeft(), itemTop + 16, hemisphereBoxLeft() + hemisphereBoxWidth, itemTop + 31,
                          platform::colourBlue);
}

// Items 2 and 3: the degrees, minutes and hundredths of the home harbour, one field at a time.
void editHomeHarbour(int item, int& itemTop) {
    const HomeField (&fields)[3] = item == 2 ? latitudeFields : longitudeFields;
    const int row = item == 2 ? 7 : 9;
    const core::Axis axis = axisOf(fields);
    // The hemisphere is the fourth field, where hemispheres are shown.
    const int lastField = core::hemispheresShown() ? 3 : 2;
    removeFill(itemTop);
    int selected = 0;
    highlightField(itemTop, &fields[selected]);
    writePanel(19, core::Text::SettingsChangeValue);
    writePanel(20, core::Text::SettingsChangePart);
    writePanel(21, core::Text::SettingsThenReturn);
    for (;;) {
        const Key key = pollKey();
        if (key == Key::Up || key == Key::Down) {
            if (selected == 3) {
                setHemisphere(fields, !southOrWest(fields));
            } else {
                const HomeField& field = fields[selected];
                std::int16_t& value = edit().*field.value;
                const bool negative = core::hemispheresShown() && southOrWest(fields);
                std::int16_t magnitude = static_cast<std::int16_t>(negative ? -value : value);
                magnitude = key == Key::Up ? fieldAfterUp(magnitude, fieldMaximum(field, selected == 0, axis))
                                           : fieldAfterDown(magnitude, fieldMinimum(field, selected == 0));
                value = static_cast<std::int16_t>(negative ? -magnitude : magnitude);
                // A harbour at 0 degrees 0 minutes 0 keeps its hemisphere only while a part holds it.
                if (negative && !southOrWest(fields)) setHemisphere(fields, false);
            }
            showHomeRow(row, fields);
        } else if (key == Key::Left || key == Key::Right) {
            selected = key == Key::Right ? std::min(selected + 1, lastField) : std::max(selected - 1, 0);
            highlightField(itemTop, selected == 3 ? nullptr : &fields[selected]);
        } else if (key == Key::Return) {
            break;
        }
    }
    removeFill(itemTop);
    itemTop = item == 2 ? firstItemTop + 2 * itemHeight : lastItemTop;
    writePanel(19, core::Text::SettingsChooseWide);
    writePanel(20, core::Text::SettingsReturnWide);
    writePanel(21, core::Text::SettingsPleaseWide);
}

// Item 4: the recording interval in minutes, 0 (no recording) to 60. Return alone leaves the
// interval's value as it was, also one the file gave with a fraction or beyond 60.
void editInterval(int& itemTop) {
    writePanel(19, core::Text::SettingsChangeWide);
    double counter = trackIntervalValue();
    for (;;) {
        const Key key = pollKey();
        if (key == Key::Return) break;
        if (key == Key::Up) counter = intervalAfterUp(counter);
        if (key == Key::Down) counter = intervalAfterDown(counter);
        if (key == Key::Up || key == Key::Down) platform::textWrite(11, 66, platform::formatUsing("###", counter));
    }
    edit().trackIntervalMinutes = intervalFieldText(counter);
    removeFill(itemTop);
    itemTop = lastItemTop;
    writePanel(19, core::Text::SettingsChoose);
}

// Items 5 and 6: the distance unit (kilometres or nautical miles) and the speed unit (km/h or
// knots).
void editUnit(int item, int& itemTop) {
    const int row = item == 5 ? 13 : 15;
    std::string& unit = item == 5 ? edit().distanceUnit : edit().speedUnit;
    writePanel(19, core::Text::SettingsChange);
    for (;;) {
        const Key key = pollKey();
        if (key == Key::Return) break;
        if (key == Key::Up) {
            unit = kilometresUnit();
            platform::textWrite(row, 68, shownUnit(unit, item));
        } else if (key == Key::Down) {
            unit = otherUnit(item);
            platform::textWrite(row, 68, shownUnit(unit, item) + "   ");
        }
    }
    removeFill(itemTop);
    itemTop = lastItemTop;
    writePanel(19, core::Text::SettingsChoose);
}

// Item 7. The file is replaced whole or not at all; when it cannot be written the menu says so
// and stays, so that nothing the user set is lost without a word.
bool saveAndLeave() {
    try {
        saveSettings();
        return true;
    } catch (const platform::Failure&) {
        std::string message = core::text(core::Text::CannotSave);
        message.resize(17, ' ');
        platform::textWrite(messageRow, panelColumn, message);
        return false;
    }
}

enum class MenuEnd { Saved, Cancelled };

// The outer loop redraws the whole menu and the inner one handles keys until an item asks for that
// redraw. A cancelled floppy change leaves without writing the file, though edits made earlier
// remain in the record.
MenuEnd runMenu(bool navigationRunning) {
    for (;;) {
        showMenu();
        int itemTop = lastItemTop;
        for (bool again = false; !again;) {
            const std::string code = platform::inkey();
            // Drawn on every round, key or no key. After an arrow or an editor has moved itemTop,
            // the next round therefore shows the highlight in its new place.
            drawHighlight(itemTop);
            const Key key = keyOf(code);
            if (key == Key::Up || key == Key::Down) {
                clearHighlight(itemTop);
                itemTop = key == Key::Up ? itemTopAfterUp(itemTop, navigationRunning)
                                         : itemTopAfterDown(itemTop, navigationRunning);
                continue;
            }
            if (key != Key::Return) continue;
            // Turns the highlight's top edge into the item number: the first top gives 1, and two
            // heights below it gives 3.
            switch ((itemTop - firstItemTop) / itemHeight + 1) {
            case 1:
                if (changeCoastlineFloppy() == FloppyChange::Cancelled) return MenuEnd::Cancelled;
                // The floppy change has overwritten the panel, so the menu must be drawn again,
                // with the highlight back on the last item.
                again = true;
                break;
            case 2: editHomeHarbour(2, itemTop); break;
            case 3: editHomeHarbour(3, itemTop); break;
            case 4: editInterval(itemTop); break;
            case 5: editUnit(5, itemTop); break;
            case 6: editUnit(6, itemTop); break;
            default:
                if (saveAndLeave()) return MenuEnd::Saved;
                break;
            }
        }
    }
}

}  // namespace

// Wraps from the first item to the last. While navigation runs, a step up from item 4 would land
// on item 3 and goes to item 1 instead, so the home harbour cannot be reached.
int itemTopAfterUp(int itemTop, bool navigationRunning) {
    itemTop -= itemHeight;
    if (itemTop <= firstItemTop - itemHeight / 2) itemTop = lastItemTop;
    if (itemTop == firstItemTop + 2 * itemHeight && navigationRunning) itemTop = firstItemTop;
    return itemTop;
}

// The counterpart going down: while navigation runs, a step from item 1 would land on item 2 and
// goes to item 4. The two skips must agree, or items 2 and 3 could be entered from one side.
int itemTopAfterDown(int itemTop, bool navigationRunning) {
    itemTop += itemHeight;
    if (itemTop >= lastItemTop + itemHeight) itemTop = firstItemTop;
    if (itemTop == firstItemTop + itemHeight && navigationRunning) itemTop = firstItemTop + 3 * itemHeight;
    return itemTop;
}

// Stops at the maximum with no carry into the next field: minutes at 59 stay at 59. The sum is
// worked out as an int, so it cannot overflow before the comparison.
std::int16_t fieldAfterUp(std::int16_t value, std::int16_t maximum) {
    return value + 1 > maximum ? maximum : static_cast<std::int16_t>(value + 1);
}

std::int16_t fieldAfterDown(std::int16_t value, std::int16_t minimum) {
    return value - 1 < minimum ? minimum : static_cast<std::int16_t>(value - 1);
}

// A fraction survives a step unless it meets a limit: 2.5 goes up to 3.5, but 59.5 goes to 60. A
// value of 90 from the file becomes 60 with either arrow.
double intervalAfterUp(double counter) { return std::clamp(counter + 1, 0.0, double{maximumInterval}); }
double intervalAfterDown(double counter) { return std::clamp(counter - 1, 0.0, double{maximumInterval}); }

// Whole numbers go through the platform's number text. Others keep their fraction, with a blank in
// the sign's place when not negative: 2.5 gives " 2.5".
std::string intervalFieldText(double counter) {
    if (counter == std::trunc(counter) && std::fabs(counter) < 1e15)
        return platform::signedNumberText(static_cast<long>(counter));
    // The shortest digits that read back as the same number.
    char digits[32];
    // The shortest form of a double takes at most 24 characters, so the buffer of 32 holds it and
    // the error code needs no check.
    const std::to_chars_result made = std::to_chars(std::begin(digits), std::end(digits), counter);
    const std::string number(digits, made.ptr);
    return counter < 0 ? number : " " + number;
}

void openSettingsMenu(bool navigationRunning) { runMenu(navigationRunning); }

}  // namespace settings
