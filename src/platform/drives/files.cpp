// Channels 1 to 15 over the files of drives A: and B:.
//
// Input reads through a small buffer, so no file is ever held whole in memory; Records reads one
// record from the disk per call. Output builds the new file beside the old one and renames it into
// place when the channel is closed; Append keeps the channel's bytes and adds them to the file in
// one write when the channel is closed. Either way a record reaches the file whole or not at all,
// even when the program is killed in between.
//
// Choices a caller may rely on:
// - fileEof is true when nothing but blanks, tabs and line ends is left, exactly when
//   fileReadItem would fail with 62; so "until the end, read an item" never fails on a trailing
//   line end.
// - A record number below 1 fails with 63 (bad record number); a record that does not lie wholly
//   inside the file fails with 62 (input past end).
// - An operation of the wrong kind for the channel's mode (reading an Output channel, writing an
//   Input one) fails with 52, as does a channel number outside 1 to 15 or one that is not open.
// - Closing a channel that is not open does nothing.
#include "../files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "../failure.h"
#include "../keyboard.h"
#include "../serial.h"
#include "dirpattern.h"
#include "drivefiles.h"
#include "drives.h"
#include "../common/items.h"

namespace platform {

namespace {

constexpr std::size_t readChunkBytes = 4096;
constexpr std::size_t appendFlushBytes = 64 * 1024;
constexpr int maxRecordLength = 32767;

struct Channel {
    bool open = false;
    FileMode mode = FileMode::Input;
    DosName name;
    int fd = -1;
    // Input: the bytes read ahead, the next one to take, and the file offset after the buffer.
    std::string buffer;
    std::size_t position = 0;
    off_t bufferEndOffset = 0;
    bool endOfFile = false;
    // Append: the bytes not yet written. Output: the writer of the new file.
    std::string pending;
    std::unique_ptr<ReplacingWriter> writer;
    // Records.
    int recordLength = 0;
    long length = 0;
};

Channel channels[maxChannels + 1];

std::string channelText(int channel) { return "channel " + std::to_string(channel); }

Channel& validChannel(int channel) {
    if (channel < 1 || channel > maxChannels) {
        throw Failure{failureBadFileName, channelText(channel)};
    }
    return channels[channel];
}

Channel& openChannel(int channel, FileMode mode) {
    Channel& c = validChannel(channel);
    if (!c.open) {
        throw Failure{failureBadFileName, channelText(channel) + " (not open)"};
    }
    if (c.mode != mode) {
        throw Failure{failureBadFileName, c.name.text() + " (" + channelText(channel) + " is open for another use)"};
    }
    return c;
}

bool fillBuffer(Channel& c) {
    if (c.endOfFile) {
        return false;
    }
    c.buffer.resize(readChunkBytes);
    ssize_t got;
    do {
        got = pread(c.fd, c.buffer.data(), readChunkBytes, c.bufferEndOffset);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        int error = errno;
        c.buffer.clear();
        c.position = 0;
        failHostError(error, c.name);
    }
    c.buffer.resize(static_cast<std::size_t>(got));
    c.position = 0;
    c.bufferEndOffset += got;
    c.endOfFile = got == 0;
    return got > 0;
}

int peekByte(Channel& c) {
    if (c.position >= c.buffer.size() && !fillBuffer(c)) {
        return -1;
    }
    return static_cast<unsigned char>(c.buffer[c.position]);
}

int takeByte(Channel& c) {
    int byte = peekByte(c);
    if (byte >= 0) {
        ++c.position;
    }
    return byte;
}

// Looks ahead without moving: true when the rest of the file is blanks and line ends only.
bool onlyFillerRemains(Channel& c) {
    for (std::size_t i = c.position; i < c.buffer.size(); ++i) {
        if (!isItemFiller(static_cast<unsigned char>(c.buffer[i]))) {
            return false;
        }
    }
    if (c.endOfFile) {
        return true;
    }
    char chunk[readChunkBytes];
    for (off_t offset = c.bufferEndOffset;;) {
        ssize_t got = pread(c.fd, chunk, sizeof chunk, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failHostError(errno, c.name);
        }
        if (got == 0) {
            return true;
        }
        for (ssize_t i = 0; i < got; ++i) {
            if (!isItemFiller(static_cast<unsigned char>(chunk[i]))) {
                return false;
            }
        }
        offset += got;
    }
}

void takeLineFeedAfterCarriageReturn(Channel& c, char separator) {
    if (separator == '\r' && peekByte(c) == '\n') {
        takeByte(c);
    }
}

void flushAppend(Channel& c, std::size_t bytes) {
    appendWholeToDescriptor(c.fd, std::string_view(c.pending).substr(0, bytes), c.name);
    c.pending.erase(0, bytes);
}

// Closes a channel; the file's new bytes go out here. The channel is free afterwards even when
// writing them failed.
void closeChannel(Channel& c) {
    if (!c.open) {
        return;
    }
    Channel closing = std::move(c);
    c = Channel{};
    struct DescriptorCloser {
        int fd;
        ~DescriptorCloser() {
            if (fd >= 0) {
                close(fd);
            }
        }
    } closer{closing.fd};
    if (closing.mode == FileMode::Append) {
        flushAppend(closing, closing.pending.size());
    } else if (closing.mode == FileMode::Output) {
        closing.writer->commit();
    }
}

int openForReading(const DosName& name) {
    LocatedFile located = locateFile(name);
    if (!located.exists || located.isDirectory) {
        throw Failure{failureFileNotFound, name.text()};
    }
    int fd = openRegularForReading(located, name);
    if (fd < 0) {
        if (errno == ENOENT) {
            throw Failure{failureFileNotFound, name.text()};
        }
        failHostError(errno, name);
    }
    return fd;
}

}  // namespace

void fileOpen(int channel, std::string_view name, FileMode mode, int recordLength) {
    stepBoundary();
    Channel& c = validChannel(channel);
    if (c.open) {
        throw Failure{failureFileAlreadyOpen, channelText(channel)};
    }
    DosName dosName = checkedDosName(name);
    if (mode == FileMode::Records && (recordLength < 1 || recordLength > maxRecordLength)) {
        throw Failure{failureBadFileName, dosName.text() + " (record length " + std::to_string(recordLength) + ")"};
    }
    Channel opened;
    opened.mode = mode;
    opened.name = dosName;
    switch (mode) {
    case FileMode::Input:
        opened.fd = openForReading(dosName);
        break;
    case FileMode::Records: {
        opened.fd = openForReading(dosName);
        struct stat info;
        if (fstat(opened.fd, &info) != 0) {
            int error = errno;
            close(opened.fd);
            failHostError(error, dosName);
        }
        opened.recordLength = recordLength;
        opened.length = static_cast<long>(info.st_size);
        break;
    }
    case FileMode::Append:
        opened.fd = openForAppend(dosName);
        break;
    case FileMode::Output:
        opened.writer = std::make_unique<ReplacingWriter>(dosName);
        break;
    }
    opened.open = true;
    c = std::move(opened);
}

void fileClose(int channel) {
    stepBoundary();
    closeChannel(validChannel(channel));
}

void fileCloseAll() {
    stepBoundary();
    // Every channel is closed even when one of them fails; the first failure is reported.
    std::optional<Failure> first;
    for (int channel = 1; channel <= maxChannels; ++channel) {
        try {
            closeChannel(channels[channel]);
        } catch (const Failure& failure) {
            if (!first) {
                first = failure;
            }
        }
    }
    serialCloseWithFiles();
    if (first) {
        throw *first;
    }
}

bool fileIsOpen(int channel) {
    stepBoundary();
    return validChannel(channel).open;
}

std::string fileReadItem(int channel) {
    stepBoundary();
    Channel& c = openChannel(channel, FileMode::Input);
    ItemScanner scanner;
    for (;;) {
        int byte = takeByte(c);
        if (byte < 0) {
            if (!scanner.finish()) {
                throw Failure{failurePastEnd, c.name.text()};
            }
            break;
        }
        if (scanner.feed(static_cast<unsigned char>(byte))) {
            takeLineFeedAfterCarriageReturn(c, scanner.separator);
            break;
        }
    }
    dropCutCharacter(scanner.item, maxItemBytes);
    return scanner.item;
}

std::string fileReadLine(int channel) {
    stepBoundary();
    Channel& c = openChannel(channel, FileMode::Input);
    if (peekByte(c) < 0) {
        throw Failure{failurePastEnd, c.name.text()};
    }
    std::string line;
    for (int byte = takeByte(c); byte >= 0; byte = takeByte(c)) {
        if (byte == '\n') {
            break;
        }
        if (byte == '\r') {
            takeLineFeedAfterCarriageReturn(c, '\r');
            break;
        }
        appendCapped(line, static_cast<unsigned char>(byte), maxItemBytes);
    }
    dropCutCharacter(line, maxItemBytes);
    return line;
}

bool fileEof(int channel) {
    stepBoundary();
    return onlyFillerRemains(openChannel(channel, FileMode::Input));
}

void fileWrite(int channel, std::string_view bytes) {
    stepBoundary();
    Channel& c = validChannel(channel);
    if (c.open && c.mode == FileMode::Output) {
        c.writer->write(bytes);
        return;
    }
    openChannel(channel, FileMode::Append);
    c.pending.append(bytes);
    // A channel that writes a great deal sends its whole lines on before it is closed, so its
    // bytes in memory stay bounded and records stay whole.
    if (c.pending.size() >= appendFlushBytes) {
        std::size_t lineEnd = c.pending.rfind('\n');
        if (lineEnd != std::string::npos) {
            flushAppend(c, lineEnd + 1);
        }
    }
}

long fileLength(int channel) {
    stepBoundary();
    Channel& c = validChannel(channel);
    if (c.open && c.mode == FileMode::Records) {
        return c.length;
    }
    if (!c.open || c.fd < 0) {
        openChannel(channel, FileMode::Records);
    }
    struct stat info;
    if (fstat(c.fd, &info) != 0) {
        failHostError(errno, c.name);
    }
    return static_cast<long>(info.st_size) + static_cast<long>(c.pending.size());
}

std::string fileGetRecord(int channel, long number) {
    stepBoundary();
    Channel& c = openChannel(channel, FileMode::Records);
    if (number < 1) {
        throw Failure{failureBadRecord, c.name.text() + " (record " + std::to_string(number) + ")"};
    }
    long records = c.length / c.recordLength;
    if (number > records) {
        throw Failure{failurePastEnd, c.name.text() + " (record " + std::to_string(number) + ")"};
    }
    std::string record(static_cast<std::size_t>(c.recordLength), '\0');
    off_t offset = static_cast<off_t>(number - 1) * c.recordLength;
    std::size_t done = 0;
    while (done < record.size()) {
        ssize_t got = pread(c.fd, record.data() + done, record.size() - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failHostError(errno, c.name);
        }
        if (got == 0) {
            // The file has shrunk since it was opened.
            throw Failure{failurePastEnd, c.name.text() + " (record " + std::to_string(number) + ")"};
        }
        done += static_cast<std::size_t>(got);
    }
    return record;
}

void fileRename(std::string_view from, std::string_view to) {
    stepBoundary();
    DosName source = checkedDosName(from);
    // The new name stays on the drive of the old one; naming the other drive is refused.
    std::optional<DosName> target = parseDosName(to);
    if (!target || (startsWithDrive(to) && target->drive != source.drive)) {
        throw Failure{failureBadFileName, std::string(to)};
    }
    target->drive = source.drive;
    LocatedFile old = locateFile(source);
    if (!old.exists || old.isDirectory) {
        throw Failure{failureFileNotFound, source.text()};
    }
    if (locateFile(*target).exists) {
        throw Failure{failureFileExists, target->text()};
    }
    std::string newPath = driveHostDirectory(target->drive) + "/" + hostNameOf(*target);
    if (renameat2(AT_FDCWD, old.path.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) {
            throw Failure{failureFileExists, target->text()};
        }
        if (errno != EINVAL && errno != ENOSYS) {
            failHostError(errno, source);
        }
        // A file system without the no-replace form: the check above has already been made.
        if (rename(old.path.c_str(), newPath.c_str()) != 0) {
            failHostError(errno, source);
        }
    }
}

bool fileExists(std::string_view name) {
    stepBoundary();
    LocatedFile located = locateFile(checkedDosName(name));
    return located.exists && !located.isDirectory;
}

bool fileIsFolder(std::string_view name) {
    stepBoundary();
    LocatedFile located = locateFile(checkedDosName(name));
    return located.exists && located.isDirectory;
}

void reportUnwritableDrive(char drive, const Failure& failure) {
    const char* state = failure.number == failureDiskFull ? "is full" : "cannot be written";
    std::fprintf(stderr, "navigator: drive %c: (%s) %s: %s\n", drive, driveDirectory(drive).c_str(), state,
                 failureReport(failure).c_str());
}

std::vector<std::string> fileNames(std::string_view pattern) {
    stepBoundary();
    const std::optional<DirPattern> parsed = parseDirPattern(pattern, DirExtension::AsWritten);
    if (!parsed) throw Failure{failureBadFileName, std::string(pattern)};
    std::vector<std::string> names;
    for (const DriveEntry& entry : listDrive(*parsed))
        if (!entry.isDirectory) names.push_back(entry.name.text());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace platform
