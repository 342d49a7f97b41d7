// The host side of the drives: finding a DOS name in a drive's directory, listing a drive, and
// writing files so that a reader sees the old contents or the new, never a part.
//
// Every host path is built from a drive's directory and either the host name of a checked DosName
// or an entry of that directory that answers to a valid DOS name, so no name reaches outside.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "dirpattern.h"
#include "dosname.h"

namespace platform {

struct DriveEntry {
    DosName name;
    std::string hostName;
    bool isDirectory = false;
    long long size = 0;
    std::time_t modified = 0;
};

// The entries of a drive whose DOS names match the pattern, files and sub-directories, in the order
// of the host's directory; only they are examined. A link is listed by what it leads to on the drive; a
// link that leads out of the drive's directory is listed as a file of its own size and date, so the
// listing tells nothing of the host's files (reading it fails with 52). Entries that cannot be
// examined (a dangling link) and entries of other kinds (a FIFO, a device) are left out.
std::vector<DriveEntry> listDrive(const DirPattern& pattern);

struct LocatedFile {
    std::string path;  // host path: the existing entry, or where a new file of the name goes
    bool exists = false;
    bool isDirectory = false;
};

// Finds a DOS name on its drive; the lookup ignores case and the host's own spelling of the name.
LocatedFile locateFile(const DosName& name);
// The host directory of a drive; fails with 57 when the drive has none.
std::string driveHostDirectory(char drive);

// Opens an existing entry of a drive for reading. An entry that is a link to something outside the
// drive's directory fails with 52 naming the file ("outside the drive"), so no file of the host
// can be read through a drive; a link to a file of the drive works. An entry that is not a regular
// file (a device, a FIFO, a socket) fails with 57 naming the file ("not a regular file"): /dev/zero
// would be an endless file, and opening a FIFO would wait for a writer that may never come, so the
// open never blocks. Other errors return -1 with errno set.
int openRegularForReading(const LocatedFile& located, const DosName& name);
// Fails with 57 naming the file unless the descriptor is a regular file (it is closed then).
void requireRegularFile(int fd, const DosName& name);

// A host error as a failure: 61 when the disk is full, 57 otherwise, naming the file.
[[noreturn]] void failHostError(int errorNumber, const DosName& name);

// Gives a file just written the date and time of the program's clock, as DOS stamps a file with
// the system clock (the virtual clock in the headless harness).
void stampWithProgramClock(int fd);

// Whether a host name is one of the program's own temporary files (those of ReplacingWriter).
bool isWriterTemporaryName(std::string_view hostName);
// Removes such a temporary of a directory when a write cut short left it there: a temporary whose
// writer still runs (another program on the same drive) holds it locked and is kept.
void removeIfStaleTemporary(int directoryFd, const char* hostName);

// A disk that fills up or fails, for the tests and the harness. From now on the files of the drive
// may grow by `freeBytes` bytes in all (-1: as far as the host's disk lets them); a write past that
// is cut short and the next fails with ENOSPC, as on a full disk, and what is truncated or removed
// is free again. An `errorNumber` makes every write to the drive fail with that error (EIO).
struct DiskFault {
    long long freeBytes = -1;
    int errorNumber = 0;
};
void setDiskFault(char drive, const DiskFault& fault);

// Writes a file anew in a temporary file beside it and puts it in place with one rename when it
// is committed; abandoned (or destroyed uncommitted) it leaves the old file untouched.
class ReplacingWriter {
public:
    explicit ReplacingWriter(const DosName& name);
    ~ReplacingWriter();
    ReplacingWriter(const ReplacingWriter&) = delete;
    ReplacingWriter& operator=(const ReplacingWriter&) = delete;

    void write(std::string_view bytes);
    // The new file gets this modification time instead of the program's clock (a copy keeps the
    // date of its source).
    void keepModifiedTime(std::time_t modified);
    void commit();
    void abandon();

private:
    void flush();

    DosName name_;
    std::string directory_;
    std::string temporaryPath_;
    int fd_ = -1;
    std::string pending_;
    std::time_t keptModified_ = 0;
    bool keepModified_ = false;
};

// Appends bytes to a file in one write, creating it when missing, and syncs it. A write that the
// disk cannot take whole is cut back, so the file never ends in part of the bytes.
void appendWhole(const DosName& name, std::string_view bytes);
// The same on a descriptor opened with O_APPEND.
void appendWholeToDescriptor(int fd, std::string_view bytes, const DosName& name);
// Opens a file for appending, creating it when missing; never follows a symbolic link.
int openForAppend(const DosName& name);

}  // namespace platform
