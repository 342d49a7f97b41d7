// DIR of the command interpreter: the files of a drive that match a pattern, in the listing of
// DOS, with the drive's free bytes.
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "dirpattern.h"
#include "drivefiles.h"
#include "interpreter.h"

namespace platform::interpreter {

namespace {

std::string listingLine(const DriveEntry& entry) {
    std::tm local{};
    localtime_r(&entry.modified, &local);
    char size[24];
    if (entry.isDirectory) {
        std::snprintf(size, sizeof size, "%-9s", "<DIR>");
    } else {
        // Nine places keep the date and time in their columns; larger sizes are shown as the
        // largest that fits rather than pushing the columns out of place.
        std::snprintf(size, sizeof size, "%9lld", std::min(entry.size, 999999999LL));
    }
    char line[80];
    std::snprintf(line, sizeof line, "%-8.8s %-3.3s %s %02d-%02d-%02d   %02d:%02d", entry.name.base.c_str(),
                  entry.name.extension.c_str(), size, local.tm_year % 100, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    return line;
}

// The listing shows the newest entries first, entries of the same time in the order of their names,
// so that a reader that takes only the first lines of a long listing gets the latest files.
std::vector<const DriveEntry*> newestFirst(const std::vector<DriveEntry>& entries) {
    std::vector<const DriveEntry*> order;
    order.reserve(entries.size());
    for (const DriveEntry& entry : entries) order.push_back(&entry);
    std::sort(order.begin(), order.end(), [](const DriveEntry* a, const DriveEntry* b) {
        return a->modified != b->modified ? a->modified > b->modified : a->name.fileName() < b->name.fileName();
    });
    return order;
}

}  // namespace

void listDirectory(std::string_view arguments, Output& output) {
    std::string pattern;
    for (const std::string& word : words(arguments)) {
        if (word.front() != '/') {
            pattern = word;
        }
    }
    std::optional<DirPattern> parsed = parseDirPattern(pattern);
    char drive = parsed ? parsed->drive : 'A';
    output.line("");
    output.line(std::string(" Volume in drive ") + drive + " has no label");
    output.line(std::string(" Directory of  ") + drive + ":\\");
    output.line("");
    long count = 0;
    if (parsed) {
        const std::vector<DriveEntry> entries = listDrive(*parsed);
        for (const DriveEntry* entry : newestFirst(entries)) {
            output.line(listingLine(*entry));
            ++count;
        }
    }
    if (count == 0) {
        output.line(fileNotFoundMessage);
        return;
    }
    struct statvfs disk;
    long long freeBytes = 0;
    if (statvfs(driveHostDirectory(drive).c_str(), &disk) == 0) {
        freeBytes = static_cast<long long>(disk.f_bavail) * static_cast<long long>(disk.f_frsize);
    }
    char totals[64];
    std::snprintf(totals, sizeof totals, "%9ld File(s) %9lld bytes free", count, freeBytes);
    output.line(totals);
}

}  // namespace platform::interpreter
