// The strict conversions of names between Shift-JIS (CP932) and UTF-8, beside the plain ones of
// text.h (sjis.cpp holds both), for the DOS names of the drives and for GPX.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Strict conversions between Shift-JIS (CP932) and UTF-8, for names that must convert back and
// forth unchanged: nothing when a byte does not convert.
std::optional<std::string> strictUtf8FromShiftJis(std::string_view shiftJis);
std::optional<std::string> strictShiftJisFromUtf8(std::string_view utf8);

}  // namespace platform
