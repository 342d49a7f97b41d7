// The envelope of an NMEA 0183 sentence, for every part that reads or makes one (the readers of
// the GPS and of AIS, the simulated receiver, the steering output): a start character ('$' for a
// sentence, '!' for an encapsulated one), the body, and '*' with the checksum in two hexadecimal
// digits.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A line longer than this is no sentence of any receiver (the standard allows 82 characters, a
// few receivers go a little beyond): it is dropped whole rather than cut into something that
// parses.
constexpr std::size_t maxSentenceBytes = 255;

// The value of a hexadecimal digit (either case), or -1.
inline int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The checksum of the characters between the start character and '*': all of them XOR-ed together.
inline unsigned char sentenceChecksum(std::string_view body) {
    unsigned char sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    return sum;
}

// The sentence `body` in its envelope: the start character, the body, '*', the checksum in
// capitals, CR LF.
inline std::string sentenceLine(char start, std::string_view body) {
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sentenceChecksum(body));
    std::string line(1, start);
    line += body;
    line += tail;
    return line;
}

// Where the line's last start character stands, or npos. A replay hands every reader each line of
// hundreds of thousands; the C library's backward search goes many bytes a step where the string
// view's looks at one.
inline std::size_t lastStart(std::string_view line, char start) {
    const void* found = line.empty() ? nullptr : memrchr(line.data(), start, line.size());
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - line.data()) : std::string_view::npos;
}

// How strictly a reader takes the envelope.
struct EnvelopeRules {
    char start = '$';
    // Without it, a sentence without '*' is taken as it stands (old receivers send none).
    bool checksumRequired = false;
    // With it, fields that some receivers add after the checksum (",signal strength,time") are
    // left out; without it, nothing but blanks may follow the checksum.
    bool fieldsAfterChecksum = false;
};

// The body of the sentence that starts at the line's last start character, without its checksum,
// when the checksum is right (or, where the rules allow, absent); nothing otherwise. Blanks and
// tabs after the sentence are left out. (Inline, as the rest of this header: the logic's own
// tools and probes use it without the platform's library.)
inline std::optional<std::string_view> checkedBody(std::string_view line, const EnvelopeRules& rules) {
    const std::size_t start = lastStart(line, rules.start);
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view sentence = line.substr(start + 1);
    const std::size_t star = sentence.find('*');
    if (star == std::string_view::npos) {
        if (rules.checksumRequired) return std::nullopt;
        while (!sentence.empty() && (sentence.back() == ' ' || sentence.back() == '\t')) sentence.remove_suffix(1);
        return sentence;
    }
    if (sentence.size() < star + 3) return std::nullopt;
    const int high = hexDigit(sentence[star + 1]), low = hexDigit(sentence[star + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const std::string_view after = sentence.substr(star + 3);
    const std::size_t extra = after.find_first_not_of(" \t");
    if (extra != std::string_view::npos && !(rules.fieldsAfterChecksum && after[0] == ','))
        return std::nullopt;
    const std::string_view body = sentence.substr(0, star);
    if (sentenceChecksum(body) != high * 16 + low) return std::nullopt;
    return body;
}

}  // namespace platform
