// The two backends, as main.cpp starts them. Each installs itself, runs the navigator logic given
// as `entry` on its one thread, and returns the process exit status.
#pragma once

#include <optional>
#include <string>
#include <vector>
#include <string_view>

namespace platform {

// Where the simulated receiver starts, in seconds of arc, east and north positive.
struct SimulatorStart {
    long longitude = 0;
    long latitude = 0;
};

// The window's colours: today's (day), the same hues dimmed (dusk), or black and shades of red
// alone (night), which keep a watchkeeper's eyes adapted to the dark.
enum class Palette { Day, Dusk, Night };
// The palette of a name ("day", "dusk", "night"); none for another name.
std::optional<Palette> paletteNamed(std::string_view name);

struct Options {
    std::string driveA;              // host directory of drive A:
    std::string driveB;              // host directory of drive B:
    std::string gps = "";            // "" (backend default), "script", "sim", "file:PATH[@FACTOR]", a device path
    int scale = 0;                   // desktop window: whole factor of 640 x 400; 0 for the largest that fits
    std::optional<Palette> palette;  // the start palette; when one is named, f5 cycles day, dusk, night
    bool fullScreen = false;         // desktop window: start full screen
    bool demo = false;
    std::string script;              // headless: the scenario script
    std::string clock;               // headless: "YYYY-MM-DD hh:mm:ss"
    double serialTimeoutSeconds = 5; // seconds without a byte before failure 24
    int baud = 4800;                 // the speed of a serial receiver's tty
    std::string web;                 // "[ADDRESS:]PORT": the screen on a web page; "" for none
    std::string webToken;            // the token of the web page's keys; "" for a random one
    std::vector<std::string> webHosts;  // names besides its address that the web page answers to
    double demoSeconds = 0;          // headless run without a script: virtual seconds to run
    std::string demoScreenshot;      // and where to write its screenshot
    // Asked once the drives are in place, when the simulated receiver is chosen: where it starts.
    SimulatorStart (*simulatorStart)() = nullptr;
};

using Entry = int (*)();

// Whether a --gps argument has one of the accepted forms; throws std::runtime_error with a message
// that names the forms when it does not (the program takes that as a usage error).
void checkGpsSource(const std::string& source);
// Whether the serial device that a --gps argument names takes `baud`; throws std::runtime_error
// with a message that names the device when the tty refuses it. A device that cannot be opened now
// passes: it is a receiver not plugged in yet, looked for again as the program runs.
void checkSerialSpeed(const std::string& source, int baud);

// Whether a --web address ("[ADDRESS:]PORT") and a --web-token have an accepted form; each throws
// std::runtime_error with a message for the user when not.
void checkWebAddress(const std::string& address);
void checkWebToken(const std::string& token);
// The token of --web-token-file: the first line of the file at `path`, a regular file of a few
// bytes. Throws std::runtime_error with a message for the user when it cannot be read or used.
std::string webTokenOfFile(const std::string& path);
// The names of --web-host ("NAME[,NAME...]"), lower cased; throws std::runtime_error for one that
// a browser's Host header cannot carry.
std::vector<std::string> webHostsOf(const std::string& names);

int runHeadless(const Options& options, Entry entry);
int runDesktop(const Options& options, Entry entry);
// True when a window can be opened (a display is reachable).
bool desktopAvailable();

// For work on the drives' files without either backend (the GPX exchange): where drive A: lives.
void useDriveA(const std::string& hostDirectory);

}  // namespace platform
