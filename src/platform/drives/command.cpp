// The built-in command interpreter: DIR, the batch commands and COPY, confined to drives A: and B:.
// It never starts a system shell.
//
// Mistakes in a command line (an unknown command, a bad or missing file name, an unknown label)
// are answered with a message, and the interpreter goes on with the next line as DOS does; a host
// I/O error while writing (a full disk) fails as the file operations fail. Output goes to the text
// plane at the cursor, or into a file named after ">" (">>" appends to it).
//
// A batch file runs with echo on until ECHO OFF: each command line is shown after the prompt "A>"
// before it runs. A batch that runs more than maxBatchLinesRun lines (a GOTO loop) is stopped.
#include <optional>
#include <vector>

#include "../keyboard.h"
#include "dirpattern.h"
#include "drivefiles.h"
#include "drives.h"
#include "interpreter.h"

namespace platform {

namespace interpreter {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeft(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view trim(std::string_view text) {
    text = trimLeft(text);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// Takes the first blank-separated word off the front of `text`.
std::string_view takeWord(std::string_view& text) {
    text = trimLeft(text);
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end])) {
        ++end;
    }
    std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

std::string upperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> result;
    for (std::string_view word = takeWord(text); !word.empty(); word = takeWord(text)) {
        result.emplace_back(word);
    }
    return result;
}

bool isDriveAlone(std::string_view text) { return text.size() == 2 && startsWithDrive(text); }

namespace {

bool existsOnDrive(std::string_view nameText) {
    if (nameText.find_first_of("*?") != std::string_view::npos) {
        std::optional<DirPattern> pattern = parseDirPattern(nameText, DirExtension::AsWritten);
        if (!pattern) {
            return false;
        }
        for (const DriveEntry& entry : listDrive(*pattern)) {
            if (!entry.isDirectory) {
                return true;
            }
        }
        return false;
    }
    std::optional<DosName> name = parseDosName(nameText);
    if (!name) {
        return false;
    }
    LocatedFile located = locateFile(*name);
    return located.exists && !located.isDirectory;
}

// The batch file a command word names: NAME.BAT, or NAME when NAME.BAT exists.
std::optional<DosName> batchNamed(std::string_view word) {
    std::optional<DosName> name = parseDosName(word);
    if (!name) {
        return std::nullopt;
    }
    if (name->extension.empty()) {
        name->extension = "BAT";
        return existsOnDrive(name->text()) ? name : std::nullopt;
    }
    return name->extension == "BAT" ? name : std::nullopt;
}

Outcome runCommand(std::string_view line, Batch* batch, Output& output);

void echoCommand(std::string_view rest, Batch* batch, Output& output) {
    std::string word = upperAscii(trim(rest));
    bool* echo = batch ? &batch->echo : nullptr;
    if (word.empty()) {
        output.line(!echo || *echo ? "ECHO is on" : "ECHO is off");
    } else if (word == "OFF" || word == "ON") {
        if (echo) {
            *echo = word == "ON";
        }
    } else {
        // ECHO shows everything after the one blank that follows it, further blanks included.
        output.line(rest.empty() ? rest : rest.substr(1));
    }
}

Outcome ifCommand(std::string_view rest, Batch* batch, Output& output) {
    std::string word = upperAscii(takeWord(rest));
    bool negate = word == "NOT";
    if (negate) {
        word = upperAscii(takeWord(rest));
    }
    std::string_view name = takeWord(rest);
    rest = trimLeft(rest);
    if (word != "EXIST" || name.empty() || rest.empty()) {
        output.line("Syntax error");
        return {};
    }
    if (existsOnDrive(name) != negate) {
        return runCommand(rest, batch, output);
    }
    return {};
}

Outcome runCommand(std::string_view line, Batch* batch, Output& output) {
    line = trim(line);
    std::string_view rest = line;
    std::string verb = upperAscii(takeWord(rest));
    if (verb.empty() || verb == "REM" || isDriveAlone(verb)) {
        // A drive change: the working drive stays A:.
        return {};
    }
    if (verb == "ECHO" || verb.rfind("ECHO.", 0) == 0) {
        if (verb == "ECHO") {
            echoCommand(rest, batch, output);
        } else {
            output.line(line.substr(5));
        }
        return {};
    }
    if (verb == "DIR") {
        listDirectory(rest, output);
        return {};
    }
    if (verb == "COPY") {
        copyCommand(rest, output);
        return {};
    }
    if (verb == "IF") {
        return ifCommand(rest, batch, output);
    }
    if (verb == "PAUSE") {
        output.line("Press any key to continue . . .");
        waitKey();
        return {};
    }
    if (verb == "GOTO") {
        std::string label = upperAscii(takeWord(rest));
        if (!label.empty() && label.front() == ':') {
            label.erase(0, 1);
        }
        return batch ? Outcome{Next::Goto, label} : Outcome{};
    }
    if (std::optional<DosName> name = batchNamed(takeWord(line))) {
        return {Next::RunBatch, name->text()};
    }
    output.line(badCommandMessage);
    return {};
}

struct Redirection {
    std::string_view command;
    std::string target;  // empty: none
    bool append = false;
};

Redirection splitRedirection(std::string_view line) {
    std::size_t mark = line.find('>');
    if (mark == std::string_view::npos) {
        return {line, "", false};
    }
    Redirection redirection{line.substr(0, mark), "", false};
    std::string_view rest = line.substr(mark + 1);
    if (!rest.empty() && rest.front() == '>') {
        redirection.append = true;
        rest.remove_prefix(1);
    }
    redirection.target = std::string(takeWord(rest));
    if (redirection.target.empty()) {
        redirection.target = ">";  // no name after ">": refused as a bad name below
    }
    return redirection;
}

}  // namespace

Outcome runLine(std::string_view line, Batch* batch) {
    Redirection redirection = splitRedirection(line);
    Output output;
    if (redirection.target.empty()) {
        return runCommand(redirection.command, batch, output);
    }
    std::optional<DosName> target = parseDosName(redirection.target);
    if (!target) {
        output.line("File creation error");
        return {};
    }
    output.redirected = true;
    Outcome outcome = runCommand(redirection.command, batch, output);
    if (redirection.append) {
        appendWhole(*target, output.bytes);
    } else {
        ReplacingWriter writer(*target);
        writer.write(output.bytes);
        writer.commit();
    }
    return outcome;
}

}  // namespace interpreter

void runCommandLine(std::string_view commandLine) {
    using namespace interpreter;
    stepBoundary();
    std::string line(trim(commandLine));
    Outcome outcome = runLine(line, nullptr);
    if (outcome.next == Next::RunBatch) {
        runBatch(*parseDosName(outcome.argument));
    }
}

}  // namespace platform
