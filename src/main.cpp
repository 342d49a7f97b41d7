// The navigator program: command line, choice of backend, program entry.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "core/navigator.h"
#include "platform/backends.h"

namespace {

constexpr const char* usageText =
    "Usage: navigator [OPTIONS]\n"
    "GPS navigation plotter for small craft.\n"
    "\n"
    "  --drive-a DIR       directory standing for drive A: (default $XDG_DATA_HOME/navigator/A)\n"
    "  --drive-b DIR       directory standing for drive B: (default $XDG_DATA_HOME/navigator/B)\n"
    "  --gps SOURCE        receiver: a serial device (/dev/ttyUSB0), file:PATH[@FACTOR] (a recorded\n"
    "                      NMEA log at 4800 baud, FACTOR times faster), or sim (built-in simulator)\n"
    "  --scale N           window size: N times 640 x 400 (default 2)\n"
    "  --demo              fresh copy of the sample drives with the simulated receiver\n"
    "  --headless          run without a window, driven by a scenario script:\n"
    "    --script FILE       the scenario script (required with --headless)\n"
    "    --clock \"YYYY-MM-DD hh:mm:ss\"   start of the virtual clock\n"
    "    --serial-timeout SECONDS        receiver time-out (default 5)\n"
    "  --help              show this help and exit\n"
    "  --version           show the version and exit\n";

[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "navigator: %s\nTry 'navigator --help'.\n", message.c_str());
    std::exit(2);
}

std::string dataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share";
    return ".";
}

// Copies the sample drive files of data/ into a drive directory that is new or empty.
void seedDrive(const std::filesystem::path& drive, const std::filesystem::path& sample) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(drive, error);
    if (error) {
        std::fprintf(stderr, "navigator: cannot create %s: %s\n", drive.c_str(), error.message().c_str());
        std::exit(1);
    }
    if (!fs::is_empty(drive, error) || !fs::is_directory(sample)) return;
    fs::copy(sample, drive, fs::copy_options::recursive, error);
    if (error) {
        std::fprintf(stderr, "navigator: cannot copy the sample files %s to %s: %s\n",
                     sample.c_str(), drive.c_str(), error.message().c_str());
        std::exit(1);
    }
}

std::filesystem::path sampleDataDir() {
    if (const char* dir = std::getenv("NAVIGATOR_DATA_DIR"); dir && *dir) return dir;
    return NAVIGATOR_DATA_DIR;
}

}  // namespace

int main(int argc, char** argv) {
    platform::Options options;
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) usageError(std::string("option ") + name + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(usageText, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("navigator %s\n", NAVIGATOR_VERSION);
            return 0;
        } else if (arg == "--drive-a") {
            options.driveA = value("--drive-a");
        } else if (arg == "--drive-b") {
            options.driveB = value("--drive-b");
        } else if (arg == "--gps") {
            options.gps = value("--gps");
        } else if (arg == "--scale") {
            std::string text = value("--scale");
            char* end = nullptr;
            long scale = std::strtol(text.c_str(), &end, 10);
            if (*end || scale < 1 || scale > 8) usageError("--scale takes a whole number from 1 to 8");
            options.scale = static_cast<int>(scale);
        } else if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--script") {
            options.script = value("--script");
        } else if (arg == "--clock") {
            options.clock = value("--clock");
        } else if (arg == "--serial-timeout") {
            std::string text = value("--serial-timeout");
            char* end = nullptr;
            double seconds = std::strtod(text.c_str(), &end);
            if (*end || !(seconds > 0)) usageError("--serial-timeout takes a number of seconds above 0");
            options.serialTimeoutSeconds = seconds;
        } else {
            usageError("unknown option '" + std::string(arg) + "'");
        }
    }
    if (headless && options.script.empty() && options.demoSeconds <= 0)
        usageError("--headless needs --script FILE");

    namespace fs = std::filesystem;
    fs::path sample = sampleDataDir();
    if (options.demo) {
        fs::path demo = fs::temp_directory_path() / ("navigator-demo-" + std::to_string(::getpid()));
        fs::remove_all(demo);
        seedDrive(demo / "A", sample / "A");
        seedDrive(demo / "B", sample / "B");
        options.driveA = (demo / "A").string();
        options.driveB = (demo / "B").string();
        if (options.gps.empty()) options.gps = "sim";
    } else {
        fs::path base = fs::path(dataHome()) / "navigator";
        if (options.driveA.empty()) {
            options.driveA = (base / "A").string();
            seedDrive(options.driveA, sample / "A");
        }
        if (options.driveB.empty()) {
            options.driveB = (base / "B").string();
            seedDrive(options.driveB, sample / "B");
        }
    }
    for (const std::string* drive : {&options.driveA, &options.driveB}) {
        if (!fs::is_directory(*drive)) {
            std::fprintf(stderr, "navigator: drive directory %s does not exist (create it, or name another with --drive-a / --drive-b)\n",
                         drive->c_str());
            return 1;
        }
    }

    if (headless) return platform::runHeadless(options, core::runNavigator);
    return platform::runDesktop(options, core::runNavigator);
}
