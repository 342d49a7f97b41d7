/*
 * Turns command-line arguments and options-file entries into calls of the apply functions held by
 * a table. Command-line input takes two steps: splitArguments pairs options with their values
 * without applying them, then applyOptions or applyOptionsBut runs those of the chosen places.
 * Entries of a file are looked up in the same table, but each is applied as soon as it is checked.
 * Mistakes in either leave as UsageError. helpText prints from that table too, and numberIn parses
 * and bounds a number without throwing.
 */
#include "optiontable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace options {

namespace {

// Compares the whole name, dashes included; if two options share a name, the first in the table
// wins. The pointer leads into the table, so it is good only while the table lives unchanged.
const Option* optionNamed(const Table& table, std::string_view name) {
    for (const Option& option : table)
        if (name == option.name) return &option;
    return nullptr;
}

// Whether an argument is one of the table's options (also in the --option=VALUE form).
bool namesOption(const Table& table, std::string_view argument) {
    if (argument.rfind("--", 0) == 0) argument = argument.substr(0, argument.find('='));
    return optionNamed(table, argument) != nullptr;
}

}  // namespace

// The options returned point into the table, which must outlive them and not be resized meanwhile.
Arguments splitArguments(const Table& table, const std::vector<std::string>& arguments) {
    Arguments split;
    bool operandsOnly = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        if (operandsOnly || argument.empty() || argument[0] != '-' || argument == "-") {
            split.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            operandsOnly = true;
            continue;
        }
        // Kept apart from an empty string, so that "--name=" counts as a value given, while
        // "--name" may still take the next argument.
        std::optional<std::string> inlineValue;
        // Cuts at the first '=' only: "--gps=file:a=b" leaves the value "file:a=b". An argument
        // with a single dash is not cut, so "-h=1" is looked up whole.
        if (std::size_t equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = argument.substr(equals + 1);
            argument.resize(equals);
        }
        const Option* option = optionNamed(table, argument);
        if (!option) throw UsageError("unknown option '" + arguments[i] + "'");
        std::string value;
        if (option->value) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (option->value[0] == '[' && std::string_view(option->value).back() == ']') {
                // A value wholly in brackets ("[SECONDS]", not "[ADDRESS:]PORT") may be left out:
                // the next argument is the value only when it is a number.
                if (i + 1 < arguments.size() && !arguments[i + 1].empty() && arguments[i + 1][0] >= '0' &&
                    arguments[i + 1][0] <= '9')
                    value = arguments[++i];
            } else {
                // Whatever is not an option of the table is accepted as the value, even with a
                // leading dash, such as "-5".
                if (i + 1 >= arguments.size()) throw UsageError("option " + argument + " needs a value");
                // "--gps --drive-a X": the value was left out, and the next option is no value.
                // (A value that starts with "--" is given as --gps=VALUE.)
                if (namesOption(table, arguments[i + 1]))
                    throw UsageError("option " + argument + " needs a value (" + arguments[i + 1] + " is the next option)");
                value = arguments[++i];
            }
        } else if (inlineValue) {
            throw UsageError("option " + argument + " takes no value");
        }
        split.options.push_back({option, value});
    }
    return split;
}

bool endsAtOnce(const Arguments& arguments) {
    // Calls no apply, so it can be asked before any option takes effect.
    return std::any_of(arguments.options.begin(), arguments.options.end(),
                       [](const GivenOption& given) { return given.option->place == Place::EndsAtOnce; });
}

void applyOptions(const Arguments& arguments, Place place) {
    // An apply that throws ends the loop; the options before it stay applied.
    for (const GivenOption& given : arguments.options)
        if (given.option->place == place) given.option->apply(given.value);
}

void applyOptionsBut(const Arguments& arguments, Place leftOut) {
    for (const GivenOption& given : arguments.options)
        if (given.option->place != leftOut) given.option->apply(given.value);
}

void takeFileEntries(const Table& table, const FileContents& contents, const std::string& path) {
    for (const FileEntry& entry : contents.entries) {
        const std::string place = path + ":" + std::to_string(entry.line) + ": ";
        // "gps" is looked up as "--gps". A short form such as "-h" cannot be reached, since "h"
        // becomes "--h".
        const Option* option = entry.name.rfind('-', 0) == 0 ? nullptr : optionNamed(table, "--" + entry.name);
        if (!option)
            throw UsageError(place + "unknown option '" + entry.name +
                             "' (the file names long options without their dashes: gps = sim)");
        if (option->place != Place::CommandLineAndFile)
            throw UsageError(place + "--" + entry.name + " is for the command line, not for the options file");
        try {
            if (option->value) {
                option->apply(entry.value);
            } else if (entry.value == "yes" || entry.value == "true" || entry.value == "on") {
                // A flag's apply gets the empty string, as from the command line. For "no",
                // "false" or "off" apply is not called at all.
                option->apply("");
            } else if (entry.value != "no" && entry.value != "false" && entry.value != "off") {
                throw UsageError("--" + entry.name + " takes no value: write '" + entry.name +
                                 " = yes' (or no), not '" + entry.value + "'");
            }
        } catch (const UsageError& error) {
            // Only apply's message and the one above lack the place; the two throws before the try
            // carry it already.
            throw UsageError(place + error.what());
        }
    }
    // This text already starts with path and line, so nothing is put before it.
    if (!contents.error.empty()) throw UsageError(contents.error);
}

std::string helpText(const Table& table, const std::string& head, const std::string& tail) {
    constexpr std::size_t descriptionColumn = 22;
    const std::string indent(descriptionColumn, ' ');
    std::string help = head;
    for (const Option& option : table) {
        if (!option.help) continue;
        std::string left = std::string("  ") + option.name + (option.value ? std::string(" ") + option.value : "");
        // Two blanks at least must part the columns: 20 characters still fit beside the
        // description, 21 push it to the next line.
        if (left.size() + 2 <= descriptionColumn) left.resize(descriptionColumn, ' ');
        else left += "\n" + indent;
        help += left;
        for (const char* c = option.help; *c; ++c) help += *c == '\n' ? "\n" + indent : std::string(1, *c);
        help += "\n";
    }
    return help + tail;
}

std::optional<double> numberIn(const std::string& text, NumberRange range) {
    const char* first = text.data();
    const char* last = first + text.size();
    double number = 0;
    if (range.whole) {
        long long whole = 0;
        auto [end, error] = std::from_chars(first, last, whole);
        if (error != std::errc() || end != last) return std::nullopt;
        number = static_cast<double>(whole);
    } else {
        auto [end, error] = std::from_chars(first, last, number, std::chars_format::general);
        // from_chars also reads "inf" and "nan". A NaN would pass the range test below, as every
        // comparison with it is false.
        if (error != std::errc() || end != last || !std::isfinite(number)) return std::nullopt;
    }
    if (text.empty() || number > range.high || number < range.low || (range.aboveLow && number == range.low))
        return std::nullopt;
    return number;
}

}  // namespace options
