// Destination files A:MOKU1 to A:MOKU12 and the route in use.
//
// A file is the destination's name as a quoted item of 13 bytes, blank-padded, then one line
// "longitude,latitude" per waypoint in whole seconds of arc, every line ended by CR LF. The end of
// the file ends the route.
#pragma once

#include <array>
#include <string>

#include "../core/position.h"

namespace route {

using Waypoint = core::Position;

constexpr int DESTINATION_SLOTS = 12;
constexpr int MAX_WAYPOINTS = 10;
constexpr int NAME_WIDTH = 13;

struct ActiveRoute {
    std::array<Waypoint, MAX_WAYPOINTS + 1> waypoints{};  // entries 1 to 10; entry 0 is unused
    int count = 0;
    std::string name = std::string(NAME_WIDTH, ' ');       // Shift-JIS bytes
    core::Position finalDestination;
    core::Position nextTarget;
    int nextIndex = 0;  // 0: no route in use, the route step does nothing
};

const ActiveRoute& activeRoute();
ActiveRoute& editActiveRoute();

// "A:MOKU" followed by the slot number.
std::string destinationFileName(int slot);

struct SlotProbe {
    bool free = true;
    bool empty = false;     // in use, but the file ends before its name
    bool unusable = false;  // in use by what is no file to read (a folder, a FIFO, a device)
    std::string name;       // as the file holds it; empty for a free slot, an empty file or an unusable one
};
// A missing file (or a name the drive refuses) is a free slot; a file that ends before its name is
// a slot in use with an empty name, and so is a folder or a special file under the slot's name.
// Other failures are not handled here.
SlotProbe probeDestination(int slot);

// Fills the route from the slot's file: the name padded or cut to 13 bytes, the waypoints (the
// first ten of a longer file), the count, the final destination and the next target (waypoint 1).
// It leaves nextIndex alone.
void loadDestination(int slot, ActiveRoute& route);

// The file of a destination being registered. Each piece (the name, each waypoint) replaces the
// slot's file with a whole new version that holds everything so far, so a destination cut short
// keeps every waypoint placed before, and a piece the drive refuses leaves the version before it:
// the slot's old destination until the name has been written.
struct DestinationFile {
    int slot = 0;
    std::string written;  // the bytes of the version so far
};
// Starts the registration of a slot; its file is left as it is until the name is written.
DestinationFile createDestination(int slot);
void writeName(DestinationFile& file, const std::string& name);
void appendWaypoint(DestinationFile& file, Waypoint waypoint);
void closeDestination(const DestinationFile& file);

// Rewrites the slot's file from the route: its name, then waypoints 1 to count.
void saveDestination(int slot, const ActiveRoute& route);

// No route in use: count and nextIndex 0, the final destination and next target at the zero
// position, the name blank, and the leg's distance and bearing 0. The waypoints stay as they were.
void clearActiveRoute();

// A name as the file holds it: cut to 13 bytes without splitting a double-byte character and
// padded with blanks.
std::string fittedName(const std::string& name);
// Whether a name can be written inside the file's quoted item (no double quote, no comma).
bool nameIsWritable(const std::string& name);

}  // namespace route
