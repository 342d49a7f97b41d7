// The command line through an option table: whatever the arguments (the input's bytes split at
// NUL), they split into options and operands or end in a usage error that says why, never in a
// crash; the values taken are the arguments given, the one number check keeps its range, and the
// program's checks of a receiver (--gps) and of the steering output's places (--nmea-out) take
// every argument or refuse it with a reason.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <stdexcept>

#include "options/optiontable.h"
#include "platform/backends.h"
#include "platform/output/outputchoice.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

std::vector<std::string> applied;

options::Table table() {
    auto record = [](const char* name) {
        return [name](const std::string& value) { applied.push_back(std::string(name) + "=" + value); };
    };
    return {
        // As the program checks them: a receiver, and the steering output's places.
        {"--gps", "SOURCE", [](const std::string& value) {
             try {
                 platform::checkGpsSource(value);
             } catch (const std::runtime_error& error) {
                 check(*error.what() != '\0');
                 throw options::UsageError(std::string("--gps: ") + error.what());
             }
         }, "receiver"},
        {"--nmea-out", "DEST", [](const std::string& value) {
             try {
                 const std::vector<platform::OutputChoice> places = platform::parseOutputList(value);
                 check(!places.empty());
                 for (const platform::OutputChoice& place : places)
                     check(place.kind == platform::OutputChoice::Kind::Serial ? !place.path.empty()
                                                                               : place.port > 0 && place.port < 65536);
             } catch (const std::runtime_error& error) {
                 check(*error.what() != '\0');
                 throw options::UsageError(std::string("--nmea-out: ") + error.what());
             }
         }, "places"},
        {"--demo", nullptr, record("demo"), "flag"},
        {"--slot", "N", [](const std::string& value) {
             const std::optional<double> slot = options::numberIn(value, {.low = 1, .high = 12, .whole = true});
             if (!slot) throw options::UsageError("--slot");
             check(*slot >= 1 && *slot <= 12 && *slot == std::floor(*slot));
         }, "number"},
        {"--config", "FILE", record("config"), "command line", options::Place::CommandLineOnly},
        {"--help", nullptr, record("help"), "ends", options::Place::EndsAtOnce},
        {"-h", nullptr, record("help"), nullptr, options::Place::EndsAtOnce},
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const options::Table options = table();
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) arguments.emplace_back();
        else arguments.back() += static_cast<char>(data[i]);
    }
    applied.clear();
    try {
        const options::Arguments given = options::splitArguments(options, arguments);
        // Every argument is an option, a value or an operand: no more is taken than was given.
        check(given.options.size() + given.operands.size() <= arguments.size());
        for (const options::GivenOption& option : given.options) check(option.option->value || option.value.empty());
        options::applyOptions(given, options::Place::CommandLineOnly);
        options::applyOptionsBut(given, options::Place::CommandLineOnly);
        check(applied.size() <= given.options.size());
    } catch (const options::UsageError& error) {
        check(*error.what() != '\0');
    }
    // The number check of every value as a decimal within a range, whole or not.
    for (const std::string& argument : arguments) {
        const std::optional<double> any = options::numberIn(argument, {.low = -1e9, .high = 1e9});
        check(!any || (std::isfinite(*any) && std::abs(*any) <= 1e9));
        const std::optional<double> positive = options::numberIn(argument, {.low = 0, .high = 1440, .aboveLow = true});
        check(!positive || (*positive > 0 && *positive <= 1440));
    }
    return 0;
}
