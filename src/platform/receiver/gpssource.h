// Sources of NMEA bytes for the serial port: a real tty, a recorded log, the built-in simulator.
//
// The desktop backend reads its receiver through one of these in real time; the headless backend
// uses the tty source for a device path, and the simulator's sentences in virtual time.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../backends.h"
#include "../clock.h"

namespace platform {

class GpsSource {
public:
    virtual ~GpsSource() = default;
    // Opening clears what was received before.
    virtual void open() = 0;
    virtual void close() = 0;
    // Waits at most timeoutSeconds (real time) for the next byte; nothing on a time-out. A device
    // that fails or vanishes throws Failure (25) and is opened again by the next open().
    virtual std::optional<unsigned char> readByte(double timeoutSeconds) = 0;

    // For a wait on several things at once (the window and the receiver), after readByte(0) has
    // found nothing: the file descriptor that becomes readable when bytes arrive, or -1...
    virtual int descriptor() const { return -1; }
    // ...and when the next byte will be there without a descriptor to tell: a recorded log's or
    // the simulator's next bunch, a failed device's next attempt to open. The far future when no
    // byte is coming.
    virtual std::chrono::steady_clock::time_point nextByteDue() { return std::chrono::steady_clock::time_point::max(); }
};

// The speed of a serial receiver unless another is asked for.
constexpr int defaultBaud = 4800;

// A tty (/dev/ttyUSB0, /dev/ttyACM0, /dev/ttyS0, a pseudo-terminal) at `baud` 8N1 raw, read with
// poll(); nothing is ever written to it.
std::unique_ptr<GpsSource> makeDeviceSource(const std::string& path, int baud = defaultBaud);
// The same, opened now: null when it cannot be, with the reason, and with `speedRefused` set when
// the reason is that the tty does not take `baud`.
std::unique_ptr<GpsSource> openDeviceSource(const std::string& path, int baud, std::string& reason, bool& speedRefused);
// Where the receiver is looked for when none is named: the first device that the patterns find
// (in their order, each pattern's names sorted) that can be opened, else a gpsd that answers
// (none when gpsdPort is 0).
struct ReceiverSearch {
    std::vector<std::string> devicePatterns;
    std::string gpsdHost;
    int gpsdPort = 0;
};
constexpr double receiverSearchSeconds = 3;
// /dev/ttyUSB*, /dev/ttyACM*, then gpsd on localhost:2947, unless NAVIGATOR_RECEIVER_SEARCH names
// other places (device patterns and gpsd[:HOST[:PORT]], separated by blanks).
ReceiverSearch defaultReceiverSearch();
// The search as a source: until a receiver is found it sends nothing and looks again every
// receiverSearchSeconds; a found device read at `baud` that goes away starts the search again.
// What it finds, and that it finds nothing, is told on standard error.
std::unique_ptr<GpsSource> makeSearchSource(ReceiverSearch search, int baud);
// A recorded NMEA log sent at 4800 baud (480 bytes a second) times `speedFactor`, read from its
// file as it goes out.
std::unique_ptr<GpsSource> makeFileSource(const std::string& path, double speedFactor);
// A recorded NMEA log opened for reading as it is sent (never null); std::runtime_error with a
// message for the user when the file cannot be read.
std::FILE* openRecordedLog(const std::string& path);
// The simulated receiver: a vessel sailing out of `start`.
std::unique_ptr<GpsSource> makeSimSource(SimulatorStart start);

// The simulator's bytes for second `second` of its run (a $GPRMB and a $GPRMC, or status V for
// the first few seconds), for a start position in seconds of arc. `utc` is the clock at the top
// of that second, whose time and date the RMC carries as a receiver's would. Pure, for both
// backends.
std::string simulatedSecond(long second, long startLongitude, long startLatitude, const ClockReading& utc);

}  // namespace platform
