// The options file: the long options a user keeps instead of giving them at every start, one
// "name = value" a line, read with inih. What the names and values mean is the option table's
// (optiontable.h, main.cpp): this file only reads them.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace options {

struct FileEntry {
    int line;
    std::string name, value;
};

// What a file holds up to its first error, and that error ("PATH:LINE: ..."), if there is one.
struct FileContents {
    std::vector<FileEntry> entries;
    std::string error;
};

// Why a file could not be read at all ("cannot read the options file PATH: ...").
struct FileUnreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class MissingFile { Allowed, Unreadable };

// The file's entries in their order, or none when the file does not exist and may be missing. A
// path that names no regular file, or a file of more than 64 KiB, is FileUnreadable.
std::optional<FileContents> readOptionsFile(const std::string& path, MissingFile missing);
// The entries of the bytes of an options file read from PATH (which its error names).
FileContents optionsOfText(std::string_view bytes, const std::string& path);

// Where the user's options file lives: $XDG_CONFIG_HOME/navigator/navigator.conf, or
// ~/.config/navigator/navigator.conf.
std::string defaultOptionsFile();

}  // namespace options
