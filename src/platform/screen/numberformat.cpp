// Digit templates and the forms of a whole number written on its own or inside a text.
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "../text.h"

namespace platform {

namespace {

struct DigitTemplate {
    int width = 0;     // cells, the comma and the point included
    int decimals = 0;  // digits after the point
    bool thousands = false;
};

DigitTemplate readTemplate(std::string_view pattern) {
    DigitTemplate result;
    result.width = static_cast<int>(pattern.size());
    auto point = pattern.find('.');
    if (point != std::string_view::npos) result.decimals = static_cast<int>(pattern.size() - point - 1);
    result.thousands = pattern.substr(0, point).find(',') != std::string_view::npos;
    return result;
}

std::string groupThousands(const std::string& digits) {
    std::string result;
    int count = static_cast<int>(digits.size());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0) result += ',';
        result += digits[i];
    }
    return result;
}

}  // namespace

std::string formatUsing(std::string_view pattern, double value) {
    DigitTemplate form = readTemplate(pattern);
    if (!std::isfinite(value)) return "%" + std::to_string(value);

    double scale = std::pow(10.0, form.decimals);
    double scaled = std::round(std::fabs(value) * scale);
    bool negative = value < 0 && scaled != 0;  // a value that rounds to zero shows no sign

    // Whole part and decimals as digit strings, exact for every value a template can show.
    std::string all;
    if (scaled < 1e18) {
        all = std::to_string(static_cast<unsigned long long>(scaled));
    } else {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.0f", scaled);
        all = buffer;
    }
    if (static_cast<int>(all.size()) <= form.decimals)
        all.insert(0, form.decimals + 1 - all.size(), '0');
    std::string whole = all.substr(0, all.size() - form.decimals);
    std::string fraction = all.substr(all.size() - form.decimals);

    std::string text = (negative ? "-" : "") + (form.thousands ? groupThousands(whole) : whole);
    if (form.decimals > 0) text += "." + fraction;

    if (static_cast<int>(text.size()) > form.width) return "%" + text;
    return std::string(form.width - text.size(), ' ') + text;
}

std::string signedNumberText(long value) {
    if (value < 0) return "-" + std::to_string(-static_cast<long long>(value));
    return " " + std::to_string(value);
}

std::string numberText(long value) { return signedNumberText(value) + " "; }

}  // namespace platform
