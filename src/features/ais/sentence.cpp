// Checking AIS sentences and joining their fragments.
#include "sentence.h"

#include <algorithm>

#include "../../platform/nmea.h"

namespace ais {

namespace {

enum Field { Address = 0, FragmentCount, FragmentNumber, Sequence, Channel, Armoured, FillBits, FieldCount };

// The six bits a payload character stands for: '0' to 'W' are 0 to 39, '`' to 'w' are 40 to 63;
// any other character is none.
int sixBitValue(char c) {
    if (c >= '0' && c <= 'W') return c - '0';
    if (c >= '`' && c <= 'w') return c - '`' + 40;
    return -1;
}

// An AIS sentence: '!', the checksum always. Some receivers add fields of their own after the
// checksum (signal strength, a time): they are left out.
constexpr platform::EnvelopeRules aisSentence{'!', true, true};

// Splits the body into its seven fields; false when it has fewer. Some receivers send an eighth
// of their own, which is left out.
bool splitFields(std::string_view body, std::array<std::string_view, FieldCount>& fields) {
    for (std::size_t count = 0; count < FieldCount; ++count) {
        const std::size_t comma = body.find(',');
        fields[count] = body.substr(0, comma);
        if (comma == std::string_view::npos) return count + 1 == FieldCount;
        body.remove_prefix(comma + 1);
    }
    return true;
}

bool isUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// A single digit from `low` to `high`, or -1.
int digitIn(std::string_view field, int low, int high) {
    if (field.size() != 1 || field[0] < '0' || field[0] > '9') return -1;
    const int value = field[0] - '0';
    return value >= low && value <= high ? value : -1;
}

// One checked fragment, before it is joined to the others.
struct Fragment {
    std::array<char, 5> address{};
    Source source = Source::OtherVessel;
    int count = 0, number = 0, fillBits = 0;
    char sequence = 0, channel = 0;
    std::string_view armoured;
};

std::optional<Fragment> fragmentOf(std::string_view line) {
    if (line.size() > platform::maxSentenceBytes) return std::nullopt;
    const std::optional<std::string_view> body = platform::checkedBody(line, aisSentence);
    if (!body) return std::nullopt;
    std::array<std::string_view, FieldCount> fields;
    if (!splitFields(*body, fields)) return std::nullopt;
    const std::string_view address = fields[Address];
    if (address.size() != 5 || !isUpperLetter(address[0]) || !isUpperLetter(address[1]) || address.substr(2, 2) != "VD")
        return std::nullopt;
    Fragment fragment;
    if (address[4] == 'O') {
        fragment.source = Source::OwnShip;
    } else if (address[4] != 'M') {
        return std::nullopt;
    }
    std::copy(address.begin(), address.end(), fragment.address.begin());
    fragment.count = digitIn(fields[FragmentCount], 1, 9);
    fragment.number = digitIn(fields[FragmentNumber], 1, fragment.count);
    fragment.fillBits = digitIn(fields[FillBits], 0, 5);
    if (fragment.count < 0 || fragment.number < 0 || fragment.fillBits < 0) return std::nullopt;
    if (!fields[Sequence].empty()) {
        if (digitIn(fields[Sequence], 0, 9) < 0) return std::nullopt;
        fragment.sequence = fields[Sequence][0];
    }
    if (fields[Channel].size() > 1) return std::nullopt;
    if (!fields[Channel].empty()) {
        const char channel = fields[Channel][0];
        if (!isUpperLetter(channel) && (channel < '0' || channel > '9')) return std::nullopt;
        fragment.channel = channel;
    }
    fragment.armoured = fields[Armoured];
    if (fragment.armoured.empty()) return std::nullopt;
    return fragment;
}

// Appends a fragment's bits, less its fill bits; false when a character is not of the payload's
// alphabet or the message would grow too long.
bool appendBits(Payload& payload, const Fragment& fragment) {
    const std::size_t bits = 6 * fragment.armoured.size() - fragment.fillBits;
    if (payload.bitCount + 6 * fragment.armoured.size() > maxMessageBits) return false;
    unsigned at = payload.bitCount;
    for (char c : fragment.armoured) {
        const int value = sixBitValue(c);
        if (value < 0) return false;
        // Six bits cover at most two bytes: the part in the byte at `at` and what spills over.
        const unsigned byte = at / 8, offset = at % 8;
        const unsigned shifted = static_cast<unsigned>(value) << (10 - offset);  // bits 15..0 of two bytes
        payload.bytes[byte] |= static_cast<std::uint8_t>(shifted >> 8);
        if (byte + 1 < payload.bytes.size()) payload.bytes[byte + 1] |= static_cast<std::uint8_t>(shifted);
        at += 6;
    }
    payload.bitCount += static_cast<unsigned>(bits);
    // The fill bits go, so that the next fragment's bits follow on straight after this one's.
    for (unsigned bit = payload.bitCount; bit < at; ++bit)
        payload.bytes[bit / 8] &= static_cast<std::uint8_t>(~(0x80u >> (bit % 8)));
    return true;
}

bool sameMessage(const PendingMessage& pending, const Fragment& fragment) {
    return pending.inUse && pending.address == fragment.address && pending.sequence == fragment.sequence &&
           pending.channel == fragment.channel;
}

}  // namespace

std::optional<Payload> completedPayload(FragmentAssembly& assembly, std::string_view line) {
    const std::optional<Fragment> fragment = fragmentOf(line);
    if (!fragment) return std::nullopt;
    const unsigned now = ++assembly.sentencesTaken;
    for (PendingMessage& pending : assembly.pending)
        if (pending.inUse && now - pending.startedAt > maxSentencesBetweenFragments) pending.inUse = false;

    if (fragment->count == 1) {
        Payload payload;
        payload.source = fragment->source;
        if (!appendBits(payload, *fragment)) return std::nullopt;
        return payload;
    }
    auto pending = std::find_if(assembly.pending.begin(), assembly.pending.end(),
                                [&](const PendingMessage& p) { return sameMessage(p, *fragment); });
    if (fragment->number == 1) {
        // A first fragment starts its message afresh: one already waiting under the same id has
        // lost the rest of its fragments. Otherwise it takes a free place, or the oldest one's.
        if (pending == assembly.pending.end())
            pending = std::find_if(assembly.pending.begin(), assembly.pending.end(),
                                   [](const PendingMessage& p) { return !p.inUse; });
        if (pending == assembly.pending.end())
            pending = std::min_element(
                assembly.pending.begin(), assembly.pending.end(),
                [](const PendingMessage& a, const PendingMessage& b) { return a.startedAt < b.startedAt; });
        *pending = PendingMessage{};
        pending->inUse = true;
        pending->address = fragment->address;
        pending->sequence = fragment->sequence;
        pending->channel = fragment->channel;
        pending->fragmentCount = fragment->count;
        pending->nextFragment = 2;
        pending->startedAt = now;
        pending->payload.source = fragment->source;
        if (!appendBits(pending->payload, *fragment)) pending->inUse = false;
        return std::nullopt;
    }
    if (pending == assembly.pending.end()) return std::nullopt;
    if (fragment->count != pending->fragmentCount || fragment->number != pending->nextFragment ||
        !appendBits(pending->payload, *fragment)) {
        pending->inUse = false;
        return std::nullopt;
    }
    if (fragment->number < fragment->count) {
        ++pending->nextFragment;
        return std::nullopt;
    }
    pending->inUse = false;
    return pending->payload;
}

}  // namespace ais
