#include "dirpattern.h"
#include "drives.h"

namespace platform {

namespace {

// The template of one part: its bytes (ASCII letters in upper case), "?" for each wildcard
// place, blanks after it.
std::optional<std::string> partTemplate(std::string_view part, std::size_t width) {
    std::string result;
    for (std::size_t i = 0; i < part.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(part[i]);
        if (byte == '*') {
            result.resize(std::max(result.size(), width), '?');
            break;
        }
        if (isShiftJisLeadByte(byte) && i + 1 < part.size()) {
            result += part.substr(i, 2);
            ++i;
        } else {
            result += static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
        }
    }
    if (result.size() > width) {
        return std::nullopt;
    }
    result.resize(width, ' ');
    return result;
}

// Whether a name part fits the template of its part; the part is taken as padded with blanks.
bool fits(const std::string& pattern, std::string_view part) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char byte = i < part.size() ? part[i] : ' ';
        if (pattern[i] != '?' && pattern[i] != byte) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool DirPattern::matches(const DosName& name) const {
    return fits(base, name.base) && fits(extension, name.extension);
}

std::optional<DirPattern> parseDirPattern(std::string_view text, DirExtension extension) {
    DirPattern pattern;
    if (startsWithDrive(text)) {
        pattern.drive = driveOfLetter(text[0]);
        if (pattern.drive == 0) {
            return std::nullopt;
        }
        text.remove_prefix(2);
    }
    if (text.empty()) {
        text = "*.*";
    }
    // The bytes other than the wildcards must be those of a DOS name: try the pattern with each
    // wildcard standing for a letter.
    std::string probe(text);
    for (char& c : probe) {
        if (c == '*' || c == '?') {
            c = 'X';
        }
    }
    if (!parseDosName(probe, DriveLetter::Refused)) {
        return std::nullopt;
    }
    std::size_t dot = text.find('.');
    std::string_view basePart = text.substr(0, dot);
    std::string_view extensionPart = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    if (dot == std::string_view::npos && extension == DirExtension::AnyWhenOmitted) {
        extensionPart = "*";
    }
    std::optional<std::string> baseTemplate = partTemplate(basePart, 8);
    std::optional<std::string> extensionTemplate = partTemplate(extensionPart, 3);
    if (!baseTemplate || !extensionTemplate) {
        return std::nullopt;
    }
    pattern.base = *baseTemplate;
    pattern.extension = *extensionTemplate;
    return pattern;
}

}  // namespace platform
