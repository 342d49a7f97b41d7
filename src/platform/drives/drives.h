// Where drives A: and B: live on the host: two directories, set once at start.
#pragma once

#include <string>

namespace platform {

void setDriveDirectory(char drive, const std::string& hostDirectory);
std::string driveDirectory(char drive);

}  // namespace platform
