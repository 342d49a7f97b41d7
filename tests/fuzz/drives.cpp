// DOS names with the file operations and the command interpreter: any sequence of names, file
// operations, command lines and batch files fails only with the platform's failures, and nothing
// ever reaches outside the two drive folders.
//
// The input is lines; the first byte of a line chooses the operation and the rest is its text.
#include "fuzz_support.h"

#include <vector>

#include "platform/drives/dosname.h"
#include "platform/drives/interpreter.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace {

void checkName(std::string_view text) {
    std::optional<platform::DosName> name = platform::parseDosName(text);
    if (!name) return;
    // A name is spelt one way: read again, and listed back from its host name, it is the same.
    std::optional<platform::DosName> again = platform::parseDosName(name->text());
    if (!again || again->text() != name->text()) __builtin_trap();
    std::optional<platform::DosName> listed = platform::dosNameOfHostName(platform::hostNameOf(*name), name->drive);
    if (!listed || listed->text() != name->text()) __builtin_trap();
    if (platform::hostNameOf(*name).find('/') != std::string::npos) __builtin_trap();
}

void readAll(std::string_view name) {
    platform::fileOpen(2, name, platform::FileMode::Input);
    for (int items = 0; items < 10'000 && !platform::fileEof(2); ++items) platform::fileReadItem(2);
    platform::fileClose(2);
}

void operate(unsigned char code, std::string_view text) {
    auto [first, rest] = fuzzing::splitAt(text, " ");
    switch (code % 9) {
    case 0: checkName(text); break;
    case 1:
        platform::fileOpen(1, first, platform::FileMode::Output);
        platform::fileWrite(1, rest);
        platform::fileClose(1);
        break;
    case 2:
        platform::fileOpen(1, first, platform::FileMode::Append);
        platform::fileWrite(1, rest);
        platform::fileClose(1);
        break;
    case 3: readAll(text); break;
    case 4: platform::fileRename(first, rest); break;
    case 5: platform::fileExists(text); break;
    case 6: platform::runCommandLine(text); break;
    case 7: {
        platform::fileOpen(3, first, platform::FileMode::Records, 12);
        long length = platform::fileLength(3);
        for (long record = 1; record <= length / 12 && record <= 100; ++record) platform::fileGetRecord(3, record);
        platform::fileClose(3);
        break;
    }
    case 8:
        // A batch file of the rest, lines split at "|", run by its name.
        platform::fileOpen(1, first, platform::FileMode::Output);
        for (char c : rest) platform::fileWrite(1, c == '|' ? std::string_view("\r\n") : std::string_view(&c, 1));
        platform::fileClose(1);
        platform::runCommandLine(first);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::Drives drives;
    static fuzzing::Backend backend;
    // An endless GOTO loop is stopped after this many lines rather than the program's 10,000: the
    // stop is reached all the same, at a fiftieth of the cost.
    platform::interpreter::setBatchLinesBound(200);
    drives.reset();
    fuzzing::Drives::write(drives.a / "KANKYO.DAT", "\"OSAKA.HEX\",\"x\",34,40,50,135,31,58,1,\"Km\",\"Kt\"\r\n");
    fuzzing::Drives::write(drives.b / "MAPINX.DAT", "\"OSAKA\",\"OSAKA.HEX\"\r\n");
    fuzzing::Drives::write(drives.b / "OSAKA.HEX", std::string(24, '\x01'));
    backend.start({}, 10'000);
    std::string_view input = fuzzing::asText(data, size);
    for (int lines = 0; !input.empty() && lines < 64; ++lines) {
        auto [line, rest] = fuzzing::splitAt(input, "\n");
        input = rest;
        if (line.empty()) continue;
        try {
            operate(static_cast<unsigned char>(line[0]), line.substr(1));
        } catch (const platform::Failure&) {
            // The platform's failures are the answers to bad names and missing files.
        } catch (const fuzzing::OutOfPatience&) {
            break;
        }
    }
    try {
        platform::fileCloseAll();
    } catch (const platform::Failure&) {
    }
    // Nothing but the two drives in their folder.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(drives.root)) {
        (void)entry;
        ++entries;
    }
    if (entries != 2) __builtin_trap();
    return 0;
}
