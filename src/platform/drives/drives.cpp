#include "drives.h"

#include "../failure.h"

namespace platform {

namespace {

std::string directories[2];

int driveIndex(char drive) {
    if (drive == 'A' || drive == 'a') {
        return 0;
    }
    if (drive == 'B' || drive == 'b') {
        return 1;
    }
    throw Failure{failureBadFileName, std::string(1, drive) + ":"};
}

}  // namespace

void setDriveDirectory(char drive, const std::string& hostDirectory) { directories[driveIndex(drive)] = hostDirectory; }

std::string driveDirectory(char drive) { return directories[driveIndex(drive)]; }

}  // namespace platform
