#include "optionsfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <ini.h>

namespace options {

namespace {

// A user's options file holds a few lines; a file of more than this is no options file, and the
// bound keeps what the start reads and keeps small whatever the path names.
constexpr std::size_t mostFileBytes = 64 * 1024;

// inih reads the lines through this reader, which takes them from the file's bytes in memory and
// counts them, so that every entry and every error can name its line. Leading blanks are dropped:
// inih would take an indented line for the continuation of the value before it, where a user means
// an option of its own.
struct LineReader {
    std::string_view rest;
    int line = 0;
    int tooLongLine = 0;  // the first line longer than inih takes
    int nulLine = 0;      // the first line with a NUL byte, which is no text
    int sectionLine = 0;  // the first line that starts a [section]
};

char* readLine(char* into, int room, void* stream) {
    auto& reader = *static_cast<LineReader*>(stream);
    if (reader.rest.empty()) return nullptr;
    ++reader.line;
    const std::size_t end = std::min(reader.rest.find('\n'), reader.rest.size() - 1);
    std::string_view line = reader.rest.substr(0, end + 1);
    reader.rest.remove_prefix(end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.empty() && line.front() == '[' && !reader.sectionLine) reader.sectionLine = reader.line;
    if (line.find('\0') != std::string_view::npos) {
        // inih would take the line up to its NUL: the file ends here with an error.
        reader.nulLine = reader.line;
        return nullptr;
    }
    if (line.size() >= static_cast<std::size_t>(room)) {
        // inih would cut the line and read its rest as another: the file ends here with an error.
        reader.tooLongLine = reader.line;
        return nullptr;
    }
    std::memcpy(into, line.data(), line.size());
    into[line.size()] = '\0';
    return into;
}

struct Collected {
    LineReader* reader;
    FileContents contents;
};

int takeEntry(void* user, const char*, const char* name, const char* value) {
    auto& collected = *static_cast<Collected*>(user);
    collected.contents.entries.push_back({collected.reader->line, name, value});
    return 1;
}

// The bytes of the options file: a regular file only, and of mostFileBytes at most, read without
// waiting (a FIFO or a device would hold the start, or feed it without end).
std::optional<std::string> fileBytes(const std::string& path, MissingFile missing) {
    auto unreadable = [&](const std::string& why) {
        return FileUnreadable("cannot read the options file " + path + ": " + why);
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT && missing == MissingFile::Allowed) return std::nullopt;
        throw unreadable(std::strerror(errno));
    }
    struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    } closing{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw unreadable(std::strerror(errno));
    if (S_ISDIR(status.st_mode)) throw unreadable(std::strerror(EISDIR));
    if (!S_ISREG(status.st_mode))
        throw unreadable("it is no regular file (a FIFO, a device or a socket): an options file is a file of text");
    const std::string tooLarge = "it is larger than 64 KiB (an options file holds a few lines)";
    if (static_cast<unsigned long long>(status.st_size) > mostFileBytes) throw unreadable(tooLarge);
    // One byte more than the bound tells a file that grew after it was looked at.
    std::string bytes(mostFileBytes + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw unreadable(std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > mostFileBytes) throw unreadable(tooLarge);
    bytes.resize(got);
    return bytes;
}

}  // namespace

std::optional<FileContents> readOptionsFile(const std::string& path, MissingFile missing) {
    const std::optional<std::string> bytes = fileBytes(path, missing);
    if (!bytes) return std::nullopt;
    return optionsOfText(*bytes, path);
}

FileContents optionsOfText(std::string_view bytes, const std::string& path) {
    LineReader reader{bytes};
    Collected collected{&reader, {}};
    const int status = ini_parse_stream(readLine, &reader, takeEntry, &collected);
    if (status < 0) throw FileUnreadable("cannot read the options file " + path + ": out of memory");

    // The first error in the file's order; the entries after it are not taken.
    int errorLine = 0;
    std::string error;
    auto note = [&](int line, const char* what) {
        if (line > 0 && (errorLine == 0 || line < errorLine)) errorLine = line, error = what;
    };
    note(status, "not an option: write one 'name = value' a line (a line starting with # is a comment)");
    note(reader.sectionLine, "the options file has no sections: write its options without a [section] line");
    note(reader.tooLongLine, "the line is too long (198 characters at most)");
    note(reader.nulLine, "the line holds a NUL byte: an options file is text");
    if (errorLine) {
        std::erase_if(collected.contents.entries, [&](const FileEntry& entry) { return entry.line >= errorLine; });
        collected.contents.error = path + ":" + std::to_string(errorLine) + ": " + error;
    }
    return collected.contents;
}

std::string defaultOptionsFile() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.config";
    else base = ".config";
    return base + "/navigator/navigator.conf";
}

}  // namespace options
