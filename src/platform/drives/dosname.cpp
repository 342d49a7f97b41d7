#include "dosname.h"

#include <iconv.h>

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

std::optional<std::string> convert(const char* to, const char* from, std::string_view input) {
    // ASCII is the same in both; most names need no converter at all.
    bool ascii = true;
    for (char c : input) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (ascii) {
        return std::string(input);
    }
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string output(input.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    if (result != static_cast<std::size_t>(-1)) {
        result = iconv(converter, nullptr, nullptr, &out, &outLeft);
    }
    iconv_close(converter);
    // A conversion that replaced or dropped anything is refused as well: names must round-trip.
    if (result != 0 || inLeft != 0) {
        return std::nullopt;
    }
    output.resize(output.size() - outLeft);
    return output;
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
    if (!strictUtf8FromShiftJis(name.fileName())) {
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

std::optional<std::string> strictUtf8FromShiftJis(std::string_view shiftJis) {
    return convert("UTF-8", "CP932", shiftJis);
}

std::optional<std::string> strictShiftJisFromUtf8(std::string_view utf8) { return convert("CP932", "UTF-8", utf8); }

}  // namespace platform
