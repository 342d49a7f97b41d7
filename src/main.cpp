// The navigator program: command line, choice of backend, program entry.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "core/texts.h"
#include "exchange/floppymake.h"
#include "exchange/gpxcommand.h"
#include "features/ais/targets.h"
#include "features/ais/watch.h"
#include "features/alarms/ringing.h"
#include "features/anchor/watch.h"
#include "features/helm/helm.h"
#include "features/mob/mob.h"
#include "features/fixwatch/fixwatch.h"
#include "route/display.h"
#include "features/follow/follow.h"
#include "features/steering/output.h"
#include "gps/reader.h"
#include "options/optiontable.h"
#include "platform/backends.h"
#include "platform/nmeaoutput.h"
#include "platform/screen/viewers.h"
#include "platform/program.h"
#include "platform/web/screenfeed.h"
#include "platform/web/webview.h"
#include "top/additions.h"
#include "top/navigator.h"
#include "top/startup.h"
#include "top/panelrefresh.h"

namespace {

// Turns the command line, the options file and the environment into one CommandLine, then starts
// the program from it. The rows of optionTable write into that CommandLine, and parseCommandLine
// applies them in passes, so that the order of the passes decides which source wins. A bad value
// becomes an options::UsageError, which main catches, prints and answers with status 2. After the
// parsing main sets the reading rule, prepares the drives, opens the steering output, sets the
// language, installs the additions and starts the web view, and only then hands platform::Options
// to a desktop or headless backend. Several of these steps rely on the one before, so their order
// matters.
constexpr const char* usageHead =
    "Usage: navigator [OPTIONS]\n"
    "       navigator gpx export|import ...   (GPX exchange; navigator gpx --help)\n"
    "       navigator floppy make ...         (a coastline floppy; navigator floppy --help)\n"
    "GPS navigation plotter for small craft.\n"
    "\n";

// The options themselves are described in the rows of optionTable, and helpText is given this
// text, usageHead and the table together. What is said here about the options file is carried out
// by readOptionsFile and parseCommandLine, so a change there needs a change of these words.
constexpr const char* usageTail =
    "\n"
    "Options file: $XDG_CONFIG_HOME/navigator/navigator.conf (~/.config/navigator/navigator.conf)\n"
    "holds long options without their dashes, one 'name = value' a line (gps = /dev/ttyUSB0,\n"
    "nmea = any, palette = night; an option without a value as demo = yes), and comment lines\n"
    "starting with #. The command line wins over the file. The harness (--headless) reads one\n"
    "only when --config names it.\n"
    "\n"
    "Keys: f1-f10, the cursor keys, Return, Escape, space, BS, letters and digits; STOP is\n"
    "Pause/Break or Ctrl+C, and closing the window.\n";

// A mistake on the command line or in the options file, told where the command line is read.
[[noreturn]] void usageError(const std::string& message) { throw options::UsageError(message); }

// A variable that is set but empty counts as not set. With XDG_DATA_HOME unset and HOME=/home/me
// the result is /home/me/.local/share; with neither, it is the current directory. Callers append
// "navigator" themselves.
std::string dataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share";
    return ".";
}

// Makes a drive directory that does not exist yet and fills it with the sample files of data/;
// a directory that exists is left as it is, even when empty.
void seedDrive(const std::filesystem::path& drive, const std::filesystem::path& sample) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A plain file at this path also ends the function here; prepareDrives tells the user
    // afterwards that it is not a directory. When the check itself fails, exists gives false and
    // create_directories below gets to report the trouble.
    if (fs::exists(drive, error)) return;
    fs::create_directories(drive, error);
    if (error) {
        std::fprintf(stderr, "navigator: cannot create %s: %s\n", drive.c_str(), error.message().c_str());
        std::exit(1);
    }
    // Missing samples are no error: the drive then stays as the empty directory just made.
    if (!fs::is_directory(sample, error)) return;
    // The target directory exists by now, so the contents of the sample go straight into it: a
    // file sample/X becomes drive/X, not drive/A/X.
    fs::copy(sample, drive, fs::copy_options::recursive, error);
    if (error) {
        std::fprintf(stderr, "navigator: cannot copy the sample files %s to %s: %s\n",
                     sample.c_str(), drive.c_str(), error.message().c_str());
        std::exit(1);
    }
}

// The sample drives: those of the installation when the program is an installed one (they stand
// at the same place from the program wherever it was installed), else those of the source tree it
// was built from.
std::filesystem::path sampleDataDir() {
    namespace fs = std::filesystem;
    // The variable is taken unchecked and ahead of both other places. Whatever is returned here
    // must hold the folders A and B, since the callers append those names.
    if (const char* dir = std::getenv("NAVIGATOR_DATA_DIR"); dir && *dir) return dir;
    std::error_code error;
    // On Linux this link leads to the running executable, so the path does not depend on the
    // current directory or on how the program was called. When the link cannot be read, error is
    // set and the result is not used.
    fs::path installed = fs::read_symlink("/proc/self/exe", error).parent_path() / NAVIGATOR_INSTALLED_DATA_DIR;
    // The folder A is looked for, not just its parent, so that a directory without sample drives
    // falls through to the one fixed when the program was built.
    if (!error && fs::is_directory(installed / "A", error)) return installed;
    return NAVIGATOR_DATA_DIR;
}

// Works as dataHome does, an empty variable counting as unset, but for state: the demo's drives go
// here, apart from the user's own drives under dataHome.
std::string stateHome() {
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/state";
    return ".";
}

// Where a demo's drives live: one fixed folder under the user's state directory, made afresh from
// the samples at each demo and kept afterwards, so that what the demo recorded (a titled track,
// marks) is not thrown away.
std::filesystem::path demoDrivesRoot() { return std::filesystem::path(stateHome()) / "navigator" / "demo"; }

// What the command line says, besides the backends' options.
struct CommandLine {
    // Not final after parsing: prepareDrives fills in empty drive paths and the demo's receiver,
    // and runHeadlessDemo adds the length of the demo and its screenshot.
    platform::Options options;
    bool headless = false;
    // Whether the option was written at all, whatever its value, so that parseCommandLine can
    // refuse --script and --clock without --headless.
    bool scriptGiven = false, clockGiven = false;
    std::string configFile;  // named by --config
    bool noConfig = false;
    gps::ReadingRule readingRule = gps::ReadingRule::CueThenRmc;
    bool following = false;
    bool anchorWatch = false;
    bool mob = false;
    // Empty means no alarm was asked for; installAdditions then still watches for a lost fix when
    // the anchor watch is on.
    std::optional<double> fixAlarmSeconds;
    core::Language language = core::Language::Japanese;
    bool ais = false;
    // Kept apart from its default so that limits given without --ais can be told as a mistake;
    // installAdditions puts in the default limits when this is empty.
    std::optional<ais::Limits> aisLimits;
    // Empty means no steering output, and both openSteeringOutput and installAdditions go by that.
    std::string nmeaOut;
    std::string nmeaOutTalker;
    bool help = false, version = false;  // --help, --version
};

// The old receivers' rule has no name here: it is what CommandLine starts with and holds as long
// as the option is absent.
gps::ReadingRule readingRuleNamed(const std::string& text) {
    if (text != "any") usageError("--nmea takes 'any' (the reader for receivers of today), not '" + text + "'");
    return gps::ReadingRule::AnyRmc;
}

// The number of an option's value in RANGE; else a usage error that says what the option takes.
double number(const std::string& text, options::NumberRange range, const std::string& takes) {
    // TAKES is the beginning of a sentence that names the option, and the refused text is put
    // behind it: "--scale takes a whole number from 1 to 8, not '9'".
    std::optional<double> value = options::numberIn(text, range);
    if (!value) usageError(takes + ", not '" + text + "'");
    return *value;
}

// "CPA_NM,TCPA_MIN": two numbers above 0, the distance up to 100 nautical miles and the time up to a
// day.
ais::Limits aisLimitsOf(const std::string& text) {
    // The first comma divides the text: for "0.5,12" it is at index 3, which gives "0.5" for the
    // distance and "12" for the time.
    const std::size_t comma = text.find(',');
    const std::string takes = "--ais-limits takes CPA_NM,TCPA_MIN (nautical miles above 0 up to 100, minutes above 0 "
                              "up to 1440), as 0.5,12";
    if (comma == std::string::npos) usageError(takes + ", not '" + text + "'");
    const std::optional<double> cpaNm = options::numberIn(text.substr(0, comma), {.low = 0, .high = 100, .aboveLow = true});
    const std::optional<double> tcpaMinutes =
        options::numberIn(text.substr(comma + 1), {.low = 0, .high = 1440, .aboveLow = true});
    if (!cpaNm || !tcpaMinutes) usageError(takes + ", not '" + text + "'");
    // Distance first, then time: both are doubles, so the compiler would not notice them
    // exchanged.
    return {*cpaNm, *tcpaMinutes};
}

// usageError does not return, so the function needs no value after the last test. The same holds
// for the other readers of option values here.
core::Language languageNamed(const std::string& text) {
    if (text == "ja") return core::Language::Japanese;
    if (text == "en") return core::Language::English;
    usageError("--lang takes ja or en, not '" + text + "'");
}

platform::Palette paletteOfName(const std::string& text) {
    std::optional<platform::Palette> palette = platform::paletteNamed(text);
    if (!palette) usageError("--palette takes day, dusk or night, not '" + text + "'");
    return *palette;
}

std::string nonEmpty(const std::string& text, const char* message) {
    if (text.empty()) usageError(message);
    return text;
}

// The value, when the platform's check of it passes; else a usage error that names the option.
std::string accepted(const char* option, void (*check)(const std::string&), const std::string& value) {
    // The checks throw exceptions of their own. Turned into a UsageError they reach the one
    // handler in main, and the user reads which option was wrong.
    try {
        check(value);
    } catch (const std::exception& error) {
        usageError(std::string(option) + ": " + error.what());
    }
    return value;
}

// The program's options, applied to LINE. --help and --version are told there and answered once
// the command line is read.
options::Table optionTable(CommandLine& l) {
    // A row holds the option's name, the name of its value (nullptr when it takes none), the
    // action, the help text (nullptr for the short forms -h and -v) and, for some, where the
    // option may stand. The actions hold the CommandLine by reference, so the table must not be
    // applied after that object is gone; parseCommandLine keeps both as locals and applies the
    // table only before it returns. Checks that concern two options do not belong in an action, as
    // the other option may not have been read yet.
    return {
    {"--drive-a", "DIR", [&l](const std::string& v) { l.options.driveA = nonEmpty(v, "--drive-a needs a directory"); },
     "directory standing for drive A: (default $XDG_DATA_HOME/navigator/A,\n"
         "filled with the sample files when it is first made)"},
    {"--drive-b", "DIR", [&l](const std::string& v) { l.options.driveB = nonEmpty(v, "--drive-b needs a directory"); },
     "directory standing for drive B: (default $XDG_DATA_HOME/navigator/B)"},
    {"--gps", "SOURCE", [&l](const std::string& v) {
         // Only the source itself is checked here. Whether the speed suits it is checked at the
         // end of parseCommandLine, when both --gps and --baud are known.
         l.options.gps = nonEmpty(v, "--gps needs a source (a device path, file:PATH[@FACTOR], sim, gpsd, tcp:HOST:PORT or udp:PORT)");
         try {
             platform::checkGpsSource(l.options.gps);
         } catch (const std::exception& error) {
             usageError(std::string("--gps: ") + error.what());
         }
     },
     "the receiver:\n"
         "  a serial device (/dev/ttyUSB0, /dev/ttyACM0, /dev/ttyS0, a pty),\n"
         "    read at 4800 baud 8N1 (or --baud) and never written to;\n"
         "  file:PATH[@FACTOR]  a recorded NMEA log sent at 4800 baud,\n"
         "    FACTOR times faster;\n"
         "  sim  the built-in simulated receiver, sailing out of the home\n"
         "    harbour of A:KANKYO.DAT;\n"
         "  gpsd[:HOST[:PORT]]  the NMEA of gpsd's receivers (default\n"
         "    localhost:2947);\n"
         "  tcp:HOST:PORT  NMEA 0183 over TCP (a multiplexer; usually port 10110);\n"
         "  udp:[ADDRESS:]PORT  NMEA 0183 broadcast over UDP.\n"
         "A network source that goes away is tried again every 3 seconds.\n"
         "Default: sim with --demo; otherwise the first receiver found at\n"
         "/dev/ttyUSB*, /dev/ttyACM*, then a gpsd on localhost:2947, looked for\n"
         "again every 3 seconds until one appears (the simulator runs only when\n"
         "asked for). With --headless: script. The window's title, and a\n"
         "headless run's standard error, say when the simulator or a recorded\n"
         "log is the source."},
    {"--baud", "N", [&l](const std::string& v) { l.options.baud = static_cast<int>(number(v, {.low = 1, .high = 4'000'000, .whole = true},
                                                  "--baud takes a speed in bits a second, as 4800, 9600 or 38400")); },
     "the speed of a serial receiver in baud: 4800 (the default), 9600,\n"
         "19200, 38400 (NMEA 0183 HS), 57600, 115200...; a speed the tty does not\n"
         "take is refused at start"},
    {"--nmea", "any", [&l](const std::string& v) { l.readingRule = readingRuleNamed(v); },
     "read the receiver by the rule for receivers of today: the newest RMC\n"
         "of any talker (GP, GN, GL, GA, GB, BD, QZ...) with status A, $GPRMB or\n"
         "not, checksums checked, lines ended by CR LF, LF or CR, positions south\n"
         "and west shown with S and W. Without it the old receivers' rule holds:\n"
         "a $GPRMB line, then the $GPRMC after it. A receiver that sends no\n"
         "$GPRMB, or not right before its $GPRMC, gives no fix by that rule\n"
         "(the window program says so after 30 seconds of reading, on standard\n"
         "error and in its title until a fix comes): use --nmea any for it."},
    {"--ais", nullptr, [&l](const std::string&) { l.ais = true; },
     "show the other vessels that AIS reports (!AIVDM sentences on the\n"
         "receiver's stream, as most multiplexers pass them on) on the chart,\n"
         "ring the bell before one comes too close, and list them with f7"},
    {"--ais-limits", "CPA_NM,TCPA_MIN", [&l](const std::string& v) { l.aisLimits = aisLimitsOf(v); },
     "with --ais: a target is dangerous when it will pass closer than CPA_NM\n"
         "nautical miles within TCPA_MIN minutes (default 0.5,12)"},
    {"--nmea-out", "DEST", [&l](const std::string& v) {
         // Only kept here; openSteeringOutput opens the place once the whole command line has been
         // accepted and the drives stand ready.
         l.nmeaOut = nonEmpty(v, "--nmea-out needs a place: tcp:[ADDRESS:]PORT, udp:ADDRESS:PORT or a serial device");
     },
     "steer an autopilot: send the route in use as NMEA 0183 (talker EC) at\n"
         "every fix: RMB, RMC, APB, XTE and BWC while a waypoint is the next\n"
         "target (on arriving at one, its sentences with their arrival flags,\n"
         "then at once the new leg's), RMC alone otherwise. DEST is\n"
         "  tcp:[ADDRESS:]PORT  a server for any number of clients, on 127.0.0.1\n"
         "    unless an address is given (10110 is the usual port);\n"
         "  udp:ADDRESS:PORT  datagrams (a broadcast address broadcasts);\n"
         "  a serial device (/dev/ttyUSB1) at 4800 baud 8N1, or DEVICE@38400;\n"
         "or several, separated by commas. Nothing is ever waited for: a client\n"
         "that does not read is dropped, a device that goes is looked for again."},
    {"--nmea-out-talker", "XX", [&l](const std::string& v) {
         // Tested while the option is read, but handed on only by openSteeringOutput, after the
         // output has been opened.
         if (!route::isTalker(v)) usageError("--nmea-out-talker takes two capital letters (as GP or EC), not '" + v + "'");
         l.nmeaOutTalker = v;
     },
     "the talker of the sentences instead of EC: GP for an instrument that\n"
         "takes a GPS receiver's sentences only (as this navigator's own reader\n"
         "without --nmea any)"},
    {"--scale", "N", [&l](const std::string& v) { l.options.scale = static_cast<int>(number(v, {.low = 1, .high = 8, .whole = true},
                                                   "--scale takes a whole number from 1 to 8")); },
     "the window's first size: N times 640 x 400 (1 to 8; default the largest\n"
         "whole factor from 2 that fits the display, else the largest window of\n"
         "the screen's shape that fits). The window can be resized: the screen\n"
         "fills the largest area of its shape, letterboxed in black"},
    {"--fullscreen", nullptr, [&l](const std::string&) { l.options.fullScreen = true; },
     "start full screen; F11 then switches between full screen and the\n"
         "window (without --fullscreen, F11 does nothing)"},
    {"--palette", "NAME", [&l](const std::string& v) { l.options.palette = paletteOfName(v); },
     "the window's colours: day (as by default), dusk (the same, dimmed) or\n"
         "night (shades of red on black, for eyes used to the dark); f5 then\n"
         "cycles day, dusk and night"},
    {"--lang", "LANGUAGE", [&l](const std::string& v) { l.language = languageNamed(v); },
     "the language of the screens: ja (Japanese, as by default) or en\n"
         "(English: the same screens, the same columns, in English words and\n"
         "numbers as 34°03.08'N and 13:05); the files stay as they are"},
    {"--anchor", nullptr, [&l](const std::string&) { l.anchorWatch = true; },
     "keep an anchor watch: A drops the anchor at the latest fix (at the f4\n"
         "cursor while it is open), + and - make the 40 m radius 5 m larger or\n"
         "smaller, A twice within 3 seconds ends the watch. The panel shows the\n"
         "range and bearing from the anchor and the farthest swing; the alarm\n"
         "rings when the ship is outside the circle at 3 fixes in a row, or when\n"
         "no fix has come for 30 seconds. The watch is kept in A:ANCHOR.DAT and\n"
         "taken up again at the next start with --anchor"},
    {"--mob", nullptr, [&l](const std::string&) { l.mob = true; },
     "man overboard: F12 (or the web page's red MOB button) marks the\n"
         "position of the fix at the press, F12 again within 3 seconds confirms\n"
         "it (else nothing stays). The point goes at once to A:MOB.DAT and the\n"
         "day's mark file; the chart shows a cross, the panel the range, bearing\n"
         "and time since, and the alarm rings until answered (Esc). X, and X again\n"
         "within 3 seconds, ends it (the mark stays). With --nmea-out, G and G\n"
         "again steer the output to the point (id MOB), and back to the route.\n"
         "A point that stands at a restart is taken up again from the file"},
    {"--fix-alarm", "[SECONDS]", [&l](const std::string& v) {
         // The words stand for an option without a number, as "fix-alarm = yes" in the options
         // file, and give 10 seconds. Any other text must be a number in the range: "30" gives 30,
         // "1" is refused.
         l.fixAlarmSeconds = v.empty() || v == "yes" || v == "true" || v == "on"
                                 ? 10.0
                                 : number(v, {.low = 2, .high = 3600}, "--fix-alarm takes seconds from 2 to 3600");
     },
     "ring an alarm \"no fix since HH:MM\" when no valid fix has come for\n"
         "SECONDS (default 10), mark the own ship stale until the next good fix,\n"
         "and show the receiver's health in the panel (\"3D 9sat HDOP0.9\", on red\n"
         "while the fix is estimated or missing; GGA and GSA need --nmea any)"},
    {"--follow", nullptr, [&l](const std::string&) { l.following = true; },
     "the chart follows the own ship: when the ship comes within a tenth of\n"
         "the chart's width or height of its edge, the chart is drawn again\n"
         "centred on it at the same span, with the coastline if it was drawn,\n"
         "the route in use and the tracks shown (which, unlike f1 and f2, it\n"
         "keeps)"},
    {"--web", "[ADDRESS:]PORT", [&l](const std::string& v) { l.options.web = accepted("--web", platform::checkWebAddress, v); },
     "show the screen on a web page, for a phone or a tablet on the boat's\n"
         "network, with buttons for f1-f10, the arrows, Return, Escape, space\n"
         "and STOP: listens on 127.0.0.1 unless ADDRESS is given (0.0.0.0 for\n"
         "every network of the machine; PORT 0 takes a free one) and tells the\n"
         "page's address on standard error, with the token its keys need.\n"
         "Anyone who reaches the address can watch; only the token presses keys"},
    {"--web-token-file", "FILE", [&l](const std::string& v) {
         // The file is read while the options are, so that an unusable one ends the program with a
         // usage error before anything is opened. What is kept is the token, not the name of the
         // file.
         try {
             l.options.webToken = platform::webTokenOfFile(v);
         } catch (const std::exception& error) {
             usageError(std::string("--web-token-file: ") + error.what());
         }
     },
     "the token of the page's keys (16 to 128 letters, digits and - . _ ~),\n"
         "the first line of FILE, instead of a random one made at start"},
    {"--web-token", "TOKEN", [&l](const std::string& v) { l.options.webToken = accepted("--web-token", platform::checkWebToken, v); },
     "in the options file only (web-token = TOKEN): the token of the page's\n"
         "keys, as --web-token-file gives it"},
    {"--web-host", "NAME[,NAME...]", [&l](const std::string& v) {
         try {
             // The whole list is turned into names at once and replaces the one before it, so a
             // list on the command line takes the place of the file's list and is not added to it.
             l.options.webHosts = platform::webHostsOf(v);
         } catch (const std::exception& error) {
             usageError(std::string("--web-host: ") + error.what());
         }
     },
     "the page is also answered where the browser names the navigator NAME\n"
         "(a name of the machine on the boat's network, as boat.local); by\n"
         "default only the address listened on (and localhost) is answered,\n"
         "so that a page of another site cannot reach it by a name of its own"},
    {"--demo", nullptr, [&l](const std::string&) { l.options.demo = true; },
     "run on a fresh copy of the sample drives with the simulated receiver;\n"
         "the copy is kept in $XDG_STATE_HOME/navigator/demo\n"
         "(~/.local/state/navigator/demo) until the next demo;\n"
         "without a display, a minute of it runs headless and its screenshot is\n"
         "written to a file under /tmp"},
    {"--headless", nullptr, [&l](const std::string&) { l.headless = true; },
     "run without a window, driven by a scenario script (or, with --demo,\n"
         "a minute of the demo ending in a screenshot)", options::Place::CommandLineOnly},
    {"--script", "FILE", [&l](const std::string& v) { l.options.script = v; l.scriptGiven = true; },
     "with --headless: the scenario script (which it needs)", options::Place::CommandLineOnly},
    {"--clock", "\"YYYY-MM-DD hh:mm:ss\"", [&l](const std::string& v) { l.options.clock = v; l.clockGiven = true; },
     "with --headless: the start of the virtual clock (the window shows the\n"
         "real clock)", options::Place::CommandLineOnly},
    {"--serial-timeout", "SECONDS", [&l](const std::string& v) { l.options.serialTimeoutSeconds =
             number(v, {.low = 0, .high = std::numeric_limits<double>::max(), .aboveLow = true}, "--serial-timeout takes a number of seconds above 0"); },
     "seconds without a byte from the receiver before the reader's time-out\n"
         "(default 5)"},
    {"--config", "FILE", [&l](const std::string& v) { l.configFile = nonEmpty(v, "--config needs a file"); },
     "read the options file FILE instead of the usual one (below)", options::Place::CommandLineOnly},
    {"--no-config", nullptr, [&l](const std::string&) { l.noConfig = true; },
     "read no options file", options::Place::CommandLineOnly},
    {"--help", nullptr, [&l](const std::string&) { l.help = true; },
     "show this help and exit", options::Place::EndsAtOnce},
    {"--version", nullptr, [&l](const std::string&) { l.version = true; },
     "show the version and exit", options::Place::EndsAtOnce},
    {"-h", nullptr, [&l](const std::string&) { l.help = true; },
     nullptr, options::Place::EndsAtOnce},
    {"-v", nullptr, [&l](const std::string&) { l.version = true; },
     nullptr, options::Place::EndsAtOnce},
    };
}

// The options file of the run: the one --config names, else the user's own, except with
// --no-config and in the harness, whose scenarios must not depend on the machine.
void readOptionsFile(CommandLine& line, const options::Table& table) {
    // Can be tested here because both options may stand on the command line only, and
    // parseCommandLine has applied those before it calls this function.
    if (line.noConfig && !line.configFile.empty()) usageError("--config and --no-config exclude each other");
    // A headless run reads a file only when --config names one. This needs line.headless to be
    // final, which it is, as --headless is not accepted from a file.
    if (line.noConfig || (line.headless && line.configFile.empty())) return;
    // A file the user named must be there, while the usual one may be missing: contents is then
    // empty and the options keep their defaults.
    const bool named = !line.configFile.empty();
    const std::string path = named ? line.configFile : options::defaultOptionsFile();
    try {
        std::optional<options::FileContents> contents =
            options::readOptionsFile(path, named ? options::MissingFile::Unreadable : options::MissingFile::Allowed);
        // The entries go through the same table as the command line, so the same actions and
        // checks hold for both; the path is handed along with them.
        if (contents) options::takeFileEntries(table, *contents, path);
    } catch (const options::FileUnreadable& error) {
        usageError(error.what());
    }
}

// The options file is read first, so that the command line wins over it; --help and --version
// read no file.
CommandLine parseCommandLine(int argc, char** argv) {
    // Starts with the defaults of CommandLine; an option given in neither place leaves its member
    // as it is.
    CommandLine line;
    const options::Table table = optionTable(line);
    const options::Arguments given = options::splitArguments(table, std::vector<std::string>(argv + 1, argv + argc));
    // The commands gpx and floppy have been taken by main before this, so a word that belongs to
    // no option is a mistake here. Only the first such word is named.
    if (!given.operands.empty()) usageError("unknown option '" + given.operands.front() + "'");
    // The command line is in the list of processes, which every user of the machine can read.
    for (const options::GivenOption& option : given.options)
        if (std::string_view(option.option->name) == "--web-token")
            usageError("--web-token on the command line shows the token to every user of the machine: write it in the "
                       "options file (web-token = TOKEN) or in a file named by --web-token-file");
    // Help and version come before the options file and before the checks of options against each
    // other, so a broken file does not keep the user from reading the help. With both given, the
    // help is shown.
    if (options::endsAtOnce(given)) {
        options::applyOptions(given, options::Place::EndsAtOnce);
        if (line.help) std::fputs(options::helpText(table, usageHead, usageTail).c_str(), stdout);
        else std::printf("navigator %s\n", NAVIGATOR_VERSION);
        std::exit(0);
    }
    // Three passes. The options for the command line only come first, because --config,
    // --no-config and --headless decide which file is read. The file comes next, and the rest of
    // the command line last, over it: with "scale = 2" in the file and --scale 3 given, the member
    // becomes 2 and then 3. Exchanging the last two passes would let the file win.
    options::applyOptions(given, options::Place::CommandLineOnly);
    readOptionsFile(line, table);
    options::applyOptionsBut(given, options::Place::CommandLineOnly);
    // The checks from here on compare options with each other, so they must wait until both the
    // file and the command line have been applied: --demo, for example, may come from the file as
    // "demo = yes".
    if (line.headless && line.options.script.empty() && !line.options.demo)
        usageError("--headless needs --script FILE (or --demo)");
    if (!line.headless && line.scriptGiven) usageError("--script is for --headless");
    // The limits may come from the file and --ais from the command line, or the other way round;
    // only the joined result is judged.
    if (line.aisLimits && !line.ais) usageError("--ais-limits is for --ais (the AIS targets)");
    if (!line.headless && line.clockGiven) usageError("--clock is for --headless (the window shows the real clock)");
    try {
        // The receiver's source may still be empty here, when neither the file nor the command
        // line names one; the demo's simulator is filled in later by prepareDrives.
        platform::checkSerialSpeed(line.options.gps, line.options.baud);
    } catch (const std::exception& error) {
        usageError("--baud " + std::to_string(line.options.baud) + ": " + error.what());
    }
    if (!line.nmeaOutTalker.empty() && line.nmeaOut.empty()) usageError("--nmea-out-talker goes with --nmea-out");
    return line;
}

// The steering output's places, opened before anything else runs, so that a place that cannot be
// used is told at once.
void openSteeringOutput(const CommandLine& line) {
    if (line.nmeaOut.empty()) return;
    try {
        // A failure becomes a usage error as in parsing, but it happens outside parseCommandLine,
        // which is why main has a second handler around this call.
        platform::openNmeaOutput(line.nmeaOut);
    } catch (const std::exception& error) {
        usageError(std::string("--nmea-out: ") + error.what());
    }
    // Without the option the talker is left as it stands.
    if (!line.nmeaOutTalker.empty()) route::setSteeringTalker(line.nmeaOutTalker);
}

// The additions the options ask for, always in this order, which is the order of their hooks at
// each moment: the steering output sends a fix's sentences first, before anything else is worked
// out, and the AIS targets take a fix before the chart that follows the ship moves.
void installAdditions(const CommandLine& line) {
    if (!line.nmeaOut.empty()) top::installAddition(route::steeringOutput());
    // Either reason is enough, and the addition is installed once even when both hold. It is not
    // tied to --anchor alone, which uses only the watch for a lost fix set below.
    if (line.readingRule == gps::ReadingRule::AnyRmc || line.fixAlarmSeconds)
        top::installAddition(fixwatch::receiverAddition());
    // One watch for a lost fix is set, not two. When --fix-alarm and --anchor are both given, the
    // seconds of --fix-alarm hold, whether or not an anchor is down. With --anchor alone it is 30
    // seconds and tied to the watch: the lambda reads the flag whenever it is called, so an anchor
    // dropped later counts from then on.
    if (line.fixAlarmSeconds) {
        fixwatch::showHealthRow();
        fixwatch::watchForLostFix(*line.fixAlarmSeconds);
    } else if (line.anchorWatch) {
        fixwatch::watchForLostFix(30, [] { return anchor::watch().watching; });
    }
    if (line.anchorWatch) top::installAddition(anchor::anchorAddition());
    // The first argument tells the addition whether there is a steering output that can be turned
    // to the point.
    if (line.mob) top::installAddition(mob::mobAddition(!line.nmeaOut.empty(), top::refreshPanelNow));
    if (line.ais) {
        ais::setLimits(line.aisLimits.value_or(ais::Limits{}));
        top::installAddition(ais::watchAddition());
    }
    // What is sent and what rings must hear every fix, also while a command is open.
    if (!line.nmeaOut.empty() || line.ais || line.anchorWatch || line.fixAlarmSeconds || line.mob)
        top::readReceiverDuringCommands();
    // The same list as above but without the steering output, which sends and does not ring. A new
    // addition that rings has to be named in both conditions.
    if (line.ais || line.anchorWatch || line.fixAlarmSeconds || line.mob) {
        // Every alarm rings through one service; the route's arrival is one of them then.
        top::installAddition(alarms::alarmAddition());
        alarms::ringAlarms();
        if (line.ais) alarms::doWhileWaiting(ais::ageWhileWaiting);
        // The same two options as set the watch for a lost fix above; a change in one place needs
        // the other changed too.
        if (line.anchorWatch || line.fixAlarmSeconds) alarms::doWhileWaiting(fixwatch::checkWhileWaiting);
        // Positions are in whole seconds of arc and the announcement takes degrees: 34°03'08" is
        // 122588 seconds, and divided by 3600 gives about 34.0522. Dividing by the double 3600.0
        // keeps the fraction, which a division of whole numbers would cut off.
        route::setArrivalAnnouncer([](int number, core::Position waypoint) {
            alarms::announceArrival(number, waypoint.latitude / 3600.0, waypoint.longitude / 3600.0);
        });
    }
    if (line.following) top::installAddition(follow::chartFollowing(top::refreshPanelNow));
    // The web page's helm view, last: the others' figures of the fix are made by then.
    if (!line.options.web.empty()) top::installAddition(helm::helmAddition(top::additionStateSection));
}

// The web view (--web) beside whichever backend runs, which hands it the screen as one of its
// viewers: started before the backend, so that an address that cannot be listened on is told
// before anything shows. None, with a message, when it cannot start.
std::unique_ptr<platform::web::WebView> startWebView(const platform::Options& options) {
    // Held by a unique_ptr and handed to main, which keeps it until the backend has returned.
    // Letting it go earlier would end the web view during the run.
    std::unique_ptr<platform::web::WebView> webView;
    try {
        webView = std::make_unique<platform::web::WebView>(options.web, options.webToken, options.webHosts);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "navigator: %s\n", error.what());
        return nullptr;
    }
    // The viewers are registered only after the view has been made: when the constructor throws,
    // none of them is left behind.
    platform::addScreenViewer(platform::web::showOnWebPage);
    platform::setAlarmViewer(platform::web::showAlarmsOnWebPage);
    platform::setHelmViewer(platform::web::showHelmOnWebPage);
    // Read once, here, so main must have set the language before it calls this function.
    platform::web::setPageLanguage(core::englishShown() ? "en" : "ja");
    return webView;
}

// The drives of the run: a fresh copy of the sample drives for a demo, else the ones named or the
// default ones (filled with the sample files when first made). False, with a message, when a drive
// directory is missing.
bool prepareDrives(platform::Options& options) {
    namespace fs = std::filesystem;
    fs::path sample = sampleDataDir();
    if (options.demo) {
        fs::path root = demoDrivesRoot();
        std::error_code error;
        // A folder that is not there is no error for remove_all, so the first demo passes as well.
        fs::remove_all(root, error);
        // Going on after a failure would be wrong: seedDrive leaves an existing directory as it
        // is, and the demo would run on what remained of the last one instead of a fresh copy.
        if (error) {
            std::fprintf(stderr, "navigator: cannot clear the demo's drives in %s: %s\n", root.c_str(),
                         error.message().c_str());
            return false;
        }
        seedDrive(root / "A", sample / "A");
        seedDrive(root / "B", sample / "B");
        // In a demo these replace drives named by --drive-a and --drive-b, so a demo does not
        // write to the user's own drives.
        options.driveA = (root / "A").string();
        options.driveB = (root / "B").string();
        // A receiver named by the user stays in force in a demo; the simulator is only the
        // default.
        if (options.gps.empty()) options.gps = "sim";
    } else {
        fs::path base = fs::path(dataHome()) / "navigator";
        // Only a default drive is made and filled. A named one is left to the check below, so that
        // a mistyped path is reported and not created as a new drive. Each drive is decided alone:
        // with only --drive-b given, A still gets its default.
        if (options.driveA.empty()) {
            options.driveA = (base / "A").string();
            seedDrive(options.driveA, sample / "A");
        }
        if (options.driveB.empty()) {
            options.driveB = (base / "B").string();
            seedDrive(options.driveB, sample / "B");
        }
    }
    // The loop goes over pointers to the two members so that the address tells which of them is at
    // hand, and so which option the message names; comparing the texts would not do when both name
    // the same directory.
    for (const std::string* drive : {&options.driveA, &options.driveB}) {
        std::error_code error;
        if (fs::is_directory(*drive, error)) continue;
        const char* option = drive == &options.driveA ? "--drive-a" : "--drive-b";
        // Tells a plain file at that path from nothing at all, as the user has to do something
        // different in each case.
        if (fs::exists(*drive, error))
            std::fprintf(stderr, "navigator: %s %s is not a directory (a drive is a directory that holds its files)\n",
                         option, drive->c_str());
        else
            std::fprintf(stderr, "navigator: drive directory %s does not exist (create it, or name another with %s)\n",
                         drive->c_str(), option);
        return false;
    }
    return true;
}

// Without a display the demo still runs: a minute of it on the headless backend, ending in a
// screenshot.
int runHeadlessDemo(platform::Options& options, bool headless) {
    namespace fs = std::filesystem;
    options.demoSeconds = 60;
    // The process number in the name keeps two demos on one machine from writing to the same file:
    // process 4711 writes navigator-demo-4711.png.
    options.demoScreenshot = (fs::temp_directory_path() / ("navigator-demo-" + std::to_string(::getpid()) + ".png")).string();
    // Said only when the lack of a display led here; with --headless the user asked for it.
    if (!headless) std::fprintf(stderr, "navigator: no display, so the demo runs for a minute without a window\n");
    int status = platform::runHeadless(options, top::runNavigator);
    // A missing screenshot is told but does not change the status, which is the backend's.
    if (fs::exists(options.demoScreenshot))
        std::printf("navigator: the demo's screen after a minute: %s\n", options.demoScreenshot.c_str());
    else
        std::fprintf(stderr, "navigator: the headless demo wrote no screenshot\n");
    return status;
}

}  // namespace

// Status 2 means a usage error or a web view that could not start, and status 1 that there is no
// display or that the drives could not be prepared; otherwise the status is that of the command or
// backend that ran.
int main(int argc, char** argv) {
    // The two commands are recognised only as the very first argument and have arguments of their
    // own, so they must be taken before parseCommandLine, which would refuse them as unknown
    // options.
    if (argc > 1 && std::string_view(argv[1]) == "gpx") {
        const std::filesystem::path drives = std::filesystem::path(dataHome()) / "navigator";
        // The seeding of the drives is handed over as a function and not done here. It refers to
        // the local drives, so it may be called only while this call lasts.
        return exchange::runGpxCommand(std::vector<std::string>(argv + 2, argv + argc), (drives / "A").string(), [&] {
            seedDrive(drives / "A", sampleDataDir() / "A");
            seedDrive(drives / "B", sampleDataDir() / "B");
        });
    }
    if (argc > 1 && std::string_view(argv[1]) == "floppy")
        return exchange::runFloppyCommand(std::vector<std::string>(argv + 2, argv + argc),
                                          (std::filesystem::path(dataHome()) / "navigator" / "B").string(),
                                          (sampleDataDir() / "B").string());
    CommandLine line;
    try {
        line = parseCommandLine(argc, argv);
    } catch (const options::UsageError& error) {
        std::fprintf(stderr, "navigator: %s\nTry 'navigator --help'.\n", error.what());
        return 2;
    }
    // A reference and not a copy: what prepareDrives fills in must be seen by everything that
    // later reads line.options.
    platform::Options& options = line.options;
    options.simulatorStart = top::simulatorStart;
    // Before the additions and the backend, because the choice also settles whether positions show
    // their hemisphere letters and whether the port stays open beside files.
    gps::chooseReadingRule(line.readingRule);

    // Anything but the demo needs a window or a script.
    bool headlessDemo = line.headless && options.demo && options.script.empty();
    // Checked before the drives are prepared, so a run that cannot show anything ends without
    // having made a directory. Only a demo goes on without a display, as a headless one.
    if (!line.headless && !platform::desktopAvailable()) {
        if (!options.demo) {
            std::fprintf(stderr, "navigator: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are "
                                 "unset, or SDL cannot reach them); use --headless --script FILE, or --demo\n");
            return 1;
        }
        headlessDemo = true;
    }

    if (!prepareDrives(options)) return 1;
    try {
        openSteeringOutput(line);
    } catch (const options::UsageError& error) {
        std::fprintf(stderr, "navigator: %s\nTry 'navigator --help'.\n", error.what());
        return 2;
    }
    // The language comes first: the additions take their captions in it.
    core::setLanguage(line.language);
    // After openSteeringOutput, so that a place that cannot be used ends the program first, and
    // before the backend starts, since the additions' hooks must be in place from the first fix.
    installAdditions(line);
    std::unique_ptr<platform::web::WebView> webView;
    // The assignment inside the condition is meant: startWebView runs only when --web was given,
    // and a null result, whose reason it has already printed, ends the program.
    if (!options.web.empty() && !(webView = startWebView(options))) return 2;
    // A headless demo that has a script is not a headlessDemo: it takes the second branch and
    // follows its script instead of running for a minute.
    int status = headlessDemo    ? runHeadlessDemo(options, line.headless)
                 : line.headless ? platform::runHeadless(options, top::runNavigator)
                                 : platform::runDesktop(options, top::runNavigator);
    // Printed whatever the status was, since the drives are kept even after a run that failed.
    if (options.demo)
        std::printf("navigator: the demo's drives, with what it recorded, are in %s (made afresh at the next demo)\n",
                    demoDrivesRoot().c_str());
    return status;
}
