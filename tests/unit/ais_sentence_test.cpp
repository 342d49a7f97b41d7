// AIS sentences: which lines are taken, and how the fragments of a message are joined or dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../src/features/ais/sentence.h"
#include "ais_test_support.h"

namespace {

using aistest::fragment;
using aistest::sentence;

// The bits of a payload as '0' and '1' characters.
std::string bitsOf(const ais::Payload& payload) {
    std::string bits;
    // Bits are read from the high end of each byte: bit 10 is byte 1 under the mask 0x80 >> 2 =
    // 0x20. Only bitCount bits are copied, so a last byte that is partly filled adds nothing of
    // its rest.
    for (unsigned i = 0; i < payload.bitCount; ++i) bits += payload.bytes[i / 8] & (0x80 >> (i % 8)) ? '1' : '0';
    return bits;
}

// Lowers the last two characters, where the checksum stands in a line without anything after it.
// Decimal digits stay as they are. On a line of fewer than two characters the start index wraps to
// a huge number, so the loop does not run.
std::string lowerCaseChecksum(std::string line) {
    for (std::size_t i = line.size() - 2; i < line.size(); ++i) line[i] = static_cast<char>(std::tolower(line[i]));
    return line;
}

// Every payload that a sequence of lines completes, as bits.
std::vector<std::string> completed(const std::vector<std::string>& lines) {
    // One assembly serves the whole sequence, since it is what remembers the fragments between the
    // calls. The payloads therefore come out in the order in which their last fragments arrive,
    // not in the order in which the messages began.
    ais::FragmentAssembly assembly;
    std::vector<std::string> messages;
    for (const std::string& line : lines)
        if (const auto payload = ais::completedPayload(assembly, line)) messages.push_back(bitsOf(*payload));
    return messages;
}

// 20 characters' worth of bits less 4 fill bits.
const std::string someBits = aistest::BitWriter{}.number(0x2ABCDEF1234, 44).number(0x5A5A5A5A, 32).number(0x3C3C3C3C, 30).number(7, 10).bits;

// Each line must complete a payload by itself, with the same bits whatever the talker, channel or
// surroundings; only the source differs, and it follows VDM or VDO.
TEST(AisSentence, LinesThatAreTaken) {
    const std::string plain = sentence(someBits);
    struct Case {
        const char* name;
        std::string line;
        ais::Source source;
    } cases[] = {
        {"a VDM of the AI talker", plain, ais::Source::OtherVessel},
        {"a base station's", sentence(someBits, "BSVDM"), ais::Source::OtherVessel},
        {"an AIS receiver's", sentence(someBits, "ABVDM"), ais::Source::OtherVessel},
        {"the own ship's VDO", sentence(someBits, "AIVDO"), ais::Source::OwnShip},
        {"no channel", sentence(someBits, "AIVDM", ""), ais::Source::OtherVessel},
        {"channel 2", sentence(someBits, "AIVDM", "2"), ais::Source::OtherVessel},
        {"lower-case checksum digits", lowerCaseChecksum(plain), ais::Source::OtherVessel},
        {"trailing blanks", plain + " \t", ais::Source::OtherVessel},
        {"a tag block before it", "\\s:r003669945,c:1241544035*4A\\" + plain, ais::Source::OtherVessel},
        {"a cut sentence before it", "$GPRMC,1234,A" + plain, ais::Source::OtherVessel},
        {"a receiver's fields after the checksum", plain + ",d-106,S9999,r14xkaa1,1264100667", ais::Source::OtherVessel},
        {"an eighth field of the receiver's", aistest::withChecksum("AIVDM,1,1,,A," + aistest::armour(someBits).characters + ",4,0"),
         ais::Source::OtherVessel},
    };
    for (const Case& c : cases) {
        // A fresh assembly for each case, so that nothing left by one line can help or hinder the
        // next.
        ais::FragmentAssembly assembly;
        const auto payload = ais::completedPayload(assembly, c.line);
        // The assertion has to come first, as the lines below it read through the optional.
        ASSERT_TRUE(payload) << c.name;
        EXPECT_EQ(bitsOf(*payload), someBits) << c.name;
        EXPECT_EQ(payload->source, c.source) << c.name;
    }
}

// Most cases spoil one thing in a line that would otherwise be taken. Those about a field are
// built with a checksum made for the altered text, so that the field and not the checksum is the
// reason for refusal. The 180-character payload holds 180 * 6 = 1080 bits in a shorter line than
// the 240-character one, so it tries the limit on the payload apart from the one on the line.
TEST(AisSentence, LinesThatAreIgnored) {
    const std::string characters = aistest::armour(someBits).characters;
    const std::string plain = sentence(someBits);
    struct Case {
        const char* name;
        std::string line;
    } cases[] = {
        {"a wrong checksum", plain.substr(0, plain.size() - 2) + "00"},
        {"no checksum", plain.substr(0, plain.size() - 3)},
        {"one checksum digit", plain.substr(0, plain.size() - 1)},
        {"garbage after the checksum", plain + "X"},
        {"an NMEA sentence", "$GPRMC,1,A,3512.34,N,13945.67,E,5.5,,,,*00"},
        {"another sentence of '!'", aistest::withChecksum("AIABC,1,1,,A," + characters + ",4")},
        {"a lower-case talker", aistest::withChecksum("aiVDM,1,1,,A," + characters + ",4")},
        {"six fields", aistest::withChecksum("AIVDM,1,1,,A," + characters)},
        {"no fragments", fragment("AIVDM", 0, 1, "", "A", characters, 4)},
        {"fragment 2 of 1", fragment("AIVDM", 1, 2, "", "A", characters, 4)},
        {"fragment count of two digits", aistest::withChecksum("AIVDM,10,1,,A," + characters + ",4")},
        {"six fill bits", fragment("AIVDM", 1, 1, "", "A", characters, 6)},
        {"a letter for fill bits", aistest::withChecksum("AIVDM,1,1,,A," + characters + ",x")},
        {"an empty payload", fragment("AIVDM", 1, 1, "", "A", "", 0)},
        {"an empty payload with fill bits", fragment("AIVDM", 1, 1, "", "A", "", 5)},
        {"a character out of the alphabet", fragment("AIVDM", 1, 1, "", "A", characters + "X", 4)},
        {"a blank in the payload", fragment("AIVDM", 1, 1, "", "A", "12 34", 0)},
        {"a channel of two characters", fragment("AIVDM", 1, 1, "", "AB", characters, 4)},
        {"a sequence id of a letter", fragment("AIVDM", 1, 1, "x", "A", characters, 4)},
        {"a line of 256 bytes", fragment("AIVDM", 1, 1, "", "A", std::string(240, '0'), 0)},
        {"a line of a million bytes", fragment("AIVDM", 1, 1, "", "A", std::string(1'000'000, 'w'), 0)},
        {"a payload too long for any message", fragment("AIVDM", 1, 1, "", "A", std::string(180, '1'), 0)},
    };
    for (const Case& c : cases) {
        ais::FragmentAssembly assembly;
        EXPECT_FALSE(ais::completedPayload(assembly, c.line)) << c.name;
    }
}

// Lengths of 1 to 12 bits take one or two characters of six bits and go through each count of fill
// bits from 0 to 5 twice. Eight bits, for example, need two characters, 12 bits, of which 4 are
// fill and must not come back.
TEST(AisSentence, FillBitsAreLeftOut) {
    for (int kept = 1; kept <= 12; ++kept) {
        const std::string bits = someBits.substr(0, kept);
        EXPECT_EQ(completed({sentence(bits)}), std::vector<std::string>{bits}) << kept << " bits";
    }
}

// A message of 60 characters in three fragments of 25, 25 and 10 characters, fill bits 2.
const std::string longBits = std::string(60 * 6 - 2, '0').replace(0, 44, someBits.substr(0, 44)).replace(300, 50, someBits.substr(20, 50));
// The third fragment begins at bit 50 * 6 = 300, just where longBits has its second stretch of
// data. The first stretch lies in the first fragment, so a lost or misplaced end shows in the
// comparison.
const std::vector<std::string> three = aistest::sentences(longBits, 25);
// The 20 characters split into 12 and 8. Id and channel differ from those of the other message, so
// that both can wait at the same time.
const std::vector<std::string> two = aistest::sentences(someBits, 12, "4", "A");

// A waiting message is known by its sequence id together with its channel, and takes only the
// fragment that comes next. A repeated, skipped or miscounted fragment under the same id and
// channel ends it, and its later fragments then complete nothing. A line with a bad checksum is
// refused before it touches the waiting message, so the correct copy after it still fits.
TEST(AisSentence, FragmentsJoinedOrDropped) {
    const std::string single = sentence(someBits);
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        // In order of completion: a short message that ends between the fragments of the long one
        // stands before it.
        std::vector<std::string> messages;
    } cases[] = {
        {"three fragments in order", three, {longBits}},
        {"two messages interleaved on the two channels", {three[0], two[0], three[1], two[1], three[2]}, {someBits, longBits}},
        {"a single-fragment message between fragments", {three[0], single, three[1], three[2]}, {someBits, longBits}},
        {"a fragment missing drops that message only", {three[0], three[2], two[0], two[1]}, {someBits}},
        {"a fragment repeated", {three[0], three[1], three[1], three[2], single}, {someBits}},
        {"fragments out of order", {three[1], three[0], three[2]}, {}},
        {"the last fragment alone", {three[2]}, {}},
        {"a first fragment again starts afresh", {three[0], three[0], three[1], three[2]}, {longBits}},
        {"a fragment of another count", {three[0], fragment("AIVDM", 2, 2, "3", "B", "0000", 0), three[1], three[2]}, {}},
        {"the same id on the other channel is another message",
         {three[0], fragment("AIVDM", 3, 2, "3", "A", "0000", 0), three[1], three[2]}, {longBits}},
        {"a fragment with a bad checksum drops nothing else",
         {three[0], three[1].substr(0, three[1].size() - 2) + "00", three[1], three[2]}, {longBits}},
    };
    for (const Case& c : cases) EXPECT_EQ(completed(c.lines), c.messages) << c.name;
}

TEST(AisSentence, AMessageWaitsOnlySoLongForItsNextFragment) {
    // The first fragment has index 0 here, and the loop below fills the indices from 2 up to the
    // limit less one, which puts the last fragment at the index equal to the limit.
    std::vector<std::string> lines = {three[0], three[1]};
    // The last fragment as the last of the sentences the message may wait...
    for (unsigned i = 2; i < ais::maxSentencesBetweenFragments; ++i) lines.push_back(sentence(someBits));
    lines.push_back(three[2]);
    // Each single sentence completes a message of its own, so only the last result tells whether
    // the long message was joined.
    EXPECT_EQ(completed(lines).back(), longBits) << "within the wait";
    // ...and one later.
    lines.insert(lines.end() - 1, sentence(someBits));
    // Now the last fragment completes nothing, and the last result is that of the single sentence
    // before it.
    EXPECT_EQ(completed(lines).back(), someBits) << "beyond it";
}

TEST(AisSentence, UnfinishedMessagesTakeBoundedRoom) {
    // Forty first fragments under ten ids on four channels: the newest of them wait, the older
    // ones make room, and a message started after them is joined as ever.
    std::vector<std::string> lines;
    // Ids 0 to 9 on channel A come first and those on D last, so id 0 on A is the oldest of the
    // forty and id 9 on D the newest.
    for (int i = 0; i < 40; ++i)
        lines.push_back(fragment("AIVDM", 2, 1, std::to_string(i % 10), std::string(1, "ABCD"[i / 10]), "0000", 0));
    lines.insert(lines.end(), three.begin(), three.end());
    // The newest first fragment is still waiting: four characters and four more give 8 * 6 = 48
    // zero bits.
    lines.push_back(fragment("AIVDM", 2, 2, "9", "D", "0000", 0));
    // The oldest has made room, so this second fragment finds nothing to join and adds no message.
    lines.push_back(fragment("AIVDM", 2, 2, "0", "A", "0000", 0));
    EXPECT_EQ(completed(lines), (std::vector<std::string>{longBits, std::string(48, '0')}));
    // A message of nine fragments that would grow past the longest message is dropped.
    std::vector<std::string> nine;
    // Nine times 60 characters would be 3240 bits. Each fragment is in order and of a modest
    // length, so it is the joined length that has to be checked as the message grows.
    for (int i = 1; i <= 9; ++i) nine.push_back(fragment("AIVDM", 9, i, "5", "A", std::string(60, '1'), 0));
    EXPECT_EQ(completed(nine), std::vector<std::string>{});
}

}  // namespace
