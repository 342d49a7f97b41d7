// RMB, APB, XTE, BWC and RMC, field by field, and the choice of what one fix sends.
#include "sentences.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "../../gps/sentence.h"

namespace route {

namespace {

// NMEA's widest figures: a cross-track error of 9.99 NM, a range of 999.99 NM in RMB, a speed
// of 999.9 knots. A larger figure is sent as the largest the field holds.
constexpr double maxCrossTrackNm = 9.99;
constexpr double maxRangeNm = 999.99;
constexpr double maxSpeedKnots = 999.9;
// No two points of the earth are farther apart along a great circle.
constexpr double maxGreatCircleNm = 10820;

// A figure with `decimals` decimals, held within ±maxMagnitude; never "-0.0".
std::string decimal(double value, int decimals, double maxMagnitude) {
    if (!std::isfinite(value)) value = 0;
    value = std::fmax(-maxMagnitude, std::fmin(maxMagnitude, value));
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (std::fabs(rounded) > maxMagnitude) rounded = std::copysign(maxMagnitude, rounded);
    if (rounded == 0) rounded = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, rounded);
    return text;
}

// Degrees to a tenth, 0.0 to 359.9, with three whole digits as instruments show bearings.
std::string bearing(double degrees) {
    if (!std::isfinite(degrees)) degrees = 0;
    double tenths = std::round(std::fmod(degrees, 360.0) * 10);
    if (tenths < 0) tenths += 3600;
    if (tenths >= 3600) tenths -= 3600;
    char text[16];
    std::snprintf(text, sizeof text, "%05.1f", tenths / 10);
    return text;
}

// "ddmm.mmmm,N" or "dddmm.mmmm,E" from signed seconds of arc; empty fields for an angle past the
// pole or the antimeridian, which no chart holds.
std::string angleFields(std::int32_t seconds, int degreeDigits, int maxDegrees, char positive, char negative) {
    const long magnitude = std::labs(static_cast<long>(seconds));
    if (magnitude > static_cast<long>(maxDegrees) * 3600) return ",";
    const long degrees = magnitude / 3600;
    // The minutes to four decimals: a whole second is 0.0167 of a minute, so every second keeps
    // its own value, and a reader that takes two decimals still finds the hundredths.
    const long tenThousandths = ((magnitude % 3600) * 10000 * 2 + 60) / 120;
    char text[32];
    std::snprintf(text, sizeof text, "%0*ld%02ld.%04ld,%c", degreeDigits, degrees, tenThousandths / 10000,
                  tenThousandths % 10000, seconds < 0 ? negative : positive);
    return text;
}

std::string positionFields(core::Position position) {
    return angleFields(position.latitude, 2, 90, 'N', 'S') + "," + angleFields(position.longitude, 3, 180, 'E', 'W');
}

std::string timeField(const std::optional<platform::ClockReading>& utc) {
    if (!utc) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d.%02d", utc->hour % 100, utc->minute % 100, utc->second % 100,
                  utc->hundredths % 100);
    return text;
}

std::string dateField(const std::optional<platform::ClockReading>& utc) {
    if (!utc) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", utc->day % 100, utc->month % 100, utc->year % 100);
    return text;
}

// The receiver's magnetic variation passed on, "d.d,E" or "d.d,W"; empty fields when it gave none.
std::string variationFields(const std::optional<float>& degrees) {
    if (!degrees) return ",";
    return decimal(std::fabs(*degrees), 1, 180) + "," + (*degrees < 0 ? "W" : "E");
}

std::string flag(bool on) { return on ? "A" : "V"; }

std::string steerField(Steer steer) { return steer == Steer::Left ? "L" : "R"; }

// A fix that is not valid, or too old to say where the ship is now, makes every sentence void.
bool usable(const OwnShipReport& report) {
    return report.validity == FixValidity::Valid && report.fixAgeSeconds <= staleFixSeconds &&
           report.modeLetter != 'N';
}

std::string statusField(const OwnShipReport& report) { return flag(usable(report)); }

// NMEA 2.3's mode indicator: the receiver's while the fix is usable, N (not valid) otherwise.
std::string modeField(const OwnShipReport& report) {
    if (!usable(report)) return "N";
    const char mode = report.modeLetter;
    return std::string(1, mode >= 'A' && mode <= 'Z' ? mode : 'A');
}

std::string sentence(std::string_view talker, const char* type, const std::string& fields) {
    const std::string body = std::string(talker) + type + "," + fields;
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", gps::sentenceChecksum(body));
    return "$" + body + "*" + sum;
}

std::string crossTrackFields(const LegFigures& figures) {
    return decimal(figures.crossTrackNm, 2, maxCrossTrackNm) + "," + steerField(figures.steer);
}

LegFigures figuresAt(const SteeringLeg& leg, const OwnShipReport& report) {
    return legFigures(leg, report.position, report.speedKnots, report.courseDegrees);
}

}  // namespace

std::string rmbSentence(std::string_view talker, const SteeringLeg& leg, const LegFigures& figures,
                        const OwnShipReport& report, Arrival arrival) {
    const bool arrived = arrival == Arrival::Reached || figures.arrivalCircleEntered;
    const std::string closing = figures.closingKnots ? decimal(*figures.closingKnots, 1, maxSpeedKnots) : "";
    return sentence(talker, "RMB",
                    statusField(report) + "," + crossTrackFields(figures) + "," + leg.originId + "," +
                        leg.destinationId + "," + positionFields(leg.destination) + "," +
                        decimal(figures.rangeNm, 2, maxRangeNm) + "," + bearing(figures.bearingToDestination) + "," +
                        closing + "," + flag(arrived) + "," + modeField(report));
}

std::string apbSentence(std::string_view talker, const SteeringLeg& leg, const LegFigures& figures,
                        const OwnShipReport& report, Arrival arrival) {
    const bool arrived = arrival == Arrival::Reached || figures.arrivalCircleEntered;
    const std::string status = statusField(report);
    // The heading to steer is the bearing to the destination: the autopilot's own track keeping
    // takes the cross-track error into account.
    return sentence(talker, "APB",
                    status + "," + status + "," + crossTrackFields(figures) + ",N," + flag(arrived) + "," +
                        flag(figures.perpendicularPassed) + "," + bearing(figures.trackBearing) + ",T," +
                        leg.destinationId + "," + bearing(figures.bearingToDestination) + ",T," +
                        bearing(figures.bearingToDestination) + ",T," + modeField(report));
}

std::string xteSentence(std::string_view talker, const LegFigures& figures, const OwnShipReport& report) {
    const std::string status = statusField(report);
    return sentence(talker, "XTE", status + "," + status + "," + crossTrackFields(figures) + ",N," + modeField(report));
}

std::string bwcSentence(std::string_view talker, const SteeringLeg& leg, const LegFigures& figures,
                        const OwnShipReport& report) {
    return sentence(talker, "BWC",
                    timeField(report.utcTime) + "," + positionFields(leg.destination) + "," +
                        bearing(figures.bearingToDestination) + ",T,,M," +
                        decimal(figures.rangeNm, 2, maxGreatCircleNm) + ",N," + leg.destinationId + "," +
                        modeField(report));
}

std::string rmcSentence(std::string_view talker, const OwnShipReport& report) {
    const std::string course = report.courseDegrees ? bearing(*report.courseDegrees) : "";
    return sentence(talker, "RMC",
                    timeField(report.utcTime) + "," + statusField(report) + "," + positionFields(report.position) + "," +
                        decimal(std::fmax(0.0, report.speedKnots), 1, maxSpeedKnots) + "," + course + "," +
                        dateField(report.utcDate) + "," + variationFields(report.variationDegrees) + "," +
                        modeField(report));
}

std::vector<std::string> steeringSentences(const RouteSnapshot& before, const RouteSnapshot& after,
                                           const OwnShipReport& report, std::string_view talker) {
    const std::optional<SteeringLeg> leg = legInUse(after);
    if (!leg) return {rmcSentence(talker, report)};
    std::vector<std::string> sentences;
    const std::optional<SteeringLeg> reached = legInUse(before);
    if (reached && after.nextIndex == before.nextIndex + 1) {
        const LegFigures figures = figuresAt(*reached, report);
        sentences.push_back(rmbSentence(talker, *reached, figures, report, Arrival::Reached));
        sentences.push_back(apbSentence(talker, *reached, figures, report, Arrival::Reached));
        sentences.push_back(xteSentence(talker, figures, report));
        sentences.push_back(bwcSentence(talker, *reached, figures, report));
    }
    const std::vector<std::string> ofLeg = legSentences(*leg, report, talker);
    sentences.insert(sentences.end(), ofLeg.begin(), ofLeg.end());
    return sentences;
}

std::vector<std::string> legSentences(const SteeringLeg& leg, const OwnShipReport& report, std::string_view talker) {
    const LegFigures figures = figuresAt(leg, report);
    return {rmbSentence(talker, leg, figures, report, Arrival::AsFigured), rmcSentence(talker, report),
            apbSentence(talker, leg, figures, report, Arrival::AsFigured), xteSentence(talker, figures, report),
            bwcSentence(talker, leg, figures, report)};
}

}  // namespace route
