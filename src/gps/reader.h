// The NMEA sentence reader: $GPRMB as the cue, the $GPRMC after it as the fix; or, for receivers
// of today, the newest RMC of any talker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "../platform/clock.h"

#include "../core/position.h"

namespace gps {

// The latest valid position report, all fields from one $GPRMC with status "A". With the reader
// for receivers of today a position south or west has every part of its latitude or longitude
// negative, so that degrees × 3600 + minutes × 60 + seconds is its signed value.
struct Fix {
    std::int16_t latDegrees = 0, latMinutes = 0, latSeconds = 0, latHundredths = 0;
    std::int16_t lonDegrees = 0, lonMinutes = 0, lonSeconds = 0, lonHundredths = 0;
    float speedKnots = 0;
};

const Fix& currentFix();
// The position of a receiver's fix, to the whole second.
core::Position positionOfFix(const Fix& fix);

// What the sentence of the latest fix said besides the Fix, for those who pass the fix on (the
// steering output): the course made good, the time and date of the fix in UTC, the magnetic
// variation, and the receiver's mode letter (0 when it gave none). Each is unknown when the sentence left it out.
struct FixDetails {
    std::optional<float> courseDegrees;
    std::optional<platform::ClockReading> utcTime;  // the time of day; the date apart, each when known
    std::optional<platform::ClockReading> utcDate;
    std::optional<float> variationDegrees;  // magnetic variation, east positive
    char modeLetter = 0;
    // The speed over ground in knots as the sentence gave it: the Fix's is 0 at 1 knot or less.
    float receivedSpeedKnots = 0;
    // The position with every digit the sentence gave, in degrees (south and west negative): the
    // reader of today keeps them all, the old receivers' reader its hundredths of a minute.
    double latitudeDegrees = 0;
    double longitudeDegrees = 0;
};
const FixDetails& currentFixDetails();

// Every line the reader takes from the port, by either rule and from any source, is handed to the
// observer as it comes, before the reader looks at it: the reader itself keeps only its fixes,
// and the AIS targets ride on the same stream. None by default.
using LineObserver = void (*)(std::string_view line);
void observeLines(LineObserver observer);

// The rule by which sentences become fixes, chosen once at start.
enum class ReadingRule {
    // The old receivers': a $GPRMB line is the cue and the $GPRMC after it the fix; the port is
    // opened afresh for every fix.
    CueThenRmc,
    // Receivers of today: the port stays open and whole sentences are read; the fix is the newest
    // valid RMC of any talker that arrived since the last fix.
    AnyRmc,
};
// Also makes positions show their hemisphere letters (core::setHemispheresShown).
void chooseReadingRule(ReadingRule rule);
ReadingRule readingRule();
// Seconds on the platform's steady clock since the reader last returned a fix (a large number
// before the first).
double secondsSinceFix();

// A message of another part that stands on the reader's row (row 1 from column 1) until it is taken
// back with an empty text, such as a record the drive refused. The reader's notice and time-out
// message share the row with it, and the reader writes it again whenever it clears its notice.
void setStandingMessage(const std::string& text);

// Puts the state back as it is at program start, for the tests that drive the subsystem alone.
void resetState();

// Blocks until the receiver has delivered a new valid fix; installs the reader's failure handling.
void readFix();
// While a command is open (the command's waits call it): takes what the receiver has sent since
// the last look, without waiting and without writing on the screen, handing every line to the
// observer. True when a new fix is in (currentFix, currentFixDetails, the time of the fix): by the
// rule chosen, from the lines the reader of today cuts. With the rule for receivers of today the
// main loop's next read returns the same fix, unless a newer one has come; the old receivers'
// reader opens its port afresh for the next one as ever. It never counts as a fix returned.
bool takeFixWhileCommandOpen();
// Whether the fix the reader returned last to the main loop is one that takeFixWhileCommandOpen
// took before it (its work may be done already).
bool fixTakenDuringCommand();

// The reader's restart after a failure: shows the time-out message when asked, enables f8 and
// reads afresh (the port closed and opened again, then the wait for a fix).
void restartReadFix(bool showTimeoutMessage);

}  // namespace gps
