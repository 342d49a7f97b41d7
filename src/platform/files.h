// Files on drives A: and B:, and the built-in command interpreter.
//
// A file is named "A:NAME.EXT" or "B:NAME.EXT" (no drive: A:). Names are MS-DOS names: 8.3,
// case-insensitive; a name that is not a valid DOS name fails with 52 and can never reach outside
// its drive's directory. Files are used through channels 1 to 15, as the system's text files are
// read and written item by item.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "failure.h"

namespace platform {

enum class FileMode {
    Input,    // sequential reading; a missing file fails with 53
    Output,   // sequential writing, replacing the file when it is closed
    Append,   // sequential writing at the end, creating the file
    Records,  // fixed-length records read by number; a missing file fails with 53
};

constexpr int maxChannels = 15;

void fileOpen(int channel, std::string_view name, FileMode mode, int recordLength = 0);
void fileClose(int channel);
// Closes every channel and the serial port.
void fileCloseAll();
bool fileIsOpen(int channel);

// Sequential reading. An item: blanks before it skipped (and LF/CR), up to a comma or a line end; a
// quoted item keeps its blanks and commas. Reading past the end fails with 62.
std::string fileReadItem(int channel);
// A whole line up to CR LF (or LF alone); fails with 62 at the end.
std::string fileReadLine(int channel);
// True when nothing but blanks and line ends is left: exactly when fileReadItem would fail with
// 62, so a loop "until the end, read an item" ends cleanly after a final CR LF.
bool fileEof(int channel);

// Sequential writing: the bytes are kept and written in one piece when the channel is closed (or a
// whole number of records at a time), so a record is written whole or not at all.
void fileWrite(int channel, std::string_view bytes);

// Record files: the file's length in bytes, and record n (1-based) of recordLength bytes. Only
// that record is read from the disk. A number below 1 fails with 63; a record that does not lie
// wholly inside the file fails with 62.
long fileLength(int channel);
std::string fileGetRecord(int channel, long number);

// Renames a file of a drive (the new name on the same drive). Fails with 53 when the file is
// missing, 58 when the new name exists, 52 for a name that is not a valid DOS name.
void fileRename(std::string_view from, std::string_view to);
bool fileExists(std::string_view name);
// Whether the name stands for a folder of the drive (no file operation but rename uses one).
bool fileIsFolder(std::string_view name);
// The names ("A:NAME.EXT") of a drive's files that match a DOS wildcard pattern ("A:D*.*", "SP*"
// for names without an extension), in the order of their names; directories are left out. A
// pattern with bytes no DOS name may hold fails with 52.
std::vector<std::string> fileNames(std::string_view pattern);

// Says on standard error why the program cannot go on with a drive it could not write: full
// (failure 61) or not writable (any other), naming the host folder that stands for the drive.
void reportUnwritableDrive(char drive, const Failure& failure);

// Runs a command line of the built-in interpreter (never a system shell): "DIR A:D* > A:TEMPF",
// or a batch file name ("MAPCPY.BAT", on the working drive A:). Waits until it has finished. Output
// that is not redirected goes to the text plane at the cursor.
void runCommandLine(std::string_view commandLine);

}  // namespace platform
