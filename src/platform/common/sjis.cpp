// Conversion between the UTF-8 of source literals and host texts and the Shift-JIS (CP932) of the
// text plane and the system's files, through glibc's iconv.
//
// The two separator characters 0x86 0xA2 and 0x86 0xA3 of the PC-98 character set have no CP932
// form. They stand for "╌" (U+254C) and "═" (U+2550) in UTF-8, two box-drawing characters that CP932
// lacks, so both directions map them without clashing with any real Shift-JIS character.
#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "../text.h"
#include "shiftjis.h"

namespace platform {

namespace {

constexpr std::string_view separatorAUtf8 = "\u254C";
constexpr std::string_view separatorBUtf8 = "\u2550";
constexpr std::string_view separatorASjis = "\x86\xA2";
constexpr std::string_view separatorBSjis = "\x86\xA3";

// Literals are converted again and again (every panel refresh writes the same labels), so
// conversions are kept. The cap keeps a program that converts ever new texts from growing without
// end.
constexpr std::size_t conversionCacheLimit = 4096;

class Converter {
public:
    Converter(const char* to, const char* from) : handle(iconv_open(to, from)) {
        if (handle == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(handle); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of `input` as it can and appends it to `output`. Returns the number of bytes
    // of `input` consumed; stops before an unconvertible or incomplete sequence.
    std::size_t convert(std::string_view input, std::string& output) {
        std::size_t inexact = 0;
        return run(input, output, inexact);
    }

    // The whole of `input` converted, or nothing when any of it does not convert or converts only
    // approximately.
    std::optional<std::string> convertExactly(std::string_view input) {
        std::string output;
        std::size_t inexact = 0;
        if (run(input, output, inexact) != input.size() || inexact != 0) return std::nullopt;
        return output;
    }

private:
    std::size_t run(std::string_view input, std::string& output, std::size_t& inexact) {
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            std::size_t result = iconv(handle, &in, &inLeft, &out, &outLeft);
            output.append(buffer, out - buffer);
            if (result != static_cast<std::size_t>(-1)) inexact += result;
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) break;
        }
        return input.size() - inLeft;
    }

    iconv_t handle;
};

Converter& toSjis() {
    static Converter converter("CP932", "UTF-8");
    return converter;
}

Converter& fromSjis() {
    static Converter converter("UTF-8", "CP932");
    return converter;
}

bool isAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}


std::string convertToSjis(std::string_view utf8) {
    std::string result;
    while (!utf8.empty()) {
        utf8.remove_prefix(toSjis().convert(utf8, result));
        if (utf8.empty()) break;
        if (utf8.starts_with(separatorAUtf8)) {
            result += separatorASjis;
            utf8.remove_prefix(separatorAUtf8.size());
        } else if (utf8.starts_with(separatorBUtf8)) {
            result += separatorBSjis;
            utf8.remove_prefix(separatorBUtf8.size());
        } else {
            result += '?';
            utf8.remove_prefix(std::min(utf8.size(), utf8Length(static_cast<unsigned char>(utf8[0]))));
        }
    }
    return result;
}

}  // namespace

// Looked up by the text itself, so that a hit builds no key.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

std::string sjis(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    static std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> cache;
    if (auto found = cache.find(utf8); found != cache.end()) return found->second;
    std::string result = convertToSjis(utf8);
    if (cache.size() >= conversionCacheLimit) cache.clear();
    cache.emplace(std::string(utf8), result);
    return result;
}

std::string utf8FromSjis(std::string_view shiftJis) {
    if (isAscii(shiftJis)) return std::string(shiftJis);
    std::string result;
    while (!shiftJis.empty()) {
        shiftJis.remove_prefix(fromSjis().convert(shiftJis, result));
        if (shiftJis.empty()) break;
        if (shiftJis.starts_with(separatorASjis)) {
            result += separatorAUtf8;
            shiftJis.remove_prefix(2);
        } else if (shiftJis.starts_with(separatorBSjis)) {
            result += separatorBUtf8;
            shiftJis.remove_prefix(2);
        } else {
            // An undefined double-byte code counts as one character, so that its trail byte is not
            // read as a character of its own.
            bool pair = shiftJis.size() >= 2 && isShiftJisLeadByte(static_cast<unsigned char>(shiftJis[0])) &&
                        isShiftJisTrailByte(static_cast<unsigned char>(shiftJis[1]));
            result += '?';
            shiftJis.remove_prefix(pair ? 2 : 1);
        }
    }
    return result;
}

// ASCII is the same in both; most names need no converter at all.
std::optional<std::string> strictUtf8FromShiftJis(std::string_view shiftJis) {
    if (isAscii(shiftJis)) return std::string(shiftJis);
    return fromSjis().convertExactly(shiftJis);
}

std::optional<std::string> strictShiftJisFromUtf8(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    return toSjis().convertExactly(utf8);
}

}  // namespace platform
