// The floppy mode, "navigator floppy make": a coastline floppy for any waters, made from the GSHHG
// shorelines that Debian ships, through GMT's `gmt coast -M`.
#pragma once

#include <string>
#include <vector>

namespace exchange {

constexpr const char* floppyUsageHead =
    "Usage: navigator floppy make --region W/E/S/N --name NAME [--drive-b DIR] [--resolution R]\n"
    "Makes a coastline floppy for the waters of the region: drive B:'s folder with its index\n"
    "MAPINX.DAT and numbered coastline files, from GSHHG through GMT (Debian's gmt with\n"
    "gmt-gshhg-low, -high or -full). A floppy already in the folder keeps its areas and gains\n"
    "the new one after them. In the settings menu, item 1 lists it with the floppy's others.\n"
    "\n";

constexpr const char* floppyUsageTail =
    "\n"
    "Where one file of the region would not draw its whole coast at every span (the drawing\n"
    "stops a scan after 100 records in a row it does not draw), the region is split into\n"
    "parts that draw whole, one file and one index record each (NAME1, NAME2, ...). Bad input\n"
    "is refused with its reason and exit status 2, and nothing is written.\n";

// The largest side of a region, in degrees: the widest chart (1000 km high) shows about nine
// degrees of latitude, and the plane arithmetic's bearings hold differences of up to 9 degrees.
constexpr double floppyMaxSideDegrees = 9;
// The longest area name: with the number of a part after it, it fits the 16 cells where the
// settings menu shows the chart area.
constexpr std::size_t floppyMaxNameLength = 14;

struct FloppyRequest {
    std::string region;      // "W/E/S/N", signed degrees
    std::string name;        // the area's name, ASCII
    std::string driveB;      // the folder of drive B:
    std::string resolution;  // f, h, i, l or c; empty to choose by the region's size
    // The sample floppy that a drive B: made by this command starts with (the program's own
    // drive, which the plotter fills with it at its first start); empty for none.
    std::string sampleFloppy;
};

// Makes the floppy; returns the exit status (0 made, 1 a file could not be written, 2 refused).
// Messages go to standard error.
int makeFloppy(const FloppyRequest& request);

// Runs the mode with the arguments after "floppy", read through its option table; drive B: is
// the one --drive-b names, else defaultDriveB, which starts as the sample floppy when it is not
// there yet. Returns the exit status (2 also for a bad command line).
int runFloppyCommand(const std::vector<std::string>& arguments, const std::string& defaultDriveB,
                     const std::string& sampleFloppy);

}  // namespace exchange
