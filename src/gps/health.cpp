// The receiver's word on its own fix.
#include "health.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../platform/nmea.h"
#include "sentence.h"

namespace gps {

namespace {

// Keeps the last accepted GGA, GSA and RMC bodies and turns them into a fix type in three steps.
// takeHealthLine filters and stores raw text in the caller's HealthLines, healthOf parses that
// text when asked, and fixTypeOf weighs the parsed values. A refused line leaves the earlier body
// of its type in place, and nothing here ages the bodies.
constexpr platform::EnvelopeRules receiverSentence{'$', false, false};

// A whole number of at most three digits, or nothing.
std::optional<int> smallNumber(std::string_view item) {
    // Three digits keep the sum at 999 or below, so it cannot overflow; "08" gives 8, while a sign
    // or a point gives nothing.
    if (item.empty() || item.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : item) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<double> dilution(std::string_view item) {
    if (item.empty() || item.size() > 8) return std::nullopt;
    const std::string text(item);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The end check refuses a number with a tail, such as "1.2x", which strtod alone would read as
    // 1.2.
    if (end != text.c_str() + text.size() || !std::isfinite(value) || value < 0 || value > 999) return std::nullopt;
    return value;
}

bool isTalkerAddress(std::string_view address, std::string_view type) {
    // A leading P marks a proprietary sentence, not a talker.
    return address.size() == 5 && address[0] >= 'A' && address[0] <= 'Z' && address[0] != 'P' &&
           address.substr(2) == type;
}

}  // namespace

void takeHealthLine(HealthLines& lines, std::string_view line) {
    const std::size_t dollar = platform::lastStart(line, '$');
    if (dollar == std::string_view::npos || line.size() - dollar < 7) return;
    const std::string_view type = line.substr(dollar + 3, 3);
    std::string* kept = type == "GGA" ? &lines.gga : type == "GSA" ? &lines.gsa : type == "RMC" ? &lines.rmc : nullptr;
    if (!kept) return;
    const std::optional<std::string_view> body = platform::checkedBody(line.substr(dollar), receiverSentence);
    if (!body || !isTalkerAddress(body->substr(0, body->find(',')), type)) return;
    // GGA is read up to its dilution (field 8), GSA up to its fix type (field 2).
    const std::size_t fieldsWanted = type == "GGA" ? 9 : type == "GSA" ? 3 : 1;
    // healthOf indexes GGA up to 8 and GSA up to 2 without checking, so shorter bodies must stop
    // here.
    if (static_cast<std::size_t>(std::count(body->begin(), body->end(), ',')) + 1 < fieldsWanted) return;
    kept->assign(*body);
}

ReceiverHealth healthOf(const HealthLines& lines) {
    ReceiverHealth health;
    if (!lines.gga.empty()) {
        const std::vector<std::string_view> fields = fieldsOf(lines.gga);
        health.quality = smallNumber(fields[6]);
        health.satellites = smallNumber(fields[7]);
        health.hdop = dilution(fields[8]);
    }
    if (!lines.gsa.empty()) health.gsaFixType = smallNumber(fieldsOf(lines.gsa)[2]);
    if (!lines.rmc.empty()) {
        const std::vector<std::string_view> fields = fieldsOf(lines.rmc);
        // RMC is stored at any length, so its mode field needs this check.
        health.rmcMode = fields.size() > 12 && fields[12].size() == 1 ? fields[12][0] : 0;
    }
    return health;
}

std::optional<FixType> fixTypeOf(const ReceiverHealth& health) {
    // Estimation is tested first, since GSA may still report 2 or 3 then.
    if (health.quality == 6 || health.rmcMode == 'E') return FixType::Estimated;
    if (health.gsaFixType == 1) return FixType::None;
    if (health.gsaFixType == 2) return FixType::TwoD;
    if (health.gsaFixType == 3) return FixType::ThreeD;
    if (health.quality == 0 || health.rmcMode == 'N') return FixType::None;
    // Quality 1 without GSA, for example, ends here: its dimension is unknown.
    return std::nullopt;
}

}  // namespace gps
