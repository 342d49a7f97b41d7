// Destination files and the route in use.
//
// Registering writes the file piece by piece as the user types the name and places each waypoint.
// Every piece replaces the file with a new version of it that is closed again at once, so what has
// been placed is on the drive whatever happens next, a registration abandoned by another command
// leaves no file open, and a version the drive cannot take leaves the one before.
#include "destination.h"

#include <cstdint>
#include <limits>

#include "../platform/failure.h"
#include "../platform/files.h"
#include "../platform/text.h"
#include "display.h"

namespace route {
namespace {

ActiveRoute theRoute;

constexpr int destinationChannel = 3;

// A number from the leading sign and digits of an item; no digits read as 0.
std::int32_t secondsOfItem(const std::string& item) {
    std::size_t i = 0;
    bool negative = false;
    if (i < item.size() && (item[i] == '-' || item[i] == '+')) negative = item[i++] == '-';
    std::int64_t value = 0;
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    for (; i < item.size() && item[i] >= '0' && item[i] <= '9'; ++i) {
        value = value * 10 + (item[i] - '0');
        if (value > limit) value = limit;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string waypointLine(Waypoint waypoint) {
    return std::to_string(waypoint.longitude) + "," + std::to_string(waypoint.latitude) + "\r\n";
}

std::string nameLine(const std::string& name) { return "\"" + fittedName(name) + "\"\r\n"; }

// The drive's Output files replace the old file in one rename when they are closed.
void replaceFile(int slot, const std::string& bytes) {
    platform::fileOpen(destinationChannel, destinationFileName(slot), platform::FileMode::Output);
    platform::fileWrite(destinationChannel, bytes);
    platform::fileClose(destinationChannel);
}

// A command abandoned half-way through a file leaves its channel open; the next use starts afresh.
void releaseChannel() {
    if (platform::fileIsOpen(destinationChannel)) platform::fileClose(destinationChannel);
}

}  // namespace

const ActiveRoute& activeRoute() { return theRoute; }
ActiveRoute& editActiveRoute() { return theRoute; }

std::string destinationFileName(int slot) { return "A:MOKU" + std::to_string(slot); }

std::string fittedName(const std::string& name) {
    std::string fitted;
    for (std::size_t i = 0; i < name.size() && fitted.size() < NAME_WIDTH;) {
        const bool doubleByte = platform::isShiftJisLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size();
        const std::size_t width = doubleByte ? 2 : 1;
        if (fitted.size() + width > NAME_WIDTH) break;
        fitted.append(name, i, width);
        i += width;
    }
    fitted.resize(NAME_WIDTH, ' ');
    return fitted;
}

bool nameIsWritable(const std::string& name) { return name.find_first_of("\",") == std::string::npos; }

SlotProbe probeDestination(int slot) {
    releaseChannel();
    SlotProbe probe;
    const std::string fileName = destinationFileName(slot);
    try {
        platform::fileOpen(destinationChannel, fileName, platform::FileMode::Input);
    } catch (const platform::Failure& failure) {
        // A folder is not found as a file, and a FIFO or a device is no file to read: either holds
        // the slot's name, so the slot is in use, and the list goes on past it.
        const bool folder = failure.number == platform::failureFileNotFound && platform::fileIsFolder(fileName);
        if (folder || failure.number == platform::failureDeviceIo) {
            probe.free = false;
            probe.unusable = true;
            return probe;
        }
        if (failure.number == platform::failureFileNotFound || failure.number == platform::failureBadFileName)
            return probe;
        throw;
    }
    probe.free = false;
    try {
        probe.name = platform::fileReadItem(destinationChannel);
    } catch (const platform::Failure& failure) {
        platform::fileClose(destinationChannel);
        if (failure.number != platform::failurePastEnd) throw;
        probe.empty = true;
        return probe;
    }
    platform::fileClose(destinationChannel);
    return probe;
}

void loadDestination(int slot, ActiveRoute& route) {
    releaseChannel();
    platform::fileOpen(destinationChannel, destinationFileName(slot), platform::FileMode::Input);
    route.name = fittedName(platform::fileReadItem(destinationChannel));
    int k = 1;
    while (k <= MAX_WAYPOINTS && !platform::fileEof(destinationChannel)) {
        const std::int32_t longitude = secondsOfItem(platform::fileReadItem(destinationChannel));
        const std::int32_t latitude = secondsOfItem(platform::fileReadItem(destinationChannel));
        route.waypoints[k] = {longitude, latitude};
        ++k;
    }
    route.count = k - 1;
    route.finalDestination = route.waypoints[route.count > 0 ? route.count : 0];
    route.nextTarget = route.waypoints[route.count > 0 ? 1 : 0];
    platform::fileClose(destinationChannel);
}

DestinationFile createDestination(int slot) {
    releaseChannel();
    return {slot, ""};
}

// The version with the new piece becomes the file's; a piece the drive refuses is not kept, so
// the next piece would be written after the last whole version.
void writePiece(DestinationFile& file, const std::string& piece) {
    releaseChannel();
    replaceFile(file.slot, file.written + piece);
    file.written += piece;
}

void writeName(DestinationFile& file, const std::string& name) {
    file.written.clear();
    writePiece(file, nameLine(name));
}

void appendWaypoint(DestinationFile& file, Waypoint waypoint) { writePiece(file, waypointLine(waypoint)); }

void closeDestination(const DestinationFile&) {
    // Every piece was closed as it was written.
}

void saveDestination(int slot, const ActiveRoute& route) {
    releaseChannel();
    std::string bytes = nameLine(route.name);
    for (int i = 1; i <= route.count && i <= MAX_WAYPOINTS; ++i) bytes += waypointLine(route.waypoints[i]);
    replaceFile(slot, bytes);
}

void clearActiveRoute() {
    theRoute.count = 0;
    theRoute.nextIndex = 0;
    theRoute.nextTarget = {};
    theRoute.finalDestination = {};
    theRoute.name = std::string(NAME_WIDTH, ' ');
    setMeasuredLeg(0, 0);
}

}  // namespace route
