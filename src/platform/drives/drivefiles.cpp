#include "drivefiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "../failure.h"
#include "../common/backend.h"
#include "drivelisting.h"
#include "drives.h"

namespace platform {

namespace {

// Bytes an Output file keeps in memory before they go to its temporary file.
constexpr std::size_t writeChunkBytes = 64 * 1024;

// A writer's temporary file: the prefix and six characters of mkostemp. The leading dot makes the
// name invisible on the drive: it is no DOS name.
constexpr std::string_view temporaryPrefix = ".~writing.";
constexpr std::size_t temporaryRandomCharacters = 6;
constexpr int maxTemporaryAttempts = 8;

// The fault set on each drive's disk (see setDiskFault); capacity counts the bytes of the drive's
// files.
struct DiskState {
    bool limited = false;
    long long capacity = 0;
    int errorNumber = 0;
};
DiskState disks[2];

DiskState& diskOf(char drive) { return disks[driveOfLetter(drive) == 'B' ? 1 : 0]; }

long long bytesOnDrive(const std::string& directory) {
    long long bytes = 0;
    DIR* stream = opendir(directory.c_str());
    if (!stream) return 0;
    while (dirent* entry = readdir(stream)) {
        struct stat info;
        if (fstatat(dirfd(stream), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            bytes += info.st_size;
    }
    closedir(stream);
    return bytes;
}

// Every write to a drive's file goes through here, so that a fault set on its disk applies.
ssize_t writeToDrive(char drive, int fd, const char* data, std::size_t size) {
    const DiskState& disk = diskOf(drive);
    if (disk.errorNumber != 0) {
        errno = disk.errorNumber;
        return -1;
    }
    if (disk.limited) {
        const long long room = disk.capacity - bytesOnDrive(driveHostDirectory(drive));
        if (room <= 0) {
            errno = ENOSPC;
            return -1;
        }
        size = std::min<std::size_t>(size, static_cast<std::size_t>(room));
    }
    return ::write(fd, data, size);
}

struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};

// Whether a real path (every link followed) lies inside a drive's real directory.
bool realPathInside(std::string_view inside, std::string_view folder) {
    if (folder.back() != '/' && (inside.size() <= folder.size() || inside[folder.size()] != '/')) return false;
    return inside.substr(0, folder.size()) == folder;
}

// Whether the file open on `fd`, found at `path`, lies inside the drive's directory once every
// link on the way is followed. The path's real form must name the very file that is open, so a
// link changed between the open and the look cannot pass a file from outside.
bool liesInsideDrive(int fd, const std::string& path, const std::string& directory) {
    std::unique_ptr<char, FreeDeleter> real(realpath(path.c_str(), nullptr));
    std::unique_ptr<char, FreeDeleter> base(realpath(directory.c_str(), nullptr));
    if (!real || !base || !realPathInside(real.get(), base.get())) return false;
    struct stat named, opened;
    return stat(real.get(), &named) == 0 && fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

// What the listing shows of an entry (see listDrive), or nothing when it is left out.
std::optional<DriveEntry> examineEntry(int folder, const std::string& directory, const ListedName& listed) {
    struct stat info;
    if (fstatat(folder, listed.hostName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    if (S_ISLNK(info.st_mode)) {
        std::unique_ptr<char, FreeDeleter> real(realpath((directory + "/" + listed.hostName).c_str(), nullptr));
        std::unique_ptr<char, FreeDeleter> base(realpath(directory.c_str(), nullptr));
        if (!real || !base) return std::nullopt;
        if (realPathInside(real.get(), base.get())) {
            if (stat(real.get(), &info) != 0) return std::nullopt;
        } else {
            return DriveEntry{listed.name, listed.hostName, false, static_cast<long long>(info.st_size), info.st_mtime};
        }
    }
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return std::nullopt;
    return DriveEntry{listed.name, listed.hostName, S_ISDIR(info.st_mode), static_cast<long long>(info.st_size),
                      info.st_mtime};
}

void syncDirectory(const std::string& directory) {
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

mode_t newFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string driveHostDirectory(char drive) {
    std::string directory = driveDirectory(drive);
    if (directory.empty()) {
        throw Failure{failureDeviceIo, std::string(1, drive) + ": (the drive has no directory)"};
    }
    return directory;
}

[[noreturn]] void failHostError(int errorNumber, const DosName& name) {
    int number = (errorNumber == ENOSPC || errorNumber == EDQUOT) ? failureDiskFull : failureDeviceIo;
    throw Failure{number, name.text() + ": " + std::strerror(errorNumber)};
}

void requireRegularFile(int fd, const DosName& name) {
    struct stat info;
    if (fstat(fd, &info) != 0) {
        int error = errno;
        close(fd);
        failHostError(error, name);
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        throw Failure{failureDeviceIo, name.text() + ": not a regular file"};
    }
}

int openRegularForReading(const LocatedFile& located, const DosName& name) {
    int fd = open(located.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    if (!liesInsideDrive(fd, located.path, driveHostDirectory(name.drive))) {
        close(fd);
        throw Failure{failureBadFileName, name.text() + ": a link to outside the drive"};
    }
    requireRegularFile(fd, name);
    // Reads of a regular file never wait anyway; the flag goes so that none is ever refused.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::vector<DriveEntry> listDrive(const DirPattern& pattern) {
    const std::string directory = driveHostDirectory(pattern.drive);
    const std::vector<ListedName> names = driveNames(pattern.drive);
    int folder = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        throw Failure{failureDeviceIo, std::string(1, pattern.drive) + ": " + std::strerror(errno)};
    }
    std::vector<DriveEntry> found;
    found.reserve(names.size());
    for (const ListedName& listed : names) {
        if (!pattern.matches(listed.name)) continue;
        if (std::optional<DriveEntry> entry = examineEntry(folder, directory, listed)) found.push_back(std::move(*entry));
    }
    close(folder);
    return found;
}

LocatedFile locateFile(const DosName& name) {
    std::string directory = driveHostDirectory(name.drive);
    auto examine = [&](const std::string& hostName) {
        LocatedFile located{directory + "/" + hostName, false, false};
        struct stat info;
        if (lstat(located.path.c_str(), &info) == 0) {
            located.exists = true;
            located.isDirectory = stat(located.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        return located;
    };
    LocatedFile canonical = examine(hostNameOf(name));
    if (canonical.exists) {
        return canonical;
    }
    // The host may spell the name differently (lower case, Shift-JIS bytes).
    if (std::optional<std::string> other = otherSpellingOf(name)) {
        return examine(*other);
    }
    return canonical;
}

void stampWithProgramClock(int fd) {
    if (!backendInstalled()) {
        return;
    }
    ClockReading now = backend().clockNow();
    std::tm broken{};
    broken.tm_year = now.year - 1900;
    broken.tm_mon = now.month - 1;
    broken.tm_mday = now.day;
    broken.tm_hour = now.hour;
    broken.tm_min = now.minute;
    broken.tm_sec = now.second;
    broken.tm_isdst = -1;
    std::time_t seconds = std::mktime(&broken);
    if (seconds == static_cast<std::time_t>(-1)) {
        return;
    }
    timespec times[2] = {{seconds, now.hundredths * 10'000'000L}, {seconds, now.hundredths * 10'000'000L}};
    futimens(fd, times);
}

ReplacingWriter::ReplacingWriter(const DosName& name) : name_(name), directory_(driveHostDirectory(name.drive)) {
    LocatedFile target = locateFile(name_);
    if (target.isDirectory) {
        failHostError(EISDIR, name_);
    }
    // A device or a FIFO under the name is not a file to be replaced.
    struct stat existing;
    if (target.exists && stat(target.path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        throw Failure{failureDeviceIo, name_.text() + ": not a regular file"};
    }
    // The temporary is locked while it is written, so that the tidying of a drive at the start of
    // another program (removeStaleTemporaries) leaves it alone. Should that tidying have taken the
    // new file first, it is gone or going: another is made.
    for (int attempt = 1;; ++attempt) {
        std::string pattern = directory_ + "/" + std::string(temporaryPrefix) + std::string(temporaryRandomCharacters, 'X');
        fd_ = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ < 0) {
            failHostError(errno, name_);
        }
        // A file system without locks cannot be tidied either: its temporaries are written unlocked.
        bool takenByTidying = flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat info;
        takenByTidying = takenByTidying || (fstat(fd_, &info) == 0 && info.st_nlink == 0);
        if (!takenByTidying || attempt == maxTemporaryAttempts) {
            temporaryPath_ = pattern;
            break;
        }
        close(fd_);
    }
    fchmod(fd_, newFileMode());
}

ReplacingWriter::~ReplacingWriter() { abandon(); }

void ReplacingWriter::write(std::string_view bytes) {
    pending_.append(bytes);
    if (pending_.size() >= writeChunkBytes) {
        flush();
    }
}

void ReplacingWriter::flush() {
    std::size_t done = 0;
    while (done < pending_.size()) {
        ssize_t written = writeToDrive(name_.drive, fd_, pending_.data() + done, pending_.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            int error = written < 0 ? errno : ENOSPC;
            abandon();
            failHostError(error, name_);
        }
        done += static_cast<std::size_t>(written);
    }
    pending_.clear();
}

void ReplacingWriter::keepModifiedTime(std::time_t modified) {
    keptModified_ = modified;
    keepModified_ = true;
}

void ReplacingWriter::commit() {
    flush();
    if (keepModified_) {
        timespec times[2] = {{keptModified_, 0}, {keptModified_, 0}};
        futimens(fd_, times);
    } else {
        stampWithProgramClock(fd_);
    }
    if (fsync(fd_) != 0) {
        int error = errno;
        abandon();
        failHostError(error, name_);
    }
    close(fd_);
    fd_ = -1;
    LocatedFile target = locateFile(name_);
    if (target.isDirectory || rename(temporaryPath_.c_str(), target.path.c_str()) != 0) {
        int error = target.isDirectory ? EISDIR : errno;
        abandon();
        failHostError(error, name_);
    }
    temporaryPath_.clear();
    syncDirectory(directory_);
}

void ReplacingWriter::abandon() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!temporaryPath_.empty()) {
        unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
    pending_.clear();
}

int openForAppend(const DosName& name) {
    LocatedFile target = locateFile(name);
    if (target.isDirectory) {
        failHostError(EISDIR, name);
    }
    // Without a reader a FIFO would hold the open for ever: O_NONBLOCK makes it fail at once.
    int fd = open(target.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                  0666);
    if (fd < 0) {
        if (errno == ENXIO) {
            throw Failure{failureDeviceIo, name.text() + ": not a regular file"};
        }
        failHostError(errno, name);
    }
    requireRegularFile(fd, name);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!target.exists) {
        syncDirectory(driveHostDirectory(name.drive));
    }
    return fd;
}

void appendWholeToDescriptor(int fd, std::string_view bytes, const DosName& name) {
    if (bytes.empty()) {
        return;
    }
    struct stat before;
    if (fstat(fd, &before) != 0) {
        failHostError(errno, name);
    }
    ssize_t written;
    do {
        written = writeToDrive(name.drive, fd, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(bytes.size())) {
        // Part of the bytes went out (the disk filled up): take them back, so the file ends with
        // the last whole record it had.
        int error = written < 0 ? errno : ENOSPC;
        if (ftruncate(fd, before.st_size) != 0) {
            // Nothing more can be done; the failure below reports the disk's state.
        }
        failHostError(error, name);
    }
    stampWithProgramClock(fd);
    if (fsync(fd) != 0) {
        failHostError(errno, name);
    }
}

bool isWriterTemporaryName(std::string_view name) {
    if (name.size() != temporaryPrefix.size() + temporaryRandomCharacters || name.rfind(temporaryPrefix, 0) != 0)
        return false;
    return std::all_of(name.begin() + temporaryPrefix.size(), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

void removeIfStaleTemporary(int directoryFd, const char* hostName) {
    int fd = openat(directoryFd, hostName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat info;
    // The lock is free only when no writer holds the file: its program ended before the rename.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        unlinkat(directoryFd, hostName, 0);
    }
    close(fd);
}

void setDiskFault(char drive, const DiskFault& fault) {
    DiskState& disk = diskOf(drive);
    disk.errorNumber = fault.errorNumber;
    disk.limited = fault.freeBytes >= 0;
    if (disk.limited) {
        disk.capacity = bytesOnDrive(driveHostDirectory(drive)) + fault.freeBytes;
    }
}

void appendWhole(const DosName& name, std::string_view bytes) {
    int fd = openForAppend(name);
    try {
        appendWholeToDescriptor(fd, bytes, name);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
}

}  // namespace platform
