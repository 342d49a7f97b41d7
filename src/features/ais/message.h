// The messages of AIS: the fields of the reports that tell where a vessel or an aid to navigation
// is and what it is, decoded from a message's bits. Every value is kept as sent, in the message's
// own units; "not available" stays what the vessel sent for it (see the constants below).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sentence.h"

namespace ais {

// What a vessel sends when it does not know a value.
constexpr std::int32_t longitudeNotAvailable = 181 * 600000;  // 1/10000 minute
constexpr std::int32_t latitudeNotAvailable = 91 * 600000;
constexpr int speedNotAvailable = 1023;   // 0.1 knot; 1022 is 102.2 knots or more
constexpr int courseNotAvailable = 3600;  // 0.1 degree
constexpr int headingNotAvailable = 511;  // degrees

// Where the report says the station is: the longitude and latitude in 1/10000 minute of arc (east
// and north positive), whether the position is of high accuracy (10 m or better), and the second
// of the minute at which it was taken (60 and above: no time stamp, manual, dead reckoned...).
struct ReportedPosition {
    std::int32_t longitude = longitudeNotAvailable;
    std::int32_t latitude = latitudeNotAvailable;
    bool accurate = false;
    int second = 60;
};

// How a vessel moves: speed over ground (0.1 knot), course over ground (0.1 degree), true heading
// (degrees), and for class A its navigational status (0 under way using engine, 1 at anchor, 5
// moored, ... 15 not defined).
struct Movement {
    int speed = speedNotAvailable;
    int course = courseNotAvailable;
    int heading = headingNotAvailable;
    std::optional<int> navigationStatus;
};

// The distances from the reference point of the position to the bow, stern, port and starboard
// side, in metres.
struct Dimensions {
    int toBow = 0, toStern = 0, toPort = 0, toStarboard = 0;
};

// What a station is: its name (text ends at the first '@', trailing blanks removed), call sign,
// type of ship (ITU codes: 30 fishing, 36 sailing, 37 pleasure craft, 70 cargo...) and size. A
// field a message does not carry is left empty.
struct Particulars {
    std::optional<std::string> name;
    std::optional<std::string> callSign;
    std::optional<int> shipType;
    std::optional<Dimensions> dimensions;
};

// The part of a class B static data report (type 24): A holds the name, B the rest.
enum class ReportPart { Whole, A, B };

struct Message {
    int type = 0;    // 1 to 27
    int repeat = 0;  // how often the message was repeated by other stations
    std::uint32_t mmsi = 0;
    Source source = Source::OtherVessel;
    ReportPart part = ReportPart::Whole;
    std::optional<ReportedPosition> position;  // types 1, 2, 3, 18, 19 and 21
    std::optional<Movement> movement;          // types 1, 2, 3, 18 and 19
    Particulars particulars;                   // types 5, 19, 21 and 24
    std::optional<int> aidType;                // type 21: 1 reference point ... 30 special mark ...
    // Type 9, a search and rescue aircraft: its altitude in metres (4095 not available, 4094 that
    // or higher). Its speed is in whole knots, as the aircraft sends it (1023 not available).
    std::optional<int> altitude;
    // Type 14: the text of a safety-related broadcast ("SART ACTIVE", "MOB TEST", ...).
    std::optional<std::string> safetyText;
};

// The message in a payload, or nothing when the payload is too short for its type or malformed.
// A message of a type that holds nothing kept here comes back with its type, repeat and MMSI
// only.
std::optional<Message> decodeMessage(const Payload& payload);

}  // namespace ais
