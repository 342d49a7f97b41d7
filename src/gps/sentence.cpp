// Lines and RMC reports for the reader of receivers of today.
#include "sentence.h"

#include <algorithm>

#include "../core/number.h"

namespace gps {

namespace {

enum RmcField {
    Address = 0, Time, Status, Latitude, NorthSouth, Longitude, EastWest, Speed, Course, Date, Variation, VariationSide, Mode
};
// GGA's fix quality: 0 is no fix.
constexpr std::size_t ggaQuality = 6;

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::int64_t digitsValue(std::string_view digits) {
    std::int64_t value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// The decimals of the minutes are taken to a millionth of a millionth of a minute: no receiver
// sends more, and so the arithmetic stays exact in 64 bits.
constexpr std::size_t maxDecimals = 12;

// The degrees of an angle item that angleSeconds takes, with all its decimals kept.
double angleDegrees(std::string_view item, std::size_t degreeDigits) {
    const std::size_t point = item.find('.');
    const std::string_view decimals = point == std::string_view::npos ? std::string_view{} : item.substr(point + 1);
    const std::string_view kept = decimals.substr(0, std::min(decimals.size(), maxDecimals));
    double scale = 1;
    for (std::size_t i = 0; i < kept.size(); ++i) scale *= 10;
    const double minutes = static_cast<double>(digitsValue(item.substr(degreeDigits, 2))) +
                           static_cast<double>(digitsValue(kept)) / scale;
    return static_cast<double>(digitsValue(item.substr(0, degreeDigits))) + minutes / 60;
}

// An angle item "ddmm.mmmm" (two degree digits) or "dddmm.mmmm" (three), in whole seconds of arc
// rounded to the nearest (halves up), or nothing when it is not of that form or out of range.
std::optional<std::int32_t> angleSeconds(std::string_view item, std::size_t degreeDigits, int maxDegrees) {
    const std::size_t point = item.find('.');
    const std::string_view whole = item.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? std::string_view{} : item.substr(point + 1);
    if (whole.size() != degreeDigits + 2 || !allDigits(whole) || !allDigits(decimals)) return std::nullopt;
    const std::int64_t degrees = digitsValue(whole.substr(0, degreeDigits));
    const std::int64_t minutes = digitsValue(whole.substr(degreeDigits));
    if (minutes >= 60) return std::nullopt;
    const std::string_view kept = decimals.substr(0, std::min(decimals.size(), maxDecimals));
    std::int64_t scale = 1;
    for (std::size_t i = 0; i < kept.size(); ++i) scale *= 10;
    // minutes × 60 seconds, rounded: (2 × 60 × count + scale) ÷ (2 × scale), cut.
    const std::int64_t count = minutes * scale + digitsValue(kept);
    const std::int64_t seconds = degrees * 3600 + (120 * count + scale) / (2 * scale);
    if (seconds > static_cast<std::int64_t>(maxDegrees) * 3600) return std::nullopt;
    return static_cast<std::int32_t>(seconds);
}

// A receiver's sentence: '$', a checksum where it has one, and blanks after it at most.
constexpr platform::EnvelopeRules receiverSentence{'$', false, false};

// A talker's two letters and RMC. A P in front makes a proprietary sentence instead ($PGRMC is a
// receiver's configuration).
bool isRmcAddress(std::string_view address) {
    return address.size() == 5 && address[0] >= 'A' && address[0] <= 'Z' && address[0] != 'P' && address[1] >= 'A' &&
           address[1] <= 'Z' && address.substr(2) == "RMC";
}

// Whether the sentence from the line's last '$' on can be an RMC sentence at all: its address and
// the comma after it. Three lines of four that a receiver sends are other sentences, and they are
// passed over here before their checksum is taken and their fields cut (5 % of a replay's
// instructions went into that).
bool mayBeRmc(std::string_view line) {
    const std::size_t dollar = line.rfind('$');
    return dollar != std::string_view::npos && line.size() - dollar > 6 &&
           isRmcAddress(line.substr(dollar + 1, 5)) && line[dollar + 6] == ',';
}

}  // namespace

std::vector<std::string_view> fieldsOf(std::string_view body) {
    std::vector<std::string_view> fields;
    fields.reserve(maxFields);
    for (;;) {
        const std::size_t comma = body.find(',');
        fields.push_back(body.substr(0, comma));
        if (comma == std::string_view::npos || fields.size() == maxFields) return fields;
        body.remove_prefix(comma + 1);
    }
}

std::vector<std::string> completeLines(LineAssembler& assembler, std::string_view bytes) {
    std::vector<std::string> lines;
    // The bytes are taken a run at a time, from one line end to the next.
    while (!bytes.empty()) {
        std::size_t end = 0;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        if (!assembler.overlong) {
            const std::size_t room = maxSentenceBytes - assembler.partial.size();
            assembler.partial.append(bytes.data(), std::min(end, room));
            assembler.overlong = end > room;
        }
        if (end == bytes.size()) break;
        if (!assembler.partial.empty() && !assembler.overlong) lines.push_back(assembler.partial);
        assembler.partial.clear();
        assembler.overlong = false;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

std::optional<float> courseOf(std::string_view item) {
    const std::size_t point = item.find('.');
    const std::string_view whole = item.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? std::string_view{} : item.substr(point + 1);
    if (whole.empty() || whole.size() > 3 || !allDigits(whole) || !allDigits(decimals)) return std::nullopt;
    const double degrees = core::numericValue(std::string(item));
    if (degrees >= 360) return std::nullopt;
    return static_cast<float>(degrees);
}

std::optional<platform::ClockReading> utcTimeOf(std::string_view time) {
    const std::string_view clock = time.substr(0, 6);
    const std::string_view fraction = time.size() > 6 ? time.substr(6) : std::string_view{};
    if (clock.size() != 6 || !allDigits(clock)) return std::nullopt;
    if (!fraction.empty() && (fraction[0] != '.' || !allDigits(fraction.substr(1)))) return std::nullopt;
    platform::ClockReading utc{};
    utc.hour = static_cast<int>(digitsValue(clock.substr(0, 2)));
    utc.minute = static_cast<int>(digitsValue(clock.substr(2, 2)));
    utc.second = static_cast<int>(digitsValue(clock.substr(4, 2)));
    const std::string_view hundredths = fraction.substr(std::min<std::size_t>(1, fraction.size()), 2);
    utc.hundredths = static_cast<int>(digitsValue(hundredths)) * (hundredths.size() == 1 ? 10 : 1);
    // A leap second may read 60.
    if (utc.hour > 23 || utc.minute > 59 || utc.second > 60) return std::nullopt;
    return utc;
}

std::optional<platform::ClockReading> utcDateOf(std::string_view date) {
    if (date.size() != 6 || !allDigits(date)) return std::nullopt;
    platform::ClockReading utc{};
    utc.day = static_cast<int>(digitsValue(date.substr(0, 2)));
    utc.month = static_cast<int>(digitsValue(date.substr(2, 2)));
    const int year = static_cast<int>(digitsValue(date.substr(4, 2)));
    utc.year = year >= 80 ? 1900 + year : 2000 + year;
    if (utc.day < 1 || utc.day > 31 || utc.month < 1 || utc.month > 12) return std::nullopt;
    return utc;
}

std::optional<float> variationOf(std::string_view degrees, std::string_view side) {
    if (side != "E" && side != "W") return std::nullopt;
    const std::size_t point = degrees.find('.');
    const std::string_view whole = degrees.substr(0, point);
    const std::string_view decimals = point == std::string_view::npos ? std::string_view{} : degrees.substr(point + 1);
    if (whole.empty() || whole.size() > 3 || !allDigits(whole) || decimals.size() > 6 || !allDigits(decimals))
        return std::nullopt;
    const double value = core::numericValue(std::string(degrees));
    if (value > 180) return std::nullopt;
    return static_cast<float>(side == "W" ? -value : value);
}

std::optional<NoFixReport> noFixReport(std::string_view line) {
    const std::optional<std::string_view> body = platform::checkedBody(line, receiverSentence);
    if (!body) return std::nullopt;
    const std::vector<std::string_view> fields = fieldsOf(*body);
    const std::string_view address = fields[Address];
    // GGA's time stands where RMC's does.
    NoFixReport report;
    if (fields.size() > Time) report.utcTime = utcTimeOf(fields[Time]);
    if (isRmcAddress(address)) {
        if (!(fields.size() > Status && fields[Status] == "V") && !(fields.size() > Mode && fields[Mode] == "N"))
            return std::nullopt;
        if (fields.size() > Date) report.utcDate = utcDateOf(fields[Date]);
        return report;
    }
    const bool gga = address.size() == 5 && address[0] != 'P' && address.substr(2) == "GGA";
    if (gga && fields.size() > ggaQuality && fields[ggaQuality] == "0") return report;
    return std::nullopt;
}

std::optional<RmcReport> rmcReport(std::string_view line) {
    if (!mayBeRmc(line)) return std::nullopt;
    const std::optional<std::string_view> body = platform::checkedBody(line, receiverSentence);
    if (!body) return std::nullopt;
    const std::vector<std::string_view> fields = fieldsOf(*body);
    if (fields.size() <= Speed || !isRmcAddress(fields[Address]) || fields[Status] != "A") return std::nullopt;
    // From NMEA 2.3 on, a mode indicator N says that the fix is not valid whatever the status.
    if (fields.size() > Mode && fields[Mode] == "N") return std::nullopt;
    const std::string_view north = fields[NorthSouth], east = fields[EastWest];
    if ((north != "N" && north != "S") || (east != "E" && east != "W")) return std::nullopt;
    const std::optional<std::int32_t> latitude = angleSeconds(fields[Latitude], 2, 90);
    const std::optional<std::int32_t> longitude = angleSeconds(fields[Longitude], 3, 180);
    if (!latitude || !longitude) return std::nullopt;
    RmcReport report;
    report.latitudeSeconds = north == "S" ? -*latitude : *latitude;
    report.longitudeSeconds = east == "W" ? -*longitude : *longitude;
    const double latitudeDegrees = angleDegrees(fields[Latitude], 2);
    const double longitudeDegrees = angleDegrees(fields[Longitude], 3);
    report.latitudeDegrees = north == "S" ? -latitudeDegrees : latitudeDegrees;
    report.longitudeDegrees = east == "W" ? -longitudeDegrees : longitudeDegrees;
    // No receiver reports a speed beyond what a float holds; a garbled one is held at the limit.
    report.speedKnots =
        static_cast<float>(std::clamp(core::numericValue(std::string(fields[Speed])), -1e30, 1e30));
    if (fields.size() > Course) report.courseDegrees = courseOf(fields[Course]);
    report.utcTime = utcTimeOf(fields[Time]);
    if (fields.size() > Date) report.utcDate = utcDateOf(fields[Date]);
    if (fields.size() > VariationSide) report.variationDegrees = variationOf(fields[Variation], fields[VariationSide]);
    if (fields.size() > Mode && fields[Mode].size() == 1) report.modeLetter = fields[Mode][0];
    return report;
}

}  // namespace gps
