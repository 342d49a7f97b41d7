// Positions, units and the navigation arithmetic, edge cases in one table.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../../src/core/position.h"
#include "../../src/platform/text.h"
#include "../../src/settings/settings.h"
#include "../support/fake_backend.h"

namespace {

using core::Position;

// A point `dx` seconds east and `dy` seconds north of an origin in Osaka Bay.
Position from() { return {486000, 126000}; }
// Positions are longitude first, then latitude, in whole seconds of arc: 486000 / 3600 is 135
// degrees east and 126000 / 3600 is 35 degrees north. A negative `dx` goes west and a negative
// `dy` south.
Position offset(int dx, int dy) { return {486000 + dx, 126000 + dy}; }

// Hundredths of a minute become seconds at 0.6 each with the fraction cut: 35 12.34 is 126000 +
// 720 + 20 (from 20.4) = 126740. The way back cuts as well, so 34 hundredths become 20 seconds and
// return as 33. The 3-4-5 row shows that a second of longitude counts as much as one of latitude
// at 35 degrees north: 180 and 240 seconds make 300, or 5 minutes of 1.852 km.
TEST(PositionArithmetic, EdgeCases) {
    struct Case {
        const char* name;
        // Returning double lets the whole-number and the floating-point functions share one table,
        // and each call runs in the loop, where its row's name can be reported.
        std::function<double()> actual;
        // The bearings due north fit 270 degrees plus the arctangent of `dy` over one second,
        // rounded to whole degrees: 115 gives 359.502 and so 360, 114 gives 359.497 and so 359,
        // and 10 gives 354. A point with no eastward part thus falls on the western side, which is
        // also why a position's bearing to itself is 270. North can come out as 360 or as 0,
        // depending on the side it is reached from.
        double expected;
        // Rows that leave this out must match exactly; only the distances and times that carry
        // float rounding state a tolerance.
        double tolerance = 0;
    } cases[] = {
        {"seconds of 35 12.34", [] { return core::secondsFromParts(35, 12, 34); }, 126740},
        {"seconds of 135 00.99", [] { return core::secondsFromParts(135, 0, 99); }, 486059},
        {"seconds of 0 00.00", [] { return core::secondsFromParts(0, 0, 0); }, 0},
        {"degrees of 126740", [] { return core::degreesPart(126740); }, 35},
        {"minutes of 126740", [] { return core::minutesPart(126740); }, 12},
        {"seconds of 126740", [] { return core::secondsPart(126740); }, 20},
        {"degrees of 486059", [] { return core::degreesPart(486059); }, 135},
        {"minutes of 486059", [] { return core::minutesPart(486059); }, 0},
        {"seconds of 486059", [] { return core::secondsPart(486059); }, 59},
        {"hundredths of 20 seconds", [] { return core::hundredthsFromSeconds(20); }, 33},
        {"hundredths of 59 seconds", [] { return core::hundredthsFromSeconds(59); }, 98},
        {"hundredths of 0 seconds", [] { return core::hundredthsFromSeconds(0); }, 0},
        {"hundredths of 30 seconds", [] { return core::hundredthsFromSeconds(30); }, 50},
        {"one minute of latitude is 1.852 km", [] { return core::distanceKm(from(), offset(0, 60)); }, 1.852, 1e-5},
        {"distance is symmetric", [] { return core::distanceKm(offset(0, 60), from()); }, 1.852, 1e-5},
        {"3-4-5 triangle of minutes", [] { return core::distanceKm(from(), offset(180, 240)); }, 9.26, 1e-4},
        {"no distance to itself", [] { return core::distanceKm(from(), from()); }, 0},
        {"distance beyond 16 bits", [] { return core::distanceKm(from(), offset(0, 60000)); }, 1852, 1e-2},
        {"115 s due north is 360", [] { return core::bearingDegrees(from(), offset(0, 115)); }, 360},
        {"114 s due north is 359", [] { return core::bearingDegrees(from(), offset(0, 114)); }, 359},
        {"10 s due north is 354", [] { return core::bearingDegrees(from(), offset(0, 10)); }, 354},
        {"a hair east of north is 0", [] { return core::bearingDegrees(from(), offset(1, 1000)); }, 0},
        {"115 s due south is 180", [] { return core::bearingDegrees(from(), offset(0, -115)); }, 180},
        {"due east is 90", [] { return core::bearingDegrees(from(), offset(100, 0)); }, 90},
        {"due west is 270", [] { return core::bearingDegrees(from(), offset(-100, 0)); }, 270},
        {"to itself is 270", [] { return core::bearingDegrees(from(), from()); }, 270},
        {"north-east is 45", [] { return core::bearingDegrees(from(), offset(100, 100)); }, 45},
        {"south-east is 135", [] { return core::bearingDegrees(from(), offset(100, -100)); }, 135},
        {"south-west is 225", [] { return core::bearingDegrees(from(), offset(-100, -100)); }, 225},
        {"north-west is 315", [] { return core::bearingDegrees(from(), offset(-100, 100)); }, 315},
        {"whole degrees: 30 east of north", [] { return core::bearingDegrees(from(), offset(577, 1000)); }, 30},
        {"far east beyond 16 bits stays east", [] { return core::bearingDegrees(from(), offset(40000, 0)); }, 90},
        {"18.52 km at 10 kn is 60 minutes", [] { return core::minutesToGo(18.52f, 10); }, 60, 1e-4},
        {"no time to go at speed 0", [] { return core::minutesToGo(18.52f, 0); }, 0},
    };
    // A failed row does not stop the loop, so one run reports every wrong row by its name.
    for (const Case& c : cases) EXPECT_NEAR(c.actual(), c.expected, c.tolerance) << c.name;
}

// The minutes to go are added to the clock's minutes of the day, and whole days are split off:
// 13:00 is 780, plus 1480 is 2260, less one day of 1440 leaves 820, or 13:40. Hours and minutes
// carry no leading zero.
TEST(ArrivalTime, TextFromTheClock) {
    testsupport::InstalledBackend backend;
    struct Case {
        const char* name;
        int hour, minute, second;
        float minutesToGo;
        const char* expected;  // UTF-8
    } cases[] = {
        {"no time to go whatever the clock", 23, 59, 0, 0, "--:--"},
        {"five past nine, no padding", 9, 0, 0, 5, "9:5"},
        {"seconds of the clock are ignored", 9, 0, 59, 5, "9:5"},
        {"past midnight is the next day", 23, 30, 0, 45, " 1日後0:15"},
        {"13:40 on the next day", 13, 0, 0, 1440 + 40, " 1日後13:40"},
        {"fraction of a minute is cut", 10, 0, 0, 2.9f, "10:2"},
        {"two days on", 0, 0, 0, 2 * 1440 + 61, " 2日後1:1"},
    };
    for (const Case& c : cases) {
        // The clock has to be set before the call, since the text is worked out from the time the
        // backend gives. The date is the same in each row because the text counts days and names
        // none.
        backend.clock = {2026, 12, 20, c.hour, c.minute, c.second, 0};
        // The expected text is UTF-8 in this source and is converted, because the program's own
        // text is Shift-JIS.
        EXPECT_EQ(core::arrivalTimeText(c.minutesToGo), platform::sjis(c.expected)) << c.name;
    }
}

// Exactly "Km" leaves a distance in kilometres, and anything else divides by 1.852. Exactly "Kt"
// leaves a speed in knots, and anything else, the empty string included, multiplies by 1.85, not
// 1.852: 10 knots show as 18.5. The case of the letters counts.
TEST(DisplayUnits, ChosenByTheFirstTwoCharacters) {
    struct Case {
        const char* name;
        const char* distanceUnit;
        const char* speedUnit;
        float km, expectedDistance;
        float knots, expectedSpeed;
    } cases[] = {
        {"kilometres and knots", "Km(ｷﾛﾒ-ﾄﾙ)", "Kt(ﾉｯﾄ)", 18.52f, 18.52f, 10, 10},
        {"miles and km/h", "NM(ﾏｲﾙ)", "Km(ｷﾛﾒ-ﾄﾙ)", 18.52f, 10, 10, 18.5f},
        {"hand-written short units", "Km", "Kt", 5, 5, 4, 4},
        {"any other distance unit is miles", "km", "kt", 1.852f, 1, 2, 3.7f},
        {"empty units", "", "", 3.704f, 2, 1, 1.85f},
    };
    // A reference to the settings in use, so the assignments in the loop are what the two display
    // functions read.
    settings::Settings& s = settings::edit();
    // This has to be a copy; a second reference would change along with the rows.
    const settings::Settings saved = s;
    for (const Case& c : cases) {
        s.distanceUnit = platform::sjis(c.distanceUnit);
        s.speedUnit = platform::sjis(c.speedUnit);
        EXPECT_NEAR(settings::distanceForDisplay(c.km), c.expectedDistance, 1e-5) << c.name;
        EXPECT_NEAR(settings::speedForDisplay(c.knots), c.expectedSpeed, 1e-5) << c.name;
    }
    // Later tests in the same process read the same settings. The checks above are EXPECTs, which
    // do not leave the function, so a wrong row still gets here.
    s = saved;
}

}  // namespace
