// Scenario scripts of the headless harness: one command a line, parsed in full before the run.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "../common/keyqueue.h"

namespace headless {

enum class CommandKind {
    Key,
    Send,          // bytes: the line with CR LF, the raw bytes, or a file's bytes (read at its turn)
    SendFile,
    Receiver,
    Clock,
    Run,
    RunUntilFix,
    RunUntilText,
    ServeWeb,      // the web page is served the screen as it stands, for `seconds` of real time
    ExpectText,
    ExpectRow,
    ExpectPixel,
    ExpectCount,
    ExpectKeys,
    ExpectKeysShown,
    ExpectBells,
    ExpectFile,
    ExpectNoFile,
    ExpectEnded,
    Screenshot,
    DumpText,
    DumpPage,
    DumpState,
    DiskFree,      // from now on the drive's files may grow by `count` bytes in all (-1: no limit)
};

// A local date and time of day, as the virtual clock is set.
struct DateTime {
    int year = 2026, month = 12, day = 20, hour = 9, minute = 0, second = 0;
};

struct Command {
    CommandKind kind = CommandKind::Run;
    std::string file;  // the script the line stands in, as named (an included one's path)
    int line = 0;
    std::vector<platform::KeyPress> keys;  // Key
    std::string bytes;                     // Send, and the Shift-JIS text of the text checks
    std::string path;                      // files, resolved against the script's folder
    std::string dosName;                   // ExpectFile, ExpectNoFile: "A:NAME.EXT"
    char drive = 'A';                      // DiskFree
    std::array<std::string, 10> captions;  // ExpectKeys, Shift-JIS
    DateTime clock;                        // Clock
    bool on = false;                       // Receiver, ExpectKeysShown
    double seconds = 0;                    // Run, ServeWeb, and the bound of RunUntil*
    long count = 0;                        // RunUntilFix, ExpectCount, ExpectBells
    int row = 0, col = 0;                  // text
    int page = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0, colour = 0;  // dots
};

struct Script {
    std::string file;  // as named on the command line, for messages
    std::vector<Command> commands;
};

// A malformed script: the message already names the file and line ("FILE:LINE: ...").
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses a script's text. `file` names it in messages; relative paths are taken from `folder`.
Script parseScript(const std::string& text, const std::string& file, const std::string& folder);
// Reads and parses a script file.
Script loadScript(const std::string& file);

// The run of the demo without a display: leave the title screen, sail for `seconds`, take a
// screenshot.
Script demoScript(double seconds, const std::string& screenshot);

// "YYYY-MM-DD hh:mm:ss"; false when the text is not a valid date and time.
bool parseDateTime(const std::string& text, DateTime& out);

}  // namespace headless
