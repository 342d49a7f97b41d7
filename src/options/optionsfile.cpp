#include "optionsfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <ini.h>

namespace options {

namespace {

// inih reads the lines through this reader, which counts them, so that every entry and every
// error can name its line. Leading blanks are dropped: inih would take an indented line for the
// continuation of the value before it, where a user means an option of its own.
struct LineReader {
    std::FILE* file;
    int line = 0;
    bool tooLong = false;
    int sectionLine = 0;  // the first line that starts a [section]
    char* buffer = nullptr;
    std::size_t capacity = 0;
};

char* readLine(char* into, int room, void* stream) {
    auto& reader = *static_cast<LineReader*>(stream);
    ssize_t length = ::getline(&reader.buffer, &reader.capacity, reader.file);
    if (length < 0) return nullptr;
    ++reader.line;
    const char* start = reader.buffer;
    while (*start == ' ' || *start == '\t') ++start;
    if (*start == '[' && !reader.sectionLine) reader.sectionLine = reader.line;
    std::size_t kept = std::strlen(start);
    if (kept >= static_cast<std::size_t>(room)) {
        // inih would cut the line and read its rest as another: the file ends here with an error.
        reader.tooLong = true;
        return nullptr;
    }
    std::memcpy(into, start, kept + 1);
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

}  // namespace

std::optional<FileContents> readOptionsFile(const std::string& path, MissingFile missing) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), std::fclose);
    if (!file) {
        if (errno == ENOENT && missing == MissingFile::Allowed) return std::nullopt;
        throw FileUnreadable("cannot read the options file " + path + ": " + std::strerror(errno));
    }
    LineReader reader{file.get()};
    Collected collected{&reader, {}};
    int status = ini_parse_stream(readLine, &reader, takeEntry, &collected);
    std::free(reader.buffer);
    if (std::ferror(file.get()))
        throw FileUnreadable("cannot read the options file " + path + ": " + std::strerror(errno));
    if (status < 0) throw FileUnreadable("cannot read the options file " + path + ": out of memory");

    // The first error in the file's order; the entries after it are not taken.
    int errorLine = 0;
    std::string error;
    auto note = [&](int line, const char* what) {
        if (line > 0 && (errorLine == 0 || line < errorLine)) errorLine = line, error = what;
    };
    note(status, "not an option: write one 'name = value' a line (a line starting with # is a comment)");
    note(reader.sectionLine, "the options file has no sections: write its options without a [section] line");
    if (reader.tooLong) note(reader.line, "the line is too long (198 characters at most)");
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
