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
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "../failure.h"
#include "../files.h"
#include "../keyboard.h"
#include "../text.h"
#include "dirpattern.h"
#include "drivefiles.h"
#include "../common/items.h"

namespace platform {

namespace {

constexpr long maxBatchLinesRun = 10000;
constexpr std::size_t maxBatchFileBytes = 256 * 1024;
constexpr std::size_t copyChunkBytes = 64 * 1024;

const char* const badCommandMessage = "Bad command or file name";
const char* const fileNotFoundMessage = "File not found";

// Where a command's output goes.
struct Output {
    bool redirected = false;
    std::string bytes;

    void line(std::string_view text) {
        if (redirected) {
            bytes.append(text);
            bytes.append("\r\n");
        } else {
            textPrint(text);
            textNewLine();
        }
    }
};

struct Batch {
    std::vector<std::string> lines;
    bool echo = true;
};

enum class Next { Continue, Goto, RunBatch };

struct Outcome {
    Next next = Next::Continue;
    std::string argument;  // the label of a GOTO, the batch file to run
};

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

std::string listingLine(const DriveEntry& entry) {
    std::tm local{};
    localtime_r(&entry.modified, &local);
    char size[24];
    if (entry.isDirectory) {
        std::snprintf(size, sizeof size, "%-9s", "<DIR>");
    } else {
        // Nine places keep the date and time in their columns; larger sizes are shown as the
        // largest that fits rather than pushing the columns out of place.
        std::snprintf(size, sizeof size, "%9lld", std::min(entry.size, 999999999LL));
    }
    char tail[40];
    std::snprintf(tail, sizeof tail, " %02d-%02d-%02d   %02d:%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    std::string line = entry.name.base;
    line.resize(8, ' ');
    line += ' ';
    std::string extension = entry.name.extension;
    extension.resize(3, ' ');
    return line + extension + " " + size + tail;
}

// The listing shows the newest entries first (entries of the same time in the order of their names),
// so that a reader that takes only the first lines of a long listing gets the latest files.
std::vector<DriveEntry> newestFirst(std::vector<DriveEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DriveEntry& a, const DriveEntry& b) { return a.modified > b.modified; });
    return entries;
}

void listDirectory(std::string_view arguments, Output& output) {
    std::string pattern;
    for (const std::string& word : words(arguments)) {
        if (word.front() != '/') {
            pattern = word;
        }
    }
    std::optional<DirPattern> parsed = parseDirPattern(pattern);
    char drive = parsed ? parsed->drive : 'A';
    output.line("");
    output.line(std::string(" Volume in drive ") + drive + " has no label");
    output.line(std::string(" Directory of  ") + drive + ":\\");
    output.line("");
    long count = 0;
    if (parsed) {
        for (const DriveEntry& entry : newestFirst(listDrive(drive))) {
            if (parsed->matches(entry.name)) {
                output.line(listingLine(entry));
                ++count;
            }
        }
    }
    if (count == 0) {
        output.line(fileNotFoundMessage);
        return;
    }
    struct statvfs disk;
    long long freeBytes = 0;
    if (statvfs(driveHostDirectory(drive).c_str(), &disk) == 0) {
        freeBytes = static_cast<long long>(disk.f_bavail) * static_cast<long long>(disk.f_frsize);
    }
    char totals[64];
    std::snprintf(totals, sizeof totals, "%9ld File(s) %9lld bytes free", count, freeBytes);
    output.line(totals);
}

// Copies a file byte for byte; the target is replaced in one piece and keeps the source's date.
void copyFile(const DosName& source, const DosName& target, Output& output) {
    LocatedFile from = locateFile(source);
    int fd = (from.exists && !from.isDirectory) ? open(from.path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        output.line(std::string(fileNotFoundMessage) + " - " + source.text());
        output.line("        0 File(s) copied");
        return;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { close(fd); }
    } closer{fd};
    ReplacingWriter writer(target);
    std::string chunk(copyChunkBytes, '\0');
    for (;;) {
        ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failHostError(errno, source);
        }
        if (got == 0) {
            break;
        }
        writer.write(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    }
    struct stat info;
    if (fstat(fd, &info) == 0) {
        writer.keepModifiedTime(info.st_mtime);
    }
    writer.commit();
    output.line("        1 File(s) copied");
}

void copyCommand(std::string_view arguments, Output& output) {
    std::vector<std::string> names;
    for (const std::string& word : words(arguments)) {
        if (word.front() != '/') {
            names.push_back(word);
        }
    }
    if (names.empty() || names.size() > 2) {
        output.line("Required parameter missing");
        return;
    }
    std::optional<DosName> source = parseDosName(names[0]);
    if (!source) {
        output.line(std::string(fileNotFoundMessage) + " - " + names[0]);
        output.line("        0 File(s) copied");
        return;
    }
    // The target may be a drive alone ("A:", or nothing for the working drive A:): the file
    // keeps its name there.
    std::optional<DosName> target;
    std::string targetText = names.size() == 2 ? names[1] : "A:";
    if (targetText.size() == 2 && targetText[1] == ':') {
        target = parseDosName(targetText + source->fileName());
    } else {
        target = parseDosName(targetText);
    }
    if (!target) {
        output.line("File creation error - " + targetText);
        output.line("        0 File(s) copied");
        return;
    }
    if (target->drive == source->drive && target->fileName() == source->fileName()) {
        output.line("File cannot be copied onto itself");
        output.line("        0 File(s) copied");
        return;
    }
    copyFile(*source, *target, output);
}

bool existsOnDrive(std::string_view nameText) {
    if (nameText.find_first_of("*?") != std::string_view::npos) {
        std::optional<DirPattern> pattern = parseDirPattern(nameText, DirExtension::AsWritten);
        if (!pattern) {
            return false;
        }
        for (const DriveEntry& entry : listDrive(pattern->drive)) {
            if (!entry.isDirectory && pattern->matches(entry.name)) {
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
    if (verb.empty() || verb == "REM" || (verb.size() == 2 && verb[1] == ':')) {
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

std::optional<std::vector<std::string>> loadBatch(const DosName& name) {
    LocatedFile located = locateFile(name);
    int fd = (located.exists && !located.isDirectory) ? open(located.path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        return std::nullopt;
    }
    std::string bytes(maxBatchFileBytes, '\0');
    std::size_t size = 0;
    while (size < bytes.size()) {
        ssize_t got = read(fd, bytes.data() + size, bytes.size() - size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    close(fd);
    bytes.resize(size);
    std::vector<std::string> lines(1);
    for (char c : bytes) {
        if (c == '\n') {
            lines.emplace_back();
        } else if (c != '\r') {
            appendCapped(lines.back(), static_cast<unsigned char>(c), maxItemBytes);
        }
    }
    return lines;
}

std::string labelOf(std::string_view line) {
    line = trimLeft(line);
    line.remove_prefix(1);
    return upperAscii(takeWord(line)).substr(0, 8);
}

void runBatch(const DosName& first) {
    Batch batch;
    std::optional<std::vector<std::string>> lines = loadBatch(first);
    if (!lines) {
        Output{}.line(badCommandMessage);
        return;
    }
    batch.lines = std::move(*lines);
    std::size_t next = 0;
    for (long run = 0; next < batch.lines.size(); ++run) {
        if (run >= maxBatchLinesRun) {
            Output{}.line("Batch file stopped after " + std::to_string(maxBatchLinesRun) + " lines");
            return;
        }
        stepBoundary();
        std::string line(trim(batch.lines[next++]));
        if (line.empty() || line.front() == ':') {
            continue;
        }
        if (batch.echo) {
            Output{}.line("A>" + line);
        }
        Outcome outcome = runLine(line, &batch);
        if (outcome.next == Next::Goto) {
            std::size_t target = 0;
            while (target < batch.lines.size() &&
                   !(trimLeft(batch.lines[target]).substr(0, 1) == ":" && labelOf(batch.lines[target]) ==
                                                                              outcome.argument.substr(0, 8))) {
                ++target;
            }
            if (target == batch.lines.size()) {
                Output{}.line("Label not found");
                return;
            }
            next = target + 1;
        } else if (outcome.next == Next::RunBatch) {
            // A batch file named in a batch file takes its place, as in DOS.
            lines = loadBatch(*parseDosName(outcome.argument));
            if (!lines) {
                Output{}.line(badCommandMessage);
                return;
            }
            batch.lines = std::move(*lines);
            next = 0;
        }
    }
}

}  // namespace

void runCommandLine(std::string_view commandLine) {
    stepBoundary();
    std::string line(trim(commandLine));
    Outcome outcome = runLine(line, nullptr);
    if (outcome.next == Next::RunBatch) {
        runBatch(*parseDosName(outcome.argument));
    }
}

}  // namespace platform
