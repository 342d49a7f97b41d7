// The fields of the AIS messages the navigator keeps, from real sentences and from made ones.
#include <gtest/gtest.h>

#include <string>

#include "../../src/features/ais/message.h"
#include "ais_test_support.h"

namespace {

using aistest::BitWriter;

// Each call starts with a fresh assembly, so the line must hold a whole message by itself. A line
// that yields no payload and a payload that cannot be decoded both come back as nullopt, so a test
// that expects nothing does not tell the two apart.
std::optional<ais::Message> decoded(const std::string& line) {
    ais::FragmentAssembly assembly;
    const auto payload = ais::completedPayload(assembly, line);
    if (!payload) return std::nullopt;
    return ais::decodeMessage(*payload);
}

// Sends made bits through the same sentence reading as the recorded lines, so the armouring into
// characters and back is exercised along with the fields.
std::optional<ais::Message> decodedBits(const std::string& bits) { return decoded(aistest::sentence(bits)); }

// Sentences of the recorded logs, with gpsd's decode of them (gpsdecode -u).
TEST(AisMessage, RecordedSentences) {
    const auto a = decoded("!AIVDM,1,1,,A,139W82Q00bPvsmfO:G1<9aJD086s,0*09");
    // The assertion leaves the test when a part is absent, which keeps the dereferences below off
    // an empty optional.
    ASSERT_TRUE(a && a->position && a->movement);
    EXPECT_EQ(a->type, 1);
    EXPECT_EQ(a->mmsi, 211404810u);
    EXPECT_EQ(a->movement->navigationStatus, 1);
    // Figures stay in the units of the radio message, tenths of a knot and tenths of a degree
    // here: 42 is 4.2 knots and 3110 is 311.0°. The heading is in whole degrees.
    EXPECT_EQ(a->movement->speed, 42);
    EXPECT_EQ(a->movement->course, 3110);
    EXPECT_EQ(a->movement->heading, 301);
    EXPECT_TRUE(a->position->accurate);
    // Positions count ten-thousandths of a minute, 600000 to the degree: 8249015 / 600000 is about
    // 13.7484° E, and 32675588 / 600000 about 54.4593° N.
    EXPECT_EQ(a->position->longitude, 8249015);
    EXPECT_EQ(a->position->latitude, 32675588);
    EXPECT_EQ(a->position->second, 10);

    // This sentence has a message number, 3, although it is a single fragment, and its channel
    // field is empty; neither may keep it from being read.
    const auto b = decoded("!AIVDM,1,1,3,,H3aOARTT0000000@4mljo01H1220,0*1A");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->type, 24);
    EXPECT_EQ(b->mmsi, 244830602u);
    EXPECT_EQ(b->part, ais::ReportPart::B);
    EXPECT_EQ(b->particulars.shipType, 36);
    EXPECT_EQ(b->particulars.callSign, "PD5427");
    ASSERT_TRUE(b->particulars.dimensions);
    EXPECT_EQ(b->particulars.dimensions->toBow, 11);
    EXPECT_EQ(b->particulars.dimensions->toStern, 1);
    EXPECT_EQ(b->particulars.dimensions->toPort, 2);
    EXPECT_EQ(b->particulars.dimensions->toStarboard, 2);
    // The other half of the same ship's static data. The seventh payload character holds the last
    // two bits of the MMSI and then the part number: T is 100100, so part 01, B; P here is 100000,
    // so part 00, A. The six characters before it are the same in both.
    const auto partA = decoded("!AIVDM,1,1,2,,H3aOARP<P48hEF22222222222200,0*48");
    ASSERT_TRUE(partA);
    EXPECT_EQ(partA->part, ais::ReportPart::A);
    EXPECT_EQ(partA->particulars.name, "CHABLEU");
}

TEST(AisMessage, ClassAPositionWestAndSouthAndNotAvailable) {
    aistest::ClassAPosition report;
    report.type = 3;
    report.status = 5;
    report.longitude = -(70 * 600000 + 123456);  // 70°12.3456' W
    // One ten-thousandth of a minute beyond 33° S, so a sign lost or a unit rounded away in the
    // 27-bit field would show.
    report.latitude = -(33 * 600000 + 1);
    report.accurate = false;
    auto message = decodedBits(aistest::bitsOf(report));
    ASSERT_TRUE(message && message->position && message->movement);
    EXPECT_EQ(message->type, 3);
    EXPECT_EQ(message->movement->navigationStatus, 5);
    EXPECT_EQ(message->position->longitude, -(70 * 600000 + 123456));
    EXPECT_EQ(message->position->latitude, -(33 * 600000 + 1));
    EXPECT_FALSE(message->position->accurate);
    // A position report carries no name, and the particulars say so with an empty optional rather
    // than an empty string.
    EXPECT_FALSE(message->particulars.name);

    // "Not available" comes back as it was sent.
    report.longitude = ais::longitudeNotAvailable;
    // The decoder does not turn these values into empty optionals: position and movement are still
    // present, and whoever uses them must compare with the constants first.
    report.latitude = ais::latitudeNotAvailable;
    report.speed = ais::speedNotAvailable;
    report.course = ais::courseNotAvailable;
    report.heading = ais::headingNotAvailable;
    // Seconds run from 0 to 59; 60 in this field means that no time stamp is available.
    report.second = 60;
    message = decodedBits(aistest::bitsOf(report));
    ASSERT_TRUE(message && message->position && message->movement);
    EXPECT_EQ(message->position->longitude, ais::longitudeNotAvailable);
    EXPECT_EQ(message->position->latitude, ais::latitudeNotAvailable);
    EXPECT_EQ(message->movement->speed, ais::speedNotAvailable);
    EXPECT_EQ(message->movement->course, ais::courseNotAvailable);
    EXPECT_EQ(message->movement->heading, ais::headingNotAvailable);
    EXPECT_EQ(message->position->second, 60);
}

// Type 19, 312 bits in all, with the name at six bits a character: 143 bits before it, 120 of name
// and 49 after. The lengths test cuts off the last one.
std::string classBExtended(const std::string& name) {
    BitWriter writer;
    writer.number(19, 6).zeros(2).number(366000001, 30).zeros(8).number(65, 10).number(1, 1);
    writer.number(-122 * 600000, 28).number(37 * 600000, 27).number(1800, 12).number(179, 9).number(12, 6).zeros(4);
    writer.text(name, 20).number(36, 8).number(8, 9).number(4, 9).number(2, 6).number(1, 6).zeros(4 + 1 + 1 + 1 + 4);
    return writer.bits;
}

// Type 5, whose fields add up to the default of 424 bits: 112 up to the call sign's end, 120 of
// name, 70 up to the destination, 120 of destination and 2 spare. A smaller `bits` cuts the tail.
std::string staticAndVoyage(const std::string& callSign, const std::string& name, int bits = 424) {
    BitWriter writer;
    writer.number(5, 6).zeros(2).number(244000002, 30).zeros(2).number(9000000, 30).text(callSign, 7).text(name, 20);
    writer.number(70, 8).number(100, 9).number(20, 9).number(5, 6).number(6, 6).number(1, 4).zeros(20).number(80, 8);
    writer.text("ROTTERDAM", 20).zeros(2);
    return writer.bits.substr(0, bits);
}

// Type 21. The fixed part is 272 bits with room for 20 characters of name; `extension` follows it
// at six bits a character, so an empty one leaves exactly the shortest whole message.
std::string aidToNavigation(const std::string& name, const std::string& extension) {
    BitWriter writer;
    writer.number(21, 6).zeros(2).number(992440001, 30).number(14, 5).text(name, 20).number(1, 1);
    writer.number(5 * 600000, 28).number(53 * 600000, 27).zeros(30).number(1, 4).number(61, 6).zeros(1 + 8 + 1 + 1 + 1 + 1);
    writer.text(extension, static_cast<int>(extension.size()));
    return writer.bits;
}

TEST(AisMessage, NamesAndParticulars) {
    auto extended = decodedBits(classBExtended("SEA BREEZE  "));
    ASSERT_TRUE(extended && extended->position && extended->movement);
    EXPECT_EQ(extended->movement->speed, 65);
    EXPECT_EQ(extended->movement->course, 1800);
    EXPECT_EQ(extended->movement->heading, 179);
    EXPECT_FALSE(extended->movement->navigationStatus) << "class B sends no status";
    EXPECT_EQ(extended->position->longitude, -122 * 600000);
    EXPECT_EQ(extended->position->second, 12);
    EXPECT_EQ(extended->particulars.name, "SEA BREEZE") << "trailing blanks go";
    EXPECT_EQ(extended->particulars.shipType, 36);
    EXPECT_EQ(extended->particulars.dimensions->toBow, 8);
    EXPECT_EQ(extended->particulars.dimensions->toStarboard, 1);

    auto voyage = decodedBits(staticAndVoyage("PD1234", "NORTH@STAR"));
    ASSERT_TRUE(voyage);
    EXPECT_EQ(voyage->particulars.name, "NORTH") << "the text ends at the first @";
    EXPECT_EQ(voyage->particulars.callSign, "PD1234");
    EXPECT_EQ(voyage->particulars.shipType, 70);
    EXPECT_EQ(voyage->particulars.dimensions->toStern, 20);
    EXPECT_FALSE(voyage->position);
    // Cutting 424 to 420 loses the two spare bits and the last two of the destination's padding,
    // nothing that is checked here.
    EXPECT_TRUE(decodedBits(staticAndVoyage("A", "SHORT FORM", 420))) << "420 bits, as many transmitters send";

    auto aid = decodedBits(aidToNavigation("NOORD HINDER LIGHT V", "ESSEL"));
    ASSERT_TRUE(aid && aid->position);
    EXPECT_EQ(aid->particulars.name, "NOORD HINDER LIGHT VESSEL") << "a name of 20 characters goes on";
    EXPECT_EQ(aid->aidType, 14);
    EXPECT_TRUE(aid->position->accurate);
    EXPECT_EQ(aid->position->latitude, 53 * 600000);
    // Like 60, 61 is no second of the minute: it marks a position entered by hand, and is passed
    // on as sent.
    EXPECT_EQ(aid->position->second, 61);
    EXPECT_FALSE(aid->movement);
    EXPECT_EQ(decodedBits(aidToNavigation("BUOY 7", "XY"))->particulars.name, "BUOY 7") << "a shorter name does not";

    // Class B static data: part B of an auxiliary craft carries its mother ship, not a size.
    const std::string partB =
        BitWriter{}.number(24, 6).zeros(2).number(981234567, 30).number(1, 2).number(37, 8).text("VENDOR", 7).text("TENDER", 7).number(244000002, 30).zeros(8).bits;
    // The MMSI starts with 98, the prefix of craft belonging to a mother ship. The 30 bits of
    // 244000002 lie where the four dimensions would (9 + 9 + 6 + 6), so reading them as a size
    // would give nonsense.
    auto auxiliary = decodedBits(partB);
    ASSERT_TRUE(auxiliary);
    EXPECT_EQ(auxiliary->part, ais::ReportPart::B);
    EXPECT_EQ(auxiliary->particulars.callSign, "TENDER");
    EXPECT_FALSE(auxiliary->particulars.dimensions);
}

TEST(AisMessage, LengthsAndTypesNotKept) {
    const std::string classA = aistest::bitsOf(aistest::ClassAPosition{});
    const std::string classB = aistest::classBPosition(244000003, 50, 900, 600000, 600000);
    // 6 + 2 + 30 + 2 + 120 bits make 160, the shortest part A; the cases below allow up to 8 more.
    const std::string partA = BitWriter{}.number(24, 6).zeros(2).number(244000004, 30).number(0, 2).text("NAME", 20).bits;
    const std::string partB = BitWriter{}.number(24, 6).zeros(2).number(244000004, 30).number(1, 2).zeros(128).bits;
    // Most cases stand on either side of a length limit. The type 24 of part 2 has the 168 bits of
    // a good part B, so only its part number rules it out, and 37 bits are one short of the type,
    // repeat indicator and MMSI (6 + 2 + 30).
    struct Case {
        const char* name;
        std::string bits;
        bool taken;
    } cases[] = {
        {"class A position of 168 bits", classA, true},
        {"class A position of 163 bits", classA.substr(0, 163), true},
        {"class A position of 162 bits", classA.substr(0, 162), false},
        {"class A position longer than a slot", classA + std::string(40, '0'), true},
        {"class B position of 168 bits", classB, true},
        {"class B position of 167 bits", classB.substr(0, 167), false},
        {"extended class B of 311 bits", classBExtended("X").substr(0, 311), false},
        {"static and voyage of 419 bits", staticAndVoyage("A", "B", 419), false},
        {"aid to navigation of 271 bits", aidToNavigation("A", "").substr(0, 271), false},
        {"part A of 160 bits", partA, true},
        {"part A of 168 bits", partA + "00000000", true},
        {"part A of 169 bits", partA + "000000000", false},
        {"part A of 159 bits", partA.substr(0, 159), false},
        {"part B of 168 bits", partB, true},
        {"part B of 167 bits", partB.substr(0, 167), false},
        {"a type 24 of part 2", BitWriter{}.number(24, 6).zeros(2).number(1, 30).number(2, 2).zeros(128).bits, false},
        {"a message of 37 bits", classA.substr(0, 37), false},
    };
    for (const Case& c : cases) EXPECT_EQ(decodedBits(c.bits).has_value(), c.taken) << c.name;

    // A base station report is read for its type and MMSI, and nothing of it is kept.
    const auto base = decoded("!AIVDM,1,1,,A,4020tmAumg7a:Pw=A8NuR5700H69,0*24");
    // Being decoded therefore does not mean that there is anything to use: the optional members
    // have to be checked one by one.
    ASSERT_TRUE(base);
    EXPECT_EQ(base->type, 4);
    EXPECT_EQ(base->mmsi, 2112725u);
    EXPECT_FALSE(base->position || base->movement || base->particulars.name);
}

}  // namespace
