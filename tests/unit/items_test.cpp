// The item syntax shared by the text files and the receiver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/items.h"
#include "platform/text.h"

namespace {

// Feeds raw text to platform::splitItems and compares the whole list it returns, one table row per
// rule of the syntax: quoting, blanks, line ends and the longest item. The text goes in as one
// string, so rows with several line ends also show that a line end separates items much as a comma
// does.
TEST(Items, SplitAsReadersTakeThem) {
    struct Case {
        const char* label;
        std::string text;
        std::vector<std::string> expected;
    };
    const std::string longItem(300, 'x');
    // In the double-byte row, 254 x's and the first byte of the character make 255, the most an
    // item keeps. Half a character may not stay, so 254 are left, and the second byte and the z
    // are dropped up to the comma.
    const std::vector<Case> cases = {
        {"quoted keeps blanks and commas", "\"a, b \",\" c\"\r\n", {"a, b ", " c"}},
        {"unquoted loses leading blanks only", "  35,  -12 ,x\r\n", {"35", "-12 ", "x"}},
        {"settings line", "\"JAPAN1.HEX\",\"" + platform::sjis("大阪湾") + "\",\" 34\"\r\n",
         {"JAPAN1.HEX", platform::sjis("大阪湾"), " 34"}},
        {"items across lines", "a,b\r\nc\r\n\r\nd", {"a", "b", "c", "d"}},
        {"empty items between commas", ",,x", {"", "", "x"}},
        {"empty quoted item", "\"\",y", {"", "y"}},
        {"LF alone ends lines", "a\nb\n", {"a", "b"}},
        {"CR alone ends lines", "a\rb", {"a", "b"}},
        {"after the closing quote up to the comma is dropped", "\"ab\"cd,e", {"ab", "e"}},
        {"unclosed quote ends at the line end", "\"abc\r\nd", {"abc", "d"}},
        {"nothing but blanks and line ends", "  \r\n \t\r\n", {}},
        {"last item without a line end", "12,34", {"12", "34"}},
        {"NMEA sentence after its cue", "\n$GPRMC,1,A,3512.34,N*6A\r\n", {"$GPRMC", "1", "A", "3512.34", "N*6A"}},
        {"long unquoted item capped", longItem + ",y", {std::string(255, 'x'), "y"}},
        {"long quoted item capped", "\"" + longItem + "\",y", {std::string(255, 'x'), "y"}},
        // As the file reader does: a cap that falls inside a double-byte character drops its
        // first half too.
        {"cap inside a double-byte character", std::string(254, 'x') + platform::sjis("海") + "z,y",
         {std::string(254, 'x'), "y"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::splitItems(c.text), c.expected) << c.label;
    }
}

}  // namespace
