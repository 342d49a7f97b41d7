// COPY of the command interpreter: one file copied byte for byte, within or between the drives.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "drivefiles.h"
#include "interpreter.h"

namespace platform::interpreter {

namespace {

constexpr std::size_t copyChunkBytes = 64 * 1024;

// Copies a file byte for byte; the target is replaced in one piece and keeps the source's date.
void copyFile(const DosName& source, const DosName& target, Output& output) {
    LocatedFile from = locateFile(source);
    int fd = (from.exists && !from.isDirectory) ? openRegularForReading(from, source) : -1;
    if (fd < 0) {
        output.line(std::string(fileNotFoundMessage) + " - " + source.text());
        output.line("        0 File(s) copied");
        return;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { close(fd); }
    } closer{fd};
    ReplacingWriter writer(target);
    std::string chunk(copyChunkBytes, '\0');
    for (;;) {
        ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failHostError(errno, source);
        }
        if (got == 0) {
            break;
        }
        writer.write(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    }
    struct stat info;
    if (fstat(fd, &info) == 0) {
        writer.keepModifiedTime(info.st_mtime);
    }
    writer.commit();
    output.line("        1 File(s) copied");
}

}  // namespace

void copyCommand(std::string_view arguments, Output& output) {
    std::vector<std::string> names;
    for (const std::string& word : words(arguments)) {
        if (word.front() != '/') {
            names.push_back(word);
        }
    }
    if (names.empty() || names.size() > 2) {
        output.line("Required parameter missing");
        return;
    }
    std::optional<DosName> source = parseDosName(names[0]);
    if (!source) {
        output.line(std::string(fileNotFoundMessage) + " - " + names[0]);
        output.line("        0 File(s) copied");
        return;
    }
    // The target may be a drive alone ("A:", or nothing for the working drive A:): the file
    // keeps its name there.
    std::optional<DosName> target;
    std::string targetText = names.size() == 2 ? names[1] : "A:";
    if (isDriveAlone(targetText)) {
        target = parseDosName(targetText + source->fileName());
    } else {
        target = parseDosName(targetText);
    }
    if (!target) {
        output.line("File creation error - " + targetText);
        output.line("        0 File(s) copied");
        return;
    }
    if (target->drive == source->drive && target->fileName() == source->fileName()) {
        output.line("File cannot be copied onto itself");
        output.line("        0 File(s) copied");
        return;
    }
    copyFile(*source, *target, output);
}

}  // namespace platform::interpreter
