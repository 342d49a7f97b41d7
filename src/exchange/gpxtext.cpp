// Names and coordinates between the drive's files and GPX.
#include <cmath>
#include <cstdio>

#include "../platform/text.h"
#include "../route/destination.h"
#include "gpx.h"

namespace exchange {

std::string gpxText(std::string_view shiftJis) {
    std::string text = platform::utf8FromSjis(shiftJis);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) c = '?';
    }
    return text;
}

std::string destinationNameOf(std::string_view utf8) {
    std::string name = platform::sjis(utf8);
    // The file holds the name as one quoted item: a quote or a comma inside would end it, and a
    // line end or other control byte would break the line.
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (platform::isShiftJisLeadByte(byte) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (name[i] == '"' || name[i] == ',' || byte < 0x20 || byte == 0x7F) name[i] = '?';
    }
    return route::fittedName(name);
}

std::string degreesText(std::int32_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7f", seconds / 3600.0);
    return text;
}

std::int32_t secondsOfDegrees(double degrees) { return static_cast<std::int32_t>(std::lround(degrees * 3600.0)); }

}  // namespace exchange
