// Numbers read from text.
#include "number.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace core {

double numericValue(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    // Moves i past a run of digits and returns its length.
    auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissaDigits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += digits();
    }
    // Digits on both sides of the point count together, so ".5" and "5." are numbers while "-" and
    // "." give 0.
    if (mantissaDigits == 0) return 0.0;
    // The end moves past an exponent only if it has digits: "12E+" is read as 12.
    std::size_t end = i;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() > 0) end = i;
    }
    // Only the scanned piece reaches strtod, which would also take hexadecimal or "inf": "0x10"
    // gives 0 here.
    const double value = std::strtod(text.substr(start, end - start).c_str(), nullptr);
    // A number too large for a real is held at the largest one: no infinities reach the figures.
    if (!std::isfinite(value)) return value < 0 ? -1e300 : 1e300;
    return value;
}

std::optional<double> decimalWithin(const std::string& text, double low, double high) {
    if (text.empty() || text.size() > 32) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // NaN needs the finite test, as both range comparisons are false for it; trailing characters,
    // even a blank, reject the text.
    if (end != text.c_str() + text.size() || !std::isfinite(value) || value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace core
