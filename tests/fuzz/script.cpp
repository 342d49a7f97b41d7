// The harness script parser: any text is a script or a malformed one (ScriptError naming the
// file and line), never a crash.
#include "fuzz_support.h"

#include "platform/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::Drives drives;
    try {
        headless::Script script = headless::parseScript(std::string(fuzzing::asText(data, size)), "fuzz.nav",
                                                        drives.root.string());
        for (const headless::Command& command : script.commands)
            if (command.line < 1) __builtin_trap();
    } catch (const headless::ScriptError& error) {
        if (std::string_view(error.what()).substr(0, 9) != "fuzz.nav:") __builtin_trap();
    }
    return 0;
}
