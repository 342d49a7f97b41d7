/*
 * Keeps the host directory of each drive in one table, which setDriveDirectory fills and the
 * listing code reads back through driveDirectory.
 */
#include "drives.h"

#include "../backends.h"

#include "../failure.h"
#include "drivelisting.h"

namespace platform {

namespace {

std::string directories[2];

// Either case works: 'b' becomes 'B' and gives 1; any other character throws before the table is
// touched.
int driveIndex(char drive) {
    char letter = driveOfLetter(drive);
    if (letter == 0) {
        throw Failure{failureBadFileName, std::string(1, drive) + ":"};
    }
    return letter - 'A';
}

}  // namespace

char driveOfLetter(char letter) {
    if (letter == 'A' || letter == 'a') {
        return 'A';
    }
    if (letter == 'B' || letter == 'b') {
        return 'B';
    }
    return 0;
}

void setDriveDirectory(char drive, const std::string& hostDirectory) {
    directories[driveIndex(drive)] = hostDirectory;
    forgetDriveNames(drive);
}

std::string driveDirectory(char drive) { return directories[driveIndex(drive)]; }

void startDrive(char drive, const std::string& hostDirectory) {
    // The directory must be set first, since readDriveAtStart looks it up and returns at once when
    // it is empty.
    setDriveDirectory(drive, hostDirectory);
    readDriveAtStart(drive);
}

void useDriveA(const std::string& hostDirectory) { startDrive('A', hostDirectory); }

}  // namespace platform
