// The pieces of the state dump's JSON.
#include "jsontext.h"

#include <cmath>
#include <cstdio>

#include "../platform/text.h"

namespace core::json {

// Bytes from 0x80 up pass through unchanged, so multi-byte characters stay whole.
std::string quotedUtf8(const std::string& utf8) {
    std::string out = "\"";
    // Read as unsigned: where char is signed, those bytes would be negative and fall under the c <
    // 0x20 test.
    for (unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string text(const std::string& shiftJis) { return quotedUtf8(platform::utf8FromSjis(shiftJis)); }

std::string number(double value) {
    if (!std::isfinite(value)) return "null";
    char out[32];
    // Nine significant digits: 1234567.891 is written as 1234567.89.
    std::snprintf(out, sizeof out, "%.9g", value);
    return out;
}

std::string number(long value) { return std::to_string(value); }

std::string position(Position p) {
    // The casts choose number(long); a plain int would match the double and long overloads equally
    // well and not compile.
    return "{\"longitude\": " + number(static_cast<long>(p.longitude)) +
           ", \"latitude\": " + number(static_cast<long>(p.latitude)) + "}";
}

// The name goes in unescaped, and json must already be finished JSON.
std::string field(const char* name, const std::string& json) { return std::string("\"") + name + "\": " + json; }

}  // namespace core::json
