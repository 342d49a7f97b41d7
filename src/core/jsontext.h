// The pieces of the state dump's JSON, for the top's dump and the additions' sections of it. Texts
// are Shift-JIS in the program and UTF-8 in the dump.
#pragma once

#include <optional>
#include <string>

#include "position.h"

namespace core::json {

// A UTF-8 text as a JSON string.
std::string quotedUtf8(const std::string& utf8);
// A Shift-JIS text of the program as a JSON string.
std::string text(const std::string& shiftJis);
// A number; null when it is not finite.
std::string number(double value);
std::string number(long value);
// A position in seconds of arc as {"longitude", "latitude"}.
std::string position(Position p);
// "name": json
std::string field(const char* name, const std::string& json);

template <typename Number>
std::string orNull(const std::optional<Number>& value) {
    return value ? number(static_cast<double>(*value)) : "null";
}

}  // namespace core::json
