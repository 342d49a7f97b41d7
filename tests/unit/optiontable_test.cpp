// The option table: arguments split by it (both value forms, operands, the mistakes), the options
// file's entries taken through it with their place, and its one number check.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "../../src/options/optiontable.h"

namespace {

// A table with an option of each kind, recording what was applied.
struct Recorded {
    // One "name=value" string for each option applied, in the order of applying; an option without
    // a value leaves "demo=".
    std::vector<std::string> applied;
    // The functions in the returned table hold this object's address, so the Recorded must outlive
    // the table and stay where it is.
    options::Table table() {
        auto record = [this](const char* name) {
            return [this, name](const std::string& value) { applied.push_back(std::string(name) + "=" + value); };
        };
        // A row holds the name, the form of the value (null for none), the function that applies
        // it, the help text (null for -h) and, where it matters, the place.
        return {
            {"--gps", "SOURCE", record("gps"), "the receiver"},
            {"--demo", nullptr, record("demo"), "the demo"},
            {"--scale", "N", [this](const std::string& value) {
                 // The range is checked when the option is applied, not when the arguments are
                 // split; a refused value throws before anything is recorded.
                 if (!options::numberIn(value, {.low = 1, .high = 8, .whole = true}))
                     throw options::UsageError("--scale takes a whole number from 1 to 8, not '" + value + "'");
                 applied.push_back("scale=" + value);
             }, "the size"},
            {"--config", "FILE", record("config"), "the file", options::Place::CommandLineOnly},
            {"--help", nullptr, record("help"), "the help", options::Place::EndsAtOnce},
            {"-h", nullptr, record("help"), nullptr, options::Place::EndsAtOnce},
        };
    }
};

// The message of the UsageError that splitting throws, or an empty string when it succeeds. Any
// other exception passes through and fails the test.
std::string messageOf(const options::Table& table, const std::vector<std::string>& arguments) {
    try {
        options::splitArguments(table, arguments);
    } catch (const options::UsageError& error) {
        return error.what();
    }
    return "";
}

TEST(OptionTable, SplitsBothValueFormsAndOperandsAndTellsEachMistake) {
    Recorded recorded;
    const options::Table table = recorded.table();
    // The lone "-" is an operand, while "--" ends the options and is itself dropped, so the second
    // --demo lands among the operands. The form with "=" lets a value begin with dashes, as in
    // --gps=--odd.
    const options::Arguments given =
        options::splitArguments(table, {"FILE.gpx", "--gps", "sim", "--demo", "--scale=2", "--gps=--odd", "-", "--", "--demo"});
    ASSERT_EQ(given.options.size(), 4u);
    EXPECT_EQ(given.operands, (std::vector<std::string>{"FILE.gpx", "-", "--demo"}));
    // None of the four options given is marked CommandLineOnly, so all of them must be applied, in
    // the order given.
    options::applyOptionsBut(given, options::Place::CommandLineOnly);
    EXPECT_EQ(recorded.applied, (std::vector<std::string>{"gps=sim", "demo=", "scale=2", "gps=--odd"}));

    // Splitting stops at the first mistake. In the second case --gps=x=y is cut at its first "="
    // and accepted with the value x=y, so the message is about -x.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } mistakes[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--gps=x=y", "-x"}, "unknown option '-x'"},
        {{"--gps"}, "option --gps needs a value"},
        {{"--gps", "--demo"}, "option --gps needs a value (--demo is the next option)"},
        {{"--gps", "--scale=3"}, "option --gps needs a value (--scale=3 is the next option)"},
        {{"--demo=yes"}, "option --demo takes no value"},
    };
    for (const auto& mistake : mistakes) EXPECT_EQ(messageOf(table, mistake.arguments), mistake.message);
    // It is enough that one option given is marked EndsAtOnce; the --gps before it does not
    // matter.
    EXPECT_TRUE(options::endsAtOnce(options::splitArguments(table, {"--gps", "x", "-h"})));
    EXPECT_FALSE(options::endsAtOnce(options::splitArguments(table, {"--gps", "x"})));
}

TEST(OptionTable, AValueInBracketsMayBeLeftOut) {
    std::vector<std::string> applied;
    // The functions write to the vector above by reference, so it is declared before the table and
    // outlives it.
    const options::Table table = {
        {"--fix-alarm", "[SECONDS]", [&applied](const std::string& v) { applied.push_back("alarm=" + v); }, "the alarm"},
        {"--demo", nullptr, [&applied](const std::string& v) { applied.push_back("demo=" + v); }, "the demo"},
        // Only a value wholly in brackets may be left out: this one's address part may.
        {"--web", "[ADDRESS:]PORT", [&applied](const std::string& v) { applied.push_back("web=" + v); }, "the web"},
    };
    // The word after --fix-alarm is not always its value: 20 is taken, but FILE stays an operand
    // and --demo stays an option. In all of these the option itself is still applied, with an
    // empty value where none was taken.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> applied;
        std::vector<std::string> operands;
    } cases[] = {
        {{"--web", "[::1]:8080"}, {"web=[::1]:8080"}, {}},
        {{"--web", "localhost:8080"}, {"web=localhost:8080"}, {}},
        {{"--fix-alarm"}, {"alarm="}, {}},
        {{"--fix-alarm", "20"}, {"alarm=20"}, {}},
        {{"--fix-alarm=20"}, {"alarm=20"}, {}},
        {{"--fix-alarm", "--demo"}, {"alarm=", "demo="}, {}},
        {{"--fix-alarm", "FILE"}, {"alarm="}, {"FILE"}},
    };
    for (const auto& c : cases) {
        // All cases share the one vector, so what the last case applied must go first.
        applied.clear();
        const options::Arguments given = options::splitArguments(table, c.arguments);
        options::applyOptionsBut(given, options::Place::CommandLineOnly);
        EXPECT_EQ(applied, c.applied) << c.arguments.size() << " " << c.arguments.back();
        EXPECT_EQ(given.operands, c.operands) << c.arguments.back();
    }
}

TEST(OptionTable, TakesTheFilesEntriesThroughTheTableWithTheirPlace) {
    Recorded recorded;
    const options::Table table = recorded.table();
    // Each entry is a line number, a name without dashes and a value; the string after the entries
    // is the file's own error, here none. An option without a value is written as yes or no: yes
    // applies it with an empty value, no leaves it unapplied.
    options::FileContents contents{{{1, "gps", "sim"}, {3, "demo", "yes"}, {4, "demo", "no"}}, ""};
    options::takeFileEntries(table, contents, "boat.conf");
    EXPECT_EQ(recorded.applied, (std::vector<std::string>{"gps=sim", "demo="}));

    // The line number of the entry shows up in the message. The last case fails in the table's own
    // function for --scale, and its message must gain the same "boat.conf:9: " in front.
    const struct {
        options::FileEntry entry;
        const char* message;
    } mistakes[] = {
        {{2, "frobnicate", "1"}, "boat.conf:2: unknown option 'frobnicate'"},
        {{5, "--gps", "sim"}, "boat.conf:5: unknown option '--gps'"},
        {{6, "config", "x"}, "boat.conf:6: --config is for the command line, not for the options file"},
        {{7, "help", "yes"}, "boat.conf:7: --help is for the command line"},
        {{8, "demo", "maybe"}, "boat.conf:8: --demo takes no value: write 'demo = yes' (or no), not 'maybe'"},
        {{9, "scale", "two"}, "boat.conf:9: --scale takes a whole number from 1 to 8, not 'two'"},
    };
    for (const auto& mistake : mistakes) {
        std::string message;
        try {
            options::takeFileEntries(table, {{mistake.entry}, ""}, "boat.conf");
        } catch (const options::UsageError& error) {
            message = error.what();
        }
        // Only the start is compared, so a message may go on after the text given here. If nothing
        // was thrown the message is empty and the check fails.
        EXPECT_EQ(message.rfind(mistake.message, 0), 0u) << message;
    }
    // The file's own error comes after the entries before it.
    recorded.applied.clear();
    // The entry is applied before the error is thrown and is not undone, so a caller that catches
    // the error finds gps already set.
    EXPECT_THROW(options::takeFileEntries(table, {{{1, "gps", "a"}}, "boat.conf:2: not an option"}, "boat.conf"),
                 options::UsageError);
    EXPECT_EQ(recorded.applied, std::vector<std::string>{"gps=a"});
}

TEST(OptionTable, HelpHasEveryLongOptionInItsColumn) {
    Recorded recorded;
    const std::string help = options::helpText(recorded.table(), "HEAD\n", "TAIL\n");
    // The descriptions start after 22 characters: "  --gps SOURCE" takes 14 and is padded with 8
    // spaces. The row for -h has no help text and gets no line.
    EXPECT_EQ(help,
              "HEAD\n"
              "  --gps SOURCE        the receiver\n"
              "  --demo              the demo\n"
              "  --scale N           the size\n"
              "  --config FILE       the file\n"
              "  --help              the help\n"
              "TAIL\n");
}

TEST(OptionTable, NumbersAreDecimalAndWithinTheirRange) {
    // Both ends belong to the first range, so 1 and 12 pass and 0 and 13 do not. With aboveLow the
    // low end is left out: 0 is refused, while 0.5 and 100 pass.
    const options::NumberRange whole{.low = 1, .high = 12, .whole = true}, above{.low = 0, .high = 100, .aboveLow = true};
    const struct {
        const char* text;
        options::NumberRange range;
        std::optional<double> number;
    } cases[] = {
        {"1", whole, 1},      {"12", whole, 12},   {"13", whole, std::nullopt}, {"0", whole, std::nullopt},
        {"1.5", whole, std::nullopt}, {" 3", whole, std::nullopt}, {"+3", whole, std::nullopt},
        {"3x", whole, std::nullopt},  {"", whole, std::nullopt},   {"99999999999999999999", whole, std::nullopt},
        {"0.5", above, 0.5},  {"100", above, 100}, {"1e2", above, 100},         {"0", above, std::nullopt},
        {"-1", above, std::nullopt},  {"nan", above, std::nullopt}, {"inf", above, std::nullopt},
        {"0x10", above, std::nullopt}, {"100.01", above, std::nullopt},
    };
    // A refused text must give no number at all, not zero. Comparing exactly is sound here because
    // 0.5 and the whole numbers expected have exact values as doubles.
    for (const auto& c : cases) EXPECT_EQ(options::numberIn(c.text, c.range), c.number) << "'" << c.text << "'";
}

}  // namespace
