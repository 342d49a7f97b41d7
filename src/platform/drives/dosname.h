// MS-DOS file names on drives A: and B:, and their form on the host.
//
// A DOS name is a drive letter (A: when none is given), a base of 1 to 8 bytes and an extension of
// 0 to 3 bytes. Its bytes are letters, digits, the punctuation DOS allows in names, half-width
// katakana and whole Shift-JIS double-byte characters; ASCII letters are kept in upper case. On
// the host the file carries the same name converted to UTF-8, so that people see a readable name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "../common/shiftjis.h"
#include "../text.h"

namespace platform {

struct DosName {
    char drive = 'A';
    std::string base;       // Shift-JIS bytes, ASCII letters upper case
    std::string extension;  // may be empty

    // "BASE.EXT", or "BASE" without an extension.
    std::string fileName() const;
    // "A:BASE.EXT": the form used in messages and failure details.
    std::string text() const;
};

enum class DriveLetter { Allowed, Refused };

// The DOS name a text stands for, or nothing when it is not a valid DOS name.
std::optional<DosName> parseDosName(std::string_view text, DriveLetter driveLetter = DriveLetter::Allowed);
// As parseDosName, but a text that is not a valid DOS name fails with 52 naming the text.
DosName checkedDosName(std::string_view text);

// The host file name (UTF-8) under which a DOS name is created.
std::string hostNameOf(const DosName& name);
// The DOS name a host directory entry answers to on a drive, or nothing when the host name is not
// a valid DOS name (such files are invisible on the drive). Host names are taken as UTF-8, or as
// Shift-JIS bytes when they are not valid UTF-8.
std::optional<DosName> dosNameOfHostName(std::string_view hostName, char drive);

}  // namespace platform
