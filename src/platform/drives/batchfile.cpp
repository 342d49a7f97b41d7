// Batch files of the command interpreter: read whole (up to a bound), run line by line with echo,
// GOTO to a label, and a batch file named in another taking its place.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "../common/items.h"
#include "../keyboard.h"
#include "drivefiles.h"
#include "interpreter.h"

namespace platform::interpreter {

namespace {

long maxBatchLinesRun = defaultBatchLinesRun;
constexpr std::size_t maxBatchFileBytes = 256 * 1024;

std::optional<std::vector<std::string>> loadBatch(const DosName& name) {
    LocatedFile located = locateFile(name);
    int fd = (located.exists && !located.isDirectory) ? openRegularForReading(located, name) : -1;
    if (fd < 0) {
        return std::nullopt;
    }
    // Read in pieces as long as the file is, up to the bound: a batch file that names itself is
    // loaded again at every pass, so the bound is not allocated each time.
    std::string bytes;
    char piece[4096];
    while (bytes.size() < maxBatchFileBytes) {
        ssize_t got = read(fd, piece, std::min(sizeof piece, maxBatchFileBytes - bytes.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        bytes.append(piece, static_cast<std::size_t>(got));
    }
    close(fd);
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

}  // namespace

void setBatchLinesBound(long lines) { maxBatchLinesRun = lines; }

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

}  // namespace platform::interpreter
