// Making AIS sentences for the tests: a message's fields written bit by bit, armoured into six-bit
// characters and wrapped in one or more sentences with their checksums.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace aistest {

// A message's bits as '0' and '1' characters, written field by field.
struct BitWriter {
    std::string bits;

    // At most 64 bits.
    BitWriter& number(long long value, int width) {
        for (int bit = width - 1; bit >= 0; --bit) bits += (static_cast<unsigned long long>(value) >> bit) & 1 ? '1' : '0';
        return *this;
    }
    // Six-bit text, filled up with '@' to `characters`.
    BitWriter& text(const std::string& value, int characters) {
        static const std::string alphabet = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_ !\"#$%&'()*+,-./0123456789:;<=>?";
        for (int i = 0; i < characters; ++i)
            number(i < static_cast<int>(value.size()) ? static_cast<long long>(alphabet.find(value[i])) : 0, 6);
        return *this;
    }
    BitWriter& zeros(int width) {
        bits.append(static_cast<std::size_t>(width), '0');
        return *this;
    }
};

// The payload characters of some bits and the fill bits that make them whole characters.
struct Armoured {
    std::string characters;
    int fillBits = 0;
};

inline Armoured armour(std::string bits) {
    Armoured armoured;
    armoured.fillBits = static_cast<int>((6 - bits.size() % 6) % 6);
    bits.append(armoured.fillBits, '0');
    for (std::size_t i = 0; i < bits.size(); i += 6) {
        const int value = std::stoi(bits.substr(i, 6), nullptr, 2);
        armoured.characters += static_cast<char>(value < 40 ? value + 48 : value + 56);
    }
    return armoured;
}

// The body between '!' and '*' with its checksum.
inline std::string withChecksum(const std::string& body) {
    unsigned char sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char text[4];
    std::snprintf(text, sizeof text, "%02X", sum);
    return "!" + body + "*" + text;
}

inline std::string fragment(const std::string& address, int count, int number, const std::string& sequence,
                            const std::string& channel, const std::string& characters, int fillBits) {
    return withChecksum(address + "," + std::to_string(count) + "," + std::to_string(number) + "," + sequence + "," +
                        channel + "," + characters + "," + std::to_string(fillBits));
}

// A message in one sentence.
inline std::string sentence(const std::string& bits, const std::string& address = "AIVDM",
                            const std::string& channel = "A") {
    const Armoured armoured = armour(bits);
    return fragment(address, 1, 1, "", channel, armoured.characters, armoured.fillBits);
}

// A message in as many sentences as it takes at `perFragment` characters each.
inline std::vector<std::string> sentences(const std::string& bits, std::size_t perFragment,
                                          const std::string& sequence = "3", const std::string& channel = "B") {
    const Armoured armoured = armour(bits);
    const int count = static_cast<int>((armoured.characters.size() + perFragment - 1) / perFragment);
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(fragment("AIVDM", count, i + 1, sequence, channel, armoured.characters.substr(i * perFragment, perFragment),
                                 i + 1 == count ? armoured.fillBits : 0));
    return lines;
}

// A class A position report (type 1, 2 or 3) of 168 bits.
struct ClassAPosition {
    int type = 1;
    std::uint32_t mmsi = 211000001;
    int status = 0, speed = 100, course = 900, heading = 90, second = 30;
    bool accurate = true;
    long long longitude = 10 * 600000, latitude = 50 * 600000;  // 1/10000 minute
};

inline std::string bitsOf(const ClassAPosition& report) {
    BitWriter writer;
    writer.number(report.type, 6).zeros(2).number(report.mmsi, 30).number(report.status, 4).number(-128, 8);
    writer.number(report.speed, 10).number(report.accurate, 1).number(report.longitude, 28).number(report.latitude, 27);
    writer.number(report.course, 12).number(report.heading, 9).number(report.second, 6).zeros(2 + 3 + 1 + 19);
    return writer.bits;
}

// A class B position report (type 18) of 168 bits.
inline std::string classBPosition(std::uint32_t mmsi, int speed, int course, long long longitude, long long latitude) {
    BitWriter writer;
    writer.number(18, 6).zeros(2).number(mmsi, 30).zeros(8).number(speed, 10).zeros(1).number(longitude, 28);
    writer.number(latitude, 27).number(course, 12).number(511, 9).number(60, 6).zeros(2 + 7 + 20);
    return writer.bits;
}

}  // namespace aistest
