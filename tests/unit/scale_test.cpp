// The scale command's arithmetic: the span after a key, held between 1 and 1000 km, and the two
// figures it shows in kilometres or nautical miles.
#include <gtest/gtest.h>

#include <string>

#include "../../src/chart/scale.h"
#include "platform/text.h"

namespace {

// An arrow key is two bytes, a zero and a code. The braces build the string from a list of
// characters; parentheses would take the zero as a count, and a plain literal would end at the
// zero, so both would give an empty string.
const std::string up{'\0', 72}, down{'\0', 80}, left{'\0', 75};

TEST(Scale, SpanAfterAKey) {
    struct Case {
        const char* name;
        float spanKm;
        std::string key;
        float expected;
    };
    const Case cases[] = {
        {"Up adds a kilometre", 50, up, 51},
        {"Down takes one off", 50, down, 49},
        {"Up at 1000 leaves 1000", 1000, up, 1000},
        {"999 Up gives 1000", 999, up, 1000},
        {"Down at 1 leaves 1", 1, down, 1},
        {"2 Down gives 1", 2, down, 1},
        {"a left arrow does nothing", 50, left, 50},
        {"an ordinary key does nothing", 50, "U", 50},
        {"Escape does nothing", 50, "\x1b", 50},
    };
    // Exact comparison of floats holds here because whole kilometres of this size are represented
    // exactly.
    for (const Case& c : cases) EXPECT_EQ(chart::spanAfterKey(c.spanKm, c.key), c.expected) << c.name;
}

TEST(Scale, FiguresInTheirUnits) {
    struct Case {
        const char* name;
        float spanKm;
        bool kilometres;
        const char* vertical;
        const char* horizontal;
    };
    // The horizontal figure is 1.25 times the span: 50 gives 62.5 km, and 62.5 / 1.852 gives 33.7
    // nautical miles. A number wider than its field gets a leading percent sign, as 1000 does in
    // three places; 540.0 just fills its five.
    const Case cases[] = {
        {"span 50 in kilometres", 50, true, " 50 Ｋｍ", " 62.5 Ｋｍ"},
        {"span 50 in nautical miles", 50, false, " 27.0 ＮＭ", " 33.7 ＮＭ"},
        {"span 1000 is too wide for its fields", 1000, true, "%1000 Ｋｍ", "%1250.0 Ｋｍ"},
        {"span 1", 1, true, "  1 Ｋｍ", "  1.3 Ｋｍ"},
        {"span 1000 in nautical miles fits", 1000, false, "540.0 ＮＭ", "674.9 ＮＭ"},
    };
    for (const Case& c : cases) {
        const chart::ScaleFigures figures = chart::scaleFigures(c.spanKm, c.kilometres);
        // The figures come as Shift-JIS bytes and are turned into UTF-8 to match the literals.
        EXPECT_EQ(platform::utf8FromSjis(figures.vertical), c.vertical) << c.name;
        EXPECT_EQ(platform::utf8FromSjis(figures.horizontal), c.horizontal) << c.name;
    }
}

}  // namespace
