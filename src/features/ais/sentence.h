// AIS sentences: !AIVDM and !AIVDO lines (and the same sentences of any other talker, such as a
// base station's !BSVDM), checked and joined fragment by fragment into the bits of one message.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ais {

// A line longer than platform::maxSentenceBytes is no AIS sentence: it is dropped without being
// looked at, however long it is.
// The longest AIS message is five slots of 168 bits with their stuffing taken out, 1008 bits; a
// message that would grow beyond this is dropped.
constexpr unsigned maxMessageBits = 1024;
// Fragments of one message come in a row, at most a few other sentences between them. A message
// still waiting for its next fragment after this many further sentences has lost it.
constexpr unsigned maxSentencesBetweenFragments = 20;

// VDM is what the receiver heard from others; VDO is the own ship's transponder.
enum class Source { OtherVessel, OwnShip };

// The bits of one message, most significant bit of the first byte first; the bits past bitCount
// are zero.
struct Payload {
    std::array<std::uint8_t, maxMessageBits / 8> bytes{};
    unsigned bitCount = 0;
    Source source = Source::OtherVessel;
};

// A message of several fragments whose first fragments have come.
struct PendingMessage {
    bool inUse = false;
    std::array<char, 5> address{};  // talker and sentence, "AIVDM"
    char sequence = 0;              // the sequential message id, 0 when the sentence leaves it empty
    char channel = 0;               // the radio channel, 0 when empty
    int fragmentCount = 0;
    int nextFragment = 0;
    unsigned startedAt = 0;  // the assembly's sentence count when its first fragment came
    Payload payload;
};

// What has come of the messages of several fragments. Room for a few at once, since receivers
// interleave the two radio channels.
struct FragmentAssembly {
    std::array<PendingMessage, 8> pending;
    unsigned sentencesTaken = 0;
};

// Takes one line. Returns the bits of a message when the line is a well-formed AIS sentence with
// a right checksum that completes one: a message of one fragment at once, one of several with its
// last fragment, after the ones before it came in order, with the same fragment count, sequential
// message id, channel and talker. A fragment that is missing, repeated or out of order drops the
// message it belongs to and nothing else. Anything before the sentence's '!' is left out (a tag
// block, or a sentence cut short before it); any other line is ignored.
std::optional<Payload> completedPayload(FragmentAssembly& assembly, std::string_view line);

}  // namespace ais
