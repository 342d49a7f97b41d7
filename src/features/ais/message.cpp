// The bit layouts of the AIS messages kept by the navigator.
#include "message.h"

namespace ais {

namespace {

// The fields of a payload, read by bit offset and width as the message tables give them.

// Up to 32 bits from `start` on, as an unsigned number. Bits past the message read as zero.
std::uint32_t unsignedAt(const Payload& bits, unsigned start, unsigned width) {
    const unsigned first = start / 8, last = (start + width - 1) / 8;
    std::uint64_t value = 0;
    for (unsigned byte = first; byte <= last; ++byte)
        value = value << 8 | (byte < bits.bytes.size() ? bits.bytes[byte] : 0);
    value >>= (last + 1) * 8 - (start + width);
    return static_cast<std::uint32_t>(value & ((std::uint64_t{1} << width) - 1));
}

// The same as a two's complement number.
std::int32_t signedAt(const Payload& bits, unsigned start, unsigned width) {
    const std::uint32_t value = unsignedAt(bits, start, width);
    const std::uint32_t sign = std::uint32_t{1} << (width - 1);
    return static_cast<std::int32_t>(value ^ sign) - static_cast<std::int32_t>(sign);
}

int numberAt(const Payload& bits, unsigned start, unsigned width) {
    return static_cast<int>(unsignedAt(bits, start, width));
}

// Up to `count` six-bit characters, as they are: the text ends at the first '@' (no character).
std::string untrimmedTextAt(const Payload& bits, unsigned start, unsigned count) {
    std::string text;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned value = unsignedAt(bits, start + 6 * i, 6);
        if (value == 0) break;
        text += static_cast<char>(value < 32 ? value + 64 : value);
    }
    return text;
}

std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A text field as it is kept: blanks pad it as '@' does.
std::string textAt(const Payload& bits, unsigned start, unsigned count) {
    return withoutTrailingBlanks(untrimmedTextAt(bits, start, count));
}

// The lengths in bits a message of each kind must have. Class A positions are 168 bits; some
// transmitters are known to send 163. Static data should be 424 bits; a good many send 420 or 422.
constexpr unsigned positionReportBits = 163;
constexpr unsigned classBPositionBits = 168;
constexpr unsigned extendedClassBBits = 312;
constexpr unsigned staticAndVoyageBits = 420;
constexpr unsigned aidToNavigationBits = 272;
constexpr unsigned staticPartABits = 160, staticPartAMostBits = 168;
constexpr unsigned staticPartBBits = 168;
constexpr unsigned searchAndRescueBits = 168;
constexpr unsigned safetyTextStart = 40;

// An auxiliary craft of a mother ship (98 and seven digits) sends its mother ship's MMSI in place
// of its dimensions.
bool isAuxiliaryCraft(std::uint32_t mmsi) { return mmsi / 10000000 == 98; }

Dimensions dimensionsAt(const Payload& bits, unsigned start) {
    return {numberAt(bits, start, 9), numberAt(bits, start + 9, 9),
            numberAt(bits, start + 18, 6), numberAt(bits, start + 24, 6)};
}

// Longitude (28 bits) and latitude (27 bits) from `start` on.
void positionAt(const Payload& bits, unsigned start, ReportedPosition& position) {
    position.longitude = signedAt(bits, start, 28);
    position.latitude = signedAt(bits, start + 28, 27);
}

// The fields of movement and position that all the position reports have in one layout, from the
// speed on; the class A report has its navigational status and rate of turn before them, class B
// eight bits of its own.
void decodeMovementAndPosition(const Payload& bits, unsigned speedAt, Message& message) {
    Movement movement;
    movement.speed = numberAt(bits, speedAt, 10);
    movement.course = numberAt(bits, speedAt + 66, 12);
    movement.heading = numberAt(bits, speedAt + 78, 9);
    ReportedPosition position;
    position.accurate = unsignedAt(bits, speedAt + 10, 1) != 0;
    positionAt(bits, speedAt + 11, position);
    position.second = numberAt(bits, speedAt + 87, 6);
    message.movement = movement;
    message.position = position;
}

// Types 1, 2 and 3: the class A position report.
bool decodeClassAPosition(const Payload& bits, Message& message) {
    if (bits.bitCount < positionReportBits) return false;
    decodeMovementAndPosition(bits, 50, message);
    message.movement->navigationStatus = numberAt(bits, 38, 4);
    return true;
}

// Types 18 and 19: the class B position report.
void decodeClassBPosition(const Payload& bits, Message& message) { decodeMovementAndPosition(bits, 46, message); }

// Type 5: class A static and voyage related data.
bool decodeStaticAndVoyage(const Payload& bits, Message& message) {
    if (bits.bitCount < staticAndVoyageBits) return false;
    message.particulars.callSign = textAt(bits, 70, 7);
    message.particulars.name = textAt(bits, 112, 20);
    message.particulars.shipType = numberAt(bits, 232, 8);
    message.particulars.dimensions = dimensionsAt(bits, 240);
    return true;
}

// Type 19: the extended class B position report, with the vessel's name, type and size.
bool decodeExtendedClassB(const Payload& bits, Message& message) {
    if (bits.bitCount < extendedClassBBits) return false;
    decodeClassBPosition(bits, message);
    message.particulars.name = textAt(bits, 143, 20);
    message.particulars.shipType = numberAt(bits, 263, 8);
    message.particulars.dimensions = dimensionsAt(bits, 271);
    return true;
}

// Type 21: an aid to navigation, a buoy, a beacon or a mark (real, or virtual: only sent).
bool decodeAidToNavigation(const Payload& bits, Message& message) {
    if (bits.bitCount < aidToNavigationBits) return false;
    message.aidType = numberAt(bits, 38, 5);
    std::string name = untrimmedTextAt(bits, 43, 20);
    // A name of all twenty characters goes on in the extension after the fixed fields.
    if (name.size() == 20 && bits.bitCount > aidToNavigationBits)
        name += untrimmedTextAt(bits, aidToNavigationBits, (bits.bitCount - aidToNavigationBits) / 6);
    message.particulars.name = withoutTrailingBlanks(name);
    ReportedPosition position;
    position.accurate = unsignedAt(bits, 163, 1) != 0;
    positionAt(bits, 164, position);
    position.second = numberAt(bits, 253, 6);
    message.position = position;
    message.particulars.dimensions = dimensionsAt(bits, 219);
    return true;
}

// Type 9: a search and rescue aircraft's position report.
bool decodeSearchAndRescue(const Payload& bits, Message& message) {
    if (bits.bitCount < searchAndRescueBits) return false;
    message.altitude = numberAt(bits, 38, 12);
    Movement movement;
    movement.speed = numberAt(bits, 50, 10);
    movement.course = numberAt(bits, 116, 12);
    ReportedPosition position;
    position.accurate = unsignedAt(bits, 60, 1) != 0;
    positionAt(bits, 61, position);
    position.second = numberAt(bits, 128, 6);
    message.movement = movement;
    message.position = position;
    return true;
}

// Type 14: a safety-related broadcast, text to the end of the message.
bool decodeSafetyText(const Payload& bits, Message& message) {
    if (bits.bitCount < safetyTextStart) return false;
    message.safetyText = textAt(bits, safetyTextStart, (bits.bitCount - safetyTextStart) / 6);
    return true;
}

// Type 24: class B static data, in two parts sent apart.
bool decodeStaticDataReport(const Payload& bits, Message& message) {
    if (bits.bitCount < 40) return false;
    switch (unsignedAt(bits, 38, 2)) {
    case 0:
        if (bits.bitCount < staticPartABits || bits.bitCount > staticPartAMostBits) return false;
        message.part = ReportPart::A;
        message.particulars.name = textAt(bits, 40, 20);
        return true;
    case 1:
        if (bits.bitCount < staticPartBBits) return false;
        message.part = ReportPart::B;
        message.particulars.shipType = numberAt(bits, 40, 8);
        message.particulars.callSign = textAt(bits, 90, 7);
        if (!isAuxiliaryCraft(message.mmsi)) message.particulars.dimensions = dimensionsAt(bits, 132);
        return true;
    default:
        return false;
    }
}

}  // namespace

std::optional<Message> decodeMessage(const Payload& bits) {
    if (bits.bitCount < 38) return std::nullopt;
    Message message;
    message.type = numberAt(bits, 0, 6);
    message.repeat = numberAt(bits, 6, 2);
    message.mmsi = unsignedAt(bits, 8, 30);
    message.source = bits.source;
    bool decoded = true;
    switch (message.type) {
    case 1:
    case 2:
    case 3:
        decoded = decodeClassAPosition(bits, message);
        break;
    case 5:
        decoded = decodeStaticAndVoyage(bits, message);
        break;
    case 9:
        decoded = decodeSearchAndRescue(bits, message);
        break;
    case 14:
        decoded = decodeSafetyText(bits, message);
        break;
    case 18:
        decoded = bits.bitCount >= classBPositionBits;
        if (decoded) decodeClassBPosition(bits, message);
        break;
    case 19:
        decoded = decodeExtendedClassB(bits, message);
        break;
    case 21:
        decoded = decodeAidToNavigation(bits, message);
        break;
    case 24:
        decoded = decodeStaticDataReport(bits, message);
        break;
    default:
        break;
    }
    if (!decoded) return std::nullopt;
    return message;
}

}  // namespace ais
