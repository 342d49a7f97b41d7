// The web view's rules of access: its address, its token, the names of its keys and their
// allowance.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/web/webaccess.h"

namespace {

using namespace platform::web;

// A bare number is a port on the loopback address. An IPv6 host must stand in brackets, which are
// taken off the result; without them the last colon could belong to the address or to the port.
TEST(WebAddress, TakesPortsAndAddressesAndRefusesTheRest) {
    struct Case {
        const char* text;
        const char* host;  // nullptr: refused
        int port;
    };
    // Port 0 is accepted and 65536 is the first number past the range. A host with an empty port,
    // or a port with an empty host, is refused rather than filled in.
    const Case cases[] = {
        {"8080", "127.0.0.1", 8080},
        {"0", "127.0.0.1", 0},
        {"0.0.0.0:8080", "0.0.0.0", 8080},
        {"192.168.1.20:80", "192.168.1.20", 80},
        {"[::]:8080", "::", 8080},
        {"[::1]:0", "::1", 0},
        {"boat.local:8080", "boat.local", 8080},
        {"", nullptr, 0},
        {"http", nullptr, 0},
        {"0.0.0.0:", nullptr, 0},
        {":8080", nullptr, 0},
        {"::1:8080", nullptr, 0},
        {"[::1:8080", nullptr, 0},
        {"65536", nullptr, 0},
        {"1.2.3.4:80x", nullptr, 0},
        {"http://1.2.3.4:80", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (!c.host) {
            EXPECT_THROW(parseWebAddress(c.text), std::runtime_error);
            continue;
        }
        const WebAddress address = parseWebAddress(c.text);
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
    }
}

TEST(WebToken, RandomOnesDifferAndChosenOnesMustFitAnAddress) {
    const std::string first = randomToken(), second = randomToken();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_NE(first, second);
    // tokenProblem tests as true when something is wrong, so a token that fits gives false. A
    // random one must pass the same rules as a chosen one.
    EXPECT_FALSE(tokenProblem(first));
    struct Case {
        const char* token;
        bool fit;
    };
    // The shortest token that fits has 16 characters, and the refused one of letters alone has 15.
    // The others refused are long enough, so it is the blank, the ampersand or the percent sign
    // that fails them.
    const Case cases[] = {
        {"abcdefghijklmnop", true},   {"A-b.c_d~e0123456789", true}, {"abcdefghijklmno", false},
        {"abcdefgh ijklmnop", false}, {"abcdefgh&ijklmnop", false},  {"abcdefgh%20jklmnop", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!tokenProblem(c.token), c.fit) << c.token;
    EXPECT_TRUE(tokenProblem(std::string(129, 'a')));
    EXPECT_FALSE(tokenProblem(std::string(128, 'a')));
}

TEST(WebToken, OnlyTheWholeTokenMatches) {
    const std::string token = "0123456789abcdef";
    struct Case {
        const char* given;
        bool matches;
    };
    // The near misses differ in the last character, in the first, or in length by one either way,
    // so neither a prefix nor a longer string may pass.
    const Case cases[] = {
        {"0123456789abcdef", true}, {"0123456789abcdeF", false}, {"0123456789abcde", false},
        {"0123456789abcdef0", false}, {"", false}, {"1123456789abcdef", false},
    };
    for (const Case& c : cases) EXPECT_EQ(tokenMatches(c.given, token), c.matches) << c.given;
    // Two empty strings are equal but must not match, or a request without a token would get in
    // wherever the token was empty. bearerToken gives an empty string for a header it can't use,
    // so this rule matters there.
    EXPECT_FALSE(tokenMatches("", ""));
    EXPECT_EQ(bearerToken("Bearer 0123"), "0123");
    EXPECT_EQ(bearerToken("bearer 0123"), "");
    EXPECT_EQ(bearerToken("Bearer "), "");
    EXPECT_EQ(bearerToken("0123"), "");
}

TEST(WebKeys, TheButtonsNamesAreTheHarnessKeys) {
    using platform::EventKey;
    struct Case {
        const char* name;
        bool event;
        EventKey key;
        std::string code;
    };
    // An arrow's code is two bytes, a NUL and then a number. The braces make a string of those two
    // characters; parentheses would mean zero copies of the second one, an empty string.
    const Case cases[] = {
        {"F1", true, EventKey::F1, ""},    {"F10", true, EventKey::F10, ""},
        {"STOP", true, EventKey::Stop, ""}, {"RETURN", false, EventKey::F1, "\r"},
        {"ESC", false, EventKey::F1, "\x1b"}, {"SPACE", false, EventKey::F1, " "},
        {"BS", false, EventKey::F1, "\b"}, {"UP", false, EventKey::F1, std::string{'\0', 72}},
        {"DOWN", false, EventKey::F1, std::string{'\0', 80}}, {"LEFT", false, EventKey::F1, std::string{'\0', 75}},
        {"RIGHT", false, EventKey::F1, std::string{'\0', 77}}, {"A", false, EventKey::F1, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<platform::KeyPress> press = keyPressNamed(c.name);
        // This must be an ASSERT, as the lines below look inside the optional.
        ASSERT_TRUE(press);
        EXPECT_EQ(press->isEvent, c.event);
        // The table's F1 is only a filler for keys that are not events, so the event is compared
        // for real events alone.
        if (c.event) {
            EXPECT_EQ(press->event, c.key);
        }
        EXPECT_EQ(press->code, c.code);
    }
    // Names must match exactly: no other case, leading zero or trailing blank is forgiven. A is a
    // key, but that doesn't make every letter one.
    for (const char* name : {"F0", "F11", "F01", "f3", "F", "ENTER", "", "F1 ", "a", "B"}) EXPECT_FALSE(keyPressNamed(name)) << name;
}

TEST(WebKeys, TheAllowanceTakesTenInAnySecond) {
    PressAllowance allowance;
    const auto start = std::chrono::steady_clock::now();
    using std::chrono::milliseconds;
    int taken = 0;
    // Each press taken adds one to the sum. All three rounds use the same allowance, so the later
    // ones depend on what the first left behind.
    for (int i = 0; i < 30; ++i) taken += takePress(allowance, start);
    EXPECT_EQ(taken, 10);
    taken = 0;
    for (int i = 0; i < 30; ++i) taken += takePress(allowance, start + milliseconds(500));
    EXPECT_EQ(taken, 0);
    taken = 0;
    // At exactly 1000 ms the first ten no longer count. The presses refused at 500 ms must not
    // have been counted either, or they would still fill the allowance here.
    for (int i = 0; i < 30; ++i) taken += takePress(allowance, start + milliseconds(1000));
    EXPECT_EQ(taken, 10);
    // A held arrow at 25 presses a second: never more than ten taken in any second.
    PressAllowance held;
    std::vector<milliseconds> times;
    for (int i = 0; i < 250; ++i)
        if (takePress(held, start + milliseconds(i * 40))) times.push_back(milliseconds(i * 40));
    // The presses run from 0 to 9960 ms. Ten are taken from 0 to 360 ms, the next at 1000 ms, and
    // so on, which makes about 100; the lower bound catches an allowance that refuses too much.
    EXPECT_GE(times.size(), 95u);
    // Any press and the tenth before it must lie a full second apart, which checks every sliding
    // second and not just whole ones. Starting at 10 keeps the unsigned index from going below
    // zero.
    for (std::size_t i = 10; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 10], milliseconds(1000)) << i;
}

TEST(WebToken, TheFileGivesItsFirstLine) {
    EXPECT_EQ(tokenOfFileText("abcdefghijklmnop\n"), "abcdefghijklmnop");
    EXPECT_EQ(tokenOfFileText("abcdefghijklmnop \r\nsecond line\n"), "abcdefghijklmnop");
    EXPECT_EQ(tokenOfFileText("abcdefghijklmnop"), "abcdefghijklmnop");
    EXPECT_THROW(tokenOfFileText(""), std::runtime_error);
    // An empty first line is an error; the reader doesn't go on to look for a token further down.
    EXPECT_THROW(tokenOfFileText("\nabcdefghijklmnop\n"), std::runtime_error);
    // The length is given because a string built from the literal alone would stop at the NUL: 8
    // letters, the NUL and 8 more make 17. The NUL must cause a refusal, not cut the token short.
    EXPECT_THROW(tokenOfFileText(std::string("abcdefgh\0ijklmnop", 17)), std::runtime_error);
}

}  // namespace
