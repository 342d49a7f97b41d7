// The GPX mode's command line, and the export's output file.
#include "gpxcommand.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "../options/optiontable.h"
#include "../platform/backends.h"
#include "../platform/failure.h"
#include "gpx.h"

namespace exchange {

namespace {

// Runs one GPX export or import per call and turns its outcome into an exit status. runGpxCommand
// picks the subcommand, whose handler reads its arguments through operandsOf, then checks the
// directory and selects it as drive A: before any route or mark is touched, because the GPX
// functions take no directory and work on the selected drive. Failures travel up as exceptions: a
// UsageError prints the usage text and gives 2, while runtime errors and platform failures give 1.
// Files the export had to leave out are only listed on standard error, and the status stays 0.
struct UsageError {
    std::string message;
};

// The files the export left out, each on a line of its own.
void tellProblems(const std::vector<std::string>& problems) {
    for (const std::string& problem : problems) std::fprintf(stderr, "navigator gpx: %s\n", problem.c_str());
}

// The document goes to a new file beside FILE as it is made, and that file then takes FILE's
// place, so a reader of FILE sees the old document or the new one, never a part.
void exportToFile(const std::string& path) {
    // The process id keeps two exports to the same FILE from sharing a temporary: process 4321
    // writing out.gpx uses out.gpx.part-4321. Being in the same directory lets the rename replace
    // FILE in one step.
    const std::string temporary = path + ".part-" + std::to_string(::getpid());
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    std::vector<std::string> problems;
    bool written = false;
    try {
        problems = writeGpxOfDriveA(out);
        // fflush hands the C library's buffer to the system and fsync then pushes it to the disk,
        // so the order matters. Both come before the rename, so that FILE's name is not given to
        // contents still unsaved.
        written = std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
    } catch (...) {
        std::fclose(out);
        std::remove(temporary.c_str());
        throw;
    }
    // fclose stands first so that it runs even when written is already false; the other way round,
    // && would skip it and leak the stream.
    written = std::fclose(out) == 0 && written;
    std::error_code error;
    if (written) std::filesystem::rename(temporary, path, error);
    // error is set only by a failed rename. After a failed write the rename is not tried, FILE
    // stays as it was, and the message carries no reason.
    if (!written || error) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write " + path + (error ? ": " + error.message() : ""));
    }
    tellProblems(problems);
}

void requireDirectory(const std::string& directory) {
    // With an error code, is_directory does not throw: a path that cannot be examined gets the
    // same message as a missing one.
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error))
        throw std::runtime_error("drive directory " + directory + " does not exist");
}

// The operands and options of a subcommand, read through its option table.
std::vector<std::string> operandsOf(const options::Table& table, const std::vector<std::string>& arguments,
                                    const std::string& subcommand, std::size_t most) {
    options::Arguments given;
    try {
        given = options::splitArguments(table, arguments);
        options::applyOptions(given, options::Place::CommandLineOnly);
    } catch (const options::UsageError& error) {
        throw UsageError{"gpx " + subcommand + ": " + error.what()};
    }
    // operands[most] is the first operand too many: with most at 1, "export A B" complains of B.
    if (given.operands.size() > most) throw UsageError{"gpx " + subcommand + ": unexpected '" + given.operands[most] + "'"};
    return given.operands;
}

int exportCommand(const std::vector<std::string>& arguments) {
    std::string output;
    const options::Table table = {
        {"--output", "FILE", [&](const std::string& v) { output = v; }, nullptr, options::Place::CommandLineOnly},
    };
    const std::vector<std::string> operands = operandsOf(table, arguments, "export", 1);
    if (operands.empty()) throw UsageError{"gpx export needs the directory of drive A:"};
    const std::string& directory = operands[0];
    requireDirectory(directory);
    platform::useDriveA(directory);
    if (output.empty()) {
        const std::vector<std::string> problems = writeGpxOfDriveA(stdout);
        // Buffered output may fail only when flushed, so success is not returned before this
        // check.
        if (std::fflush(stdout) != 0) throw std::runtime_error("cannot write the GPX to standard output");
        tellProblems(problems);
    } else {
        exportToFile(output);
    }
    return 0;
}

int importCommand(const std::vector<std::string>& arguments, const std::string& defaultDriveA,
                  const std::function<void()>& makeDefaultDrives) {
    std::string directory = defaultDriveA;
    // 0 means that --slot was not given; the option itself accepts only 1 to 12.
    int slot = 0;
    const options::Table table = {
        {"--slot", "N",
         [&](const std::string& v) {
             std::optional<double> number = options::numberIn(v, {.low = 1, .high = 12, .whole = true});
             if (!number) throw options::UsageError("--slot takes a destination slot from 1 to 12, not '" + v + "'");
             slot = static_cast<int>(*number);
         },
         nullptr, options::Place::CommandLineOnly},
        {"--drive-a", "DIR", [&](const std::string& v) { directory = v; }, nullptr, options::Place::CommandLineOnly},
    };
    const std::vector<std::string> operands = operandsOf(table, arguments, "import", 1);
    if (operands.empty()) throw UsageError{"gpx import needs the GPX file"};
    const std::string& file = operands[0];
    // Checked before makeDefaultDrives runs, so a command line without a slot creates no drives.
    if (slot == 0) throw UsageError{"gpx import needs --slot N (the destination slot, 1 to 12)"};
    // A route imported before the program's first start goes into the drives that start would
    // have made, samples and all, so that the first start finds them as it would have.
    if (directory == defaultDriveA && makeDefaultDrives) makeDefaultDrives();
    // This must follow makeDefaultDrives, which may have just created the directory. Any other
    // --drive-a directory has to exist already.
    requireDirectory(directory);
    platform::useDriveA(directory);
    // The whole GPX file is read and checked before the slot is written, so a bad file throws here
    // and leaves the destination as it was.
    const GpxRoute route = routeOfGpx(file);
    saveAsDestination(route, slot);
    std::fprintf(stderr, "navigator gpx: %zu points of %s written to A:MOKU%d\n", route.points.size(), file.c_str(), slot);
    return 0;
}

}  // namespace

int runGpxCommand(const std::vector<std::string>& arguments, const std::string& defaultDriveA,
                  const std::function<void()>& makeDefaultDrives) {
    try {
        if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
            // Asking for help succeeds, on standard output with 0; giving no arguments is a
            // mistake, on standard error with 2.
            std::fputs(gpxUsageText, arguments.empty() ? stderr : stdout);
            return arguments.empty() ? 2 : 0;
        }
        const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
        if (arguments[0] == "export") return exportCommand(rest);
        if (arguments[0] == "import") return importCommand(rest, defaultDriveA, makeDefaultDrives);
        throw UsageError{"gpx takes export or import, not '" + arguments[0] + "'"};
    } catch (const UsageError& error) {
        std::fprintf(stderr, "navigator: %s\n%s", error.message.c_str(), gpxUsageText);
        return 2;
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "navigator gpx: %s\n", error.what());
        return 1;
    } catch (const platform::Failure& failure) {
        std::fprintf(stderr, "navigator gpx: %s\n", platform::failureReport(failure).c_str());
        return 1;
    }
}

}  // namespace exchange
