// Numbers read from text, as every subsystem reads them: the items of the receiver's sentences,
// of the track and mark files and of the settings file.
#pragma once

#include <optional>
#include <string>

namespace core {

// The numeric value of a text the way a number is read from text (leading blanks skipped, the
// number at the start, 0 when there is none).
double numericValue(const std::string& text);

// A decimal number that fills the whole text (at most 32 characters) and lies within [low, high],
// as the additions' own files write them; nothing otherwise.
std::optional<double> decimalWithin(const std::string& text, double low, double high);

}  // namespace core
