#include "drivelisting.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "../failure.h"
#include "drivefiles.h"
#include "drives.h"

namespace platform {

namespace {

// The changes of a directory that add or remove names, and of the directory itself.
constexpr std::uint32_t reportedChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

enum class Temporaries { Kept, StaleRemoved };

struct KeptDrive {
    std::string directory;  // the directory the names were read from
    int watch = -1;         // its watch on the reports, or -1
    // Whether the names, and the other spellings among them, still stand for the directory.
    bool namesCurrent = false;
    bool spellingsCurrent = false;
    // The directory's identity and modification time, as last seen; a report since then moves the
    // time on (the program's own writes change it too).
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    bool reported = false;
    std::vector<ListedName> names;
    std::unordered_map<std::string, std::string> otherSpellings;  // DOS file name -> host name
};

KeptDrive kept[2];
int reports = -1;  // the inotify descriptor
bool reportsTried = false;

KeptDrive& keptOf(char drive) { return kept[driveOfLetter(drive) == 'B' ? 1 : 0]; }

void forgetNames(KeptDrive& drive) {
    drive.namesCurrent = drive.spellingsCurrent = false;
    drive.names.clear();
    drive.otherSpellings.clear();
}

// A process made by fork shares the descriptor's reports with its parent: it takes none of them,
// and its copy of what is kept is read anew when it needs it.
void dropReportsInChild() {
    if (reports >= 0) close(reports);
    reports = -1;
    for (KeptDrive& drive : kept) {
        drive.watch = -1;
        forgetNames(drive);
    }
}

int reportDescriptor() {
    if (!reportsTried) {
        reportsTried = true;
        reports = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (reports >= 0) pthread_atfork(nullptr, nullptr, dropReportsInChild);
    }
    return reports;
}

// Removes a drive's watch unless the other drive shares it (both drives in one directory).
void dropWatch(KeptDrive& drive) {
    if (drive.watch < 0) return;
    const KeptDrive& other = &drive == &kept[0] ? kept[1] : kept[0];
    if (reports >= 0 && other.watch != drive.watch) inotify_rm_watch(reports, drive.watch);
    drive.watch = -1;
}

void takeReport(const inotify_event& event) {
    for (KeptDrive& drive : kept) {
        if (event.mask & IN_Q_OVERFLOW) {
            drive.namesCurrent = drive.spellingsCurrent = false;
            continue;
        }
        if (drive.watch < 0 || event.wd != drive.watch) continue;
        drive.reported = true;
        if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
            drive.namesCurrent = drive.spellingsCurrent = false;
            if (event.mask & IN_IGNORED) drive.watch = -1;
            continue;
        }
        if (event.len == 0) continue;
        // Names that are no DOS names (the writers' temporaries, hidden files) are not on the drive.
        std::optional<DosName> name = dosNameOfHostName(event.name, 'A');
        if (!name) continue;
        drive.namesCurrent = false;
        if (hostNameOf(*name) != event.name) drive.spellingsCurrent = false;
    }
}

void takeReports() {
    if (reports < 0) return;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t got = read(reports, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        for (const char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            takeReport(*event);
            at += sizeof(inotify_event) + event->len;
        }
    }
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether the names (or, with Part::Spellings, the other spellings) kept of a drive still stand.
enum class Part { Names, Spellings };
bool stillStands(KeptDrive& drive, char letter, Part part) {
    takeReports();
    if (drive.watch < 0 || drive.directory != driveDirectory(letter)) return false;
    if (!(part == Part::Names ? drive.namesCurrent : drive.spellingsCurrent)) return false;
    struct stat info;
    if (stat(drive.directory.c_str(), &info) != 0 || info.st_dev != drive.device || info.st_ino != drive.inode)
        return false;
    if (drive.reported) {
        drive.modified = info.st_mtim;
        drive.reported = false;
        return true;
    }
    return sameTime(info.st_mtim, drive.modified);
}

void readNames(KeptDrive& drive, char letter, Temporaries temporaries) {
    const std::string directory = driveHostDirectory(letter);
    if (drive.directory != directory) {
        dropWatch(drive);
        drive.directory = directory;
    }
    forgetNames(drive);
    // The watch comes first, and the reports so far are taken before the reading: every change
    // after this point is either in what is read or reported afterwards.
    if (int descriptor = reportDescriptor(); descriptor >= 0) {
        int watch = inotify_add_watch(descriptor, directory.c_str(), reportedChanges);
        if (watch != drive.watch) dropWatch(drive);
        drive.watch = watch;
    }
    takeReports();
    DIR* stream = opendir(directory.c_str());
    struct stat info;
    if (!stream || fstat(dirfd(stream), &info) != 0) {
        const int error = errno;
        if (stream) closedir(stream);
        throw Failure{failureDeviceIo, std::string(1, letter) + ": " + std::strerror(error)};
    }
    // A directory holds an entry for every 20 bytes or so of its size (ext4, tmpfs).
    drive.names.reserve(static_cast<std::size_t>(std::min<off_t>(info.st_size / 16, 1 << 20)));
    while (dirent* entry = readdir(stream)) {
        if (temporaries == Temporaries::StaleRemoved && isWriterTemporaryName(entry->d_name)) {
            removeIfStaleTemporary(dirfd(stream), entry->d_name);
            continue;
        }
        std::optional<DosName> name = dosNameOfHostName(entry->d_name, letter);
        if (!name) continue;
        if (hostNameOf(*name) != entry->d_name) drive.otherSpellings.emplace(name->fileName(), entry->d_name);
        drive.names.push_back(ListedName{std::move(*name), entry->d_name});
    }
    closedir(stream);
    drive.device = info.st_dev;
    drive.inode = info.st_ino;
    drive.modified = info.st_mtim;
    drive.reported = false;
    drive.namesCurrent = drive.spellingsCurrent = true;
}

}  // namespace

void readDriveAtStart(char drive) {
    if (driveDirectory(drive).empty()) return;
    try {
        readNames(keptOf(drive), drive, Temporaries::StaleRemoved);
    } catch (const Failure&) {
        forgetNames(keptOf(drive));
    }
}

std::vector<ListedName> driveNames(char drive) {
    KeptDrive& kept = keptOf(drive);
    if (!stillStands(kept, drive, Part::Names)) readNames(kept, drive, Temporaries::Kept);
    std::vector<ListedName> names = std::move(kept.names);
    kept.names.clear();
    kept.namesCurrent = false;
    return names;
}

std::optional<std::string> otherSpellingOf(const DosName& name) {
    KeptDrive& kept = keptOf(name.drive);
    if (!stillStands(kept, name.drive, Part::Spellings)) {
        try {
            readNames(kept, name.drive, Temporaries::Kept);
        } catch (const Failure&) {
            forgetNames(kept);
            return std::nullopt;
        }
    }
    auto found = kept.otherSpellings.find(name.fileName());
    if (found == kept.otherSpellings.end()) return std::nullopt;
    return found->second;
}

void forgetDriveNames(char drive) {
    KeptDrive& kept = keptOf(drive);
    dropWatch(kept);
    forgetNames(kept);
    kept.directory.clear();
}

}  // namespace platform
