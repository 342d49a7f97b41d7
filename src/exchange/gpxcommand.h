// The command line of the GPX mode: "navigator gpx export DIR [--output FILE]" and
// "navigator gpx import FILE.gpx --slot N [--drive-a DIR]".
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace exchange {

constexpr const char* gpxUsageText =
    "Usage: navigator gpx export DIR [--output FILE]\n"
    "       navigator gpx import FILE.gpx --slot N [--drive-a DIR]\n"
    "  export  writes one GPX 1.1 document of the drive A: in DIR: each track file D... as a\n"
    "          track, each mark of the mark files SP... as a waypoint named with its date and\n"
    "          time, each destination MOKU1 to MOKU12 as a route; to standard output, or to\n"
    "          FILE (replaced whole, never left half written); a file that cannot be read is\n"
    "          named on standard error and left out, and the rest is exported\n"
    "  import  writes the first route of FILE.gpx that has points (without one, its waypoints;\n"
    "          without those, its first track that has points) into the destination file\n"
    "          A:MOKU<N> of slot N (1 to 12); a\n"
    "          route of more than 10 points is refused and nothing is written. Drive A: is DIR,\n"
    "          or the program's own ($XDG_DATA_HOME/navigator/A, filled with the sample files\n"
    "          when it is first made, as at the program's first start)\n";

// Runs the mode with the arguments after "gpx"; returns the exit status (0 done, 1 failed, 2 a
// bad command line). Messages go to standard error. An import into the program's own drive A:
// first calls makeDefaultDrives, which makes the drives as the program's first start does when
// they are not there yet.
int runGpxCommand(const std::vector<std::string>& arguments, const std::string& defaultDriveA,
                  const std::function<void()>& makeDefaultDrives);

}  // namespace exchange
