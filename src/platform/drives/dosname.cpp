#include "dosname.h"

#include <cerrno>
#include <cstring>

#include "../failure.h"
#include "drives.h"

namespace platform {

namespace {

constexpr std::size_t maxBaseBytes = 8;
constexpr std::size_t maxExtensionBytes = 3;

bool isHalfWidthKatakana(unsigned char byte) { return byte >= 0xA1 && byte <= 0xDF; }

bool isAllowedAscii(unsigned char byte) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
        return true;
    }
    return byte != 0 && std::strchr("!#$%&'()-@^_`{}~", byte) != nullptr;
}

// Some characters have two Shift-JIS codes (the NEC-selected and the IBM extensions, 0xED40-0xEEFC
// beside 0xFA40-0xFC4B, and the NEC row 0x8790-0x879C beside JIS X 0208) but one Unicode form, so
// both codes reach the same host file. Each name part is put into the one code the way back from
// Unicode gives, the code a listing of the host directory reads, so a name lists exactly as it
// was opened. False when a character has no Unicode form at all.
bool normaliseCodes(std::string& part) {
    std::optional<std::string> utf8 = strictUtf8FromShiftJis(part);
    if (!utf8) {
        return false;
    }
    std::optional<std::string> shiftJis = strictShiftJisFromUtf8(*utf8);
    if (!shiftJis) {
        return false;
    }
    part = *shiftJis;
    return true;
}

}  // namespace

std::string DosName::fileName() const { return extension.empty() ? base : base + "." + extension; }

std::string DosName::text() const { return std::string(1, drive) + ":" + fileName(); }

std::optional<DosName> parseDosName(std::string_view text, DriveLetter driveLetter) {
    DosName name;
    if (startsWithDrive(text)) {
        if (driveLetter == DriveLetter::Refused) {
            return std::nullopt;
        }
        name.drive = driveOfLetter(text[0]);
        if (name.drive == 0) {
            return std::nullopt;
        }
        text.remove_prefix(2);
    }
    bool inExtension = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        std::string& part = inExtension ? name.extension : name.base;
        std::size_t limit = inExtension ? maxExtensionBytes : maxBaseBytes;
        if (byte == '.') {
            if (inExtension) {
                return std::nullopt;
            }
            inExtension = true;
            continue;
        }
        if (isShiftJisLeadByte(byte)) {
            // The pair is kept whole: its trail byte may look like an ASCII letter or a backslash,
            // and it is neither case-folded nor taken for a separator.
            if (i + 1 >= text.size() || !isShiftJisTrailByte(static_cast<unsigned char>(text[i + 1]))) {
                return std::nullopt;
            }
            part += text.substr(i, 2);
            ++i;
        } else if (isHalfWidthKatakana(byte)) {
            part += static_cast<char>(byte);
        } else if (isAllowedAscii(byte)) {
            part += static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
        } else {
            return std::nullopt;
        }
        if (part.size() > limit) {
            return std::nullopt;
        }
    }
    if (name.base.empty()) {
        return std::nullopt;
    }
    // Characters of the user-defined and unassigned areas that have no Unicode form cannot be
    // given a host name.
    if (!normaliseCodes(name.base) || !normaliseCodes(name.extension)) {
        return std::nullopt;
    }
    return name;
}

DosName checkedDosName(std::string_view text) {
    std::optional<DosName> name = parseDosName(text);
    if (!name) {
        throw Failure{failureBadFileName, std::string(text)};
    }
    return *name;
}

std::string hostNameOf(const DosName& name) {
    // parseDosName has already checked that the name converts.
    return strictUtf8FromShiftJis(name.fileName()).value_or(name.fileName());
}

std::optional<DosName> dosNameOfHostName(std::string_view hostName, char drive) {
    std::optional<std::string> shiftJis = strictShiftJisFromUtf8(hostName);
    std::optional<DosName> name = parseDosName(shiftJis ? *shiftJis : hostName, DriveLetter::Refused);
    if (name) {
        name->drive = drive;
    }
    return name;
}

}  // namespace platform
