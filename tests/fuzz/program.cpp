// The whole program on the headless harness, with the AIS targets watched: a scenario script of
// any text runs the navigator on copies of the sample drives to the script's end, with the
// harness's exit statuses and never a crash. Runs are kept short: virtual time is capped, and pictures are not written.
#include "fuzz_support.h"

#include <algorithm>

#include "features/ais/targets.h"
#include "features/ais/watch.h"
#include "platform/backends.h"
#include "platform/headless/runner.h"
#include "platform/headless/script.h"
#include "top/additions.h"
#include "top/navigator.h"

namespace {

constexpr double virtualSecondsPerInput = 20;

struct Setup {
    fuzzing::Drives drives;
    std::filesystem::path files, sample = NAVIGATOR_DATA_DIR;

    Setup() : files(drives.root / "files") {
        std::filesystem::copy(sample / "B", drives.b, std::filesystem::copy_options::recursive);
        // Every run watches the AIS targets (--ais), so that what the receiver sends reaches the
        // target table, the chart and the list of f7 too.
        ais::setLimits(ais::Limits{});
        top::installAddition(ais::watchAddition());
    }

    // libFuzzer's alarm for time-outs interrupts system calls once a second, and the library's
    // copy gives up on an interrupted one: the copy is made again until it is whole.
    void freshDriveA() const {
        for (;;) {
            std::error_code error;
            std::filesystem::remove_all(drives.a, error);
            std::filesystem::remove_all(files, error);
            std::filesystem::create_directories(files, error);
            if (!error) std::filesystem::copy(sample / "A", drives.a, std::filesystem::copy_options::recursive, error);
            if (!error) return;
            if (error != std::errc::interrupted) throw std::filesystem::filesystem_error("fresh drive A", error);
        }
    }
};

// Keeps what the script does but not how long it takes or the pictures it writes.
void shorten(headless::Script& script, const std::filesystem::path& files) {
    using headless::CommandKind;
    double left = virtualSecondsPerInput;
    std::vector<headless::Command> kept;
    for (headless::Command command : script.commands) {
        switch (command.kind) {
        case CommandKind::Screenshot:
        case CommandKind::DumpPage: continue;
        case CommandKind::DumpText:
        case CommandKind::DumpState: command.path = (files / "dump").string(); break;
        case CommandKind::Run:
        case CommandKind::RunUntilFix:
        case CommandKind::RunUntilText:
            command.seconds = std::min(command.seconds, left);
            left -= command.seconds;
            break;
        default: break;
        }
        kept.push_back(command);
    }
    script.commands = kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    setup.freshDriveA();
    headless::Script script;
    try {
        script = headless::parseScript(std::string(fuzzing::asText(data, size)), "fuzz.nav", setup.files.string());
    } catch (const headless::ScriptError&) {
        return 0;
    }
    shorten(script, setup.files);
    ais::clearTargets();
    platform::Options options;
    options.driveA = setup.drives.a.string();
    options.driveB = setup.drives.b.string();
    int status = headless::runScript(options, script, top::runNavigator);
    if (status < 0 || status > 3) __builtin_trap();
    return 0;
}
