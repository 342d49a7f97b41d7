// DOS wildcard patterns over 8.3 names: "*" fills the rest of the base or extension with "?",
// and "?" matches any one byte, the blank padding of a shorter name included.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dosname.h"

namespace platform {

// DIR takes a pattern without an extension as any extension ("D*" lists D*.*); elsewhere the
// extension is as written ("D*" then matches only names without one).
enum class DirExtension { AnyWhenOmitted, AsWritten };

struct DirPattern {
    char drive = 'A';
    std::string base;       // 8 bytes
    std::string extension;  // 3 bytes

    bool matches(const DosName& name) const;
};

// The pattern of a text such as "A:D*", "*.HEX" or "" (everything), or nothing when it holds
// bytes no DOS name may hold.
std::optional<DirPattern> parseDirPattern(std::string_view text, DirExtension extension = DirExtension::AnyWhenOmitted);

}  // namespace platform
