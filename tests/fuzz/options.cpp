// The options file: whatever bytes it holds end in its entries, in line order, and in a mistake
// told with its file and line, never in a crash; every entry then goes through an option table
// with an option of each kind, whose mistakes name the file and line too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "options/optiontable.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

const std::string path = "fuzz.conf";

options::Table table() {
    auto whole = [](const std::string& value) {
        if (!options::numberIn(value, {.low = 1, .high = 8, .whole = true})) throw options::UsageError("--scale: '" + value + "'");
    };
    auto above = [](const std::string& value) {
        if (!options::numberIn(value, {.low = 0, .high = 100, .aboveLow = true})) throw options::UsageError("--limit");
    };
    auto any = [](const std::string&) {};
    return {
        {"--scale", "N", whole, "whole"},
        {"--limit", "X", above, "above"},
        {"--gps", "SOURCE", any, "any"},
        {"--demo", nullptr, any, "flag"},
        {"--config", "FILE", any, "command line", options::Place::CommandLineOnly},
        {"--help", nullptr, any, "ends", options::Place::EndsAtOnce},
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The file is read to 64 KiB at most.
    if (size > 64 * 1024) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const options::FileContents contents = options::optionsOfText(text, path);
    int line = 0;
    for (const options::FileEntry& entry : contents.entries) {
        check(entry.line >= line && entry.line >= 1 && static_cast<std::size_t>(entry.line) <= size);
        check(entry.name.find('\n') == std::string::npos && entry.value.find('\n') == std::string::npos);
        check(entry.name.size() < 200 && entry.value.size() < 200);
        line = entry.line;
    }
    check(contents.error.empty() || contents.error.rfind(path + ":", 0) == 0);
    static const options::Table options = table();
    try {
        options::takeFileEntries(options, contents, path);
        check(contents.error.empty());
    } catch (const options::UsageError& error) {
        check(std::string_view(error.what()).rfind(path + ":", 0) == 0);
    }
    return 0;
}
