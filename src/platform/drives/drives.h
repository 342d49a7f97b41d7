// Drives A: and B: their letters, and where they live on the host (two directories, set once at
// start).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// 'A' or 'B' for the letter of a drive in either case; 0 for any other character.
char driveOfLetter(char letter);
// Whether a text starts with a drive: a character and a colon ("A:", "b:NAME", also "C:").
inline bool startsWithDrive(std::string_view text) { return text.size() >= 2 && text[1] == ':'; }

void setDriveDirectory(char drive, const std::string& hostDirectory);
// At the start of the program: sets where a drive lives, reads its names and removes the temporaries
// that writes cut short by an earlier program left there (readDriveAtStart).
void startDrive(char drive, const std::string& hostDirectory);
std::string driveDirectory(char drive);

}  // namespace platform
