// The navigator's AIS decode of a log, for comparing it with other decoders and for timing it.
//   aisdecode < LOG           one JSON object a line for every message, with the fields the
//                             navigator keeps, named as gpsd's unscaled JSON names them
//   aisdecode --table < LOG   every line into the target table, then one line with the number of
//                             targets (a line a second of clock time, for the ageing)
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "features/ais/message.h"
#include "features/ais/sentence.h"
#include "features/ais/targets.h"

namespace {

// The leading comma means a field must already stand before this one. Quotes and backslashes in
// the text get a backslash in front, so A"B goes out as A\"B; the key is written as it is, so it
// must need no escaping.
void appendText(std::string& out, const char* key, const std::string& text) {
    out += ",\"";
    out += key;
    out += "\":\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

void appendNumber(std::string& out, const char* key, long long value) {
    out += ",\"";
    out += key;
    out += "\":";
    out += std::to_string(value);
}

void appendFlag(std::string& out, const char* key, bool value) {
    out += ",\"";
    out += key;
    out += value ? "\":true" : "\":false";
}

// Type opens the object without a comma, which lets every later field begin with one whatever else
// is left out. Fields the message does not carry are omitted, not written as null or zero.
std::string json(const ais::Message& message) {
    std::string out = "{\"type\":" + std::to_string(message.type);
    appendNumber(out, "repeat", message.repeat);
    appendNumber(out, "mmsi", message.mmsi);
    // Written only for the own ship: a missing "own" stands for false.
    if (message.source == ais::Source::OwnShip) appendFlag(out, "own", true);
    if (message.part != ais::ReportPart::Whole) appendText(out, "part", message.part == ais::ReportPart::A ? "A" : "B");
    if (message.movement) {
        const ais::Movement& movement = *message.movement;
        if (movement.navigationStatus) appendNumber(out, "status", *movement.navigationStatus);
        appendNumber(out, "speed", movement.speed);
        appendNumber(out, "course", movement.course);
        // An aircraft sends no heading.
        if (message.type != 9) appendNumber(out, "heading", movement.heading);
    }
    if (message.position) {
        const ais::ReportedPosition& position = *message.position;
        appendFlag(out, "accuracy", position.accurate);
        appendNumber(out, "lon", position.longitude);
        appendNumber(out, "lat", position.latitude);
        appendNumber(out, "second", position.second);
    }
    const ais::Particulars& particulars = message.particulars;
    if (message.altitude) appendNumber(out, "alt", *message.altitude);
    if (message.safetyText) appendText(out, "text", *message.safetyText);
    if (message.aidType) appendNumber(out, "aid_type", *message.aidType);
    // The same member goes out under two keys: message type 21 reports an aid to navigation, not a
    // ship.
    if (particulars.name) appendText(out, message.type == 21 ? "name" : "shipname", *particulars.name);
    if (particulars.callSign) appendText(out, "callsign", *particulars.callSign);
    if (particulars.shipType) appendNumber(out, "shiptype", *particulars.shipType);
    if (particulars.dimensions) {
        appendNumber(out, "to_bow", particulars.dimensions->toBow);
        appendNumber(out, "to_stern", particulars.dimensions->toStern);
        appendNumber(out, "to_port", particulars.dimensions->toPort);
        appendNumber(out, "to_starboard", particulars.dimensions->toStarboard);
    }
    out += "}\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const bool intoTable = argc > 1 && std::string_view(argv[1]) == "--table";
    std::ios::sync_with_stdio(false);
    // The whole log is held in memory before the first line is decoded, and the line views below
    // point into it, so it must stay unchanged through the loop.
    const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    // Lives outside the loop because a message split over several sentences is completed only by a
    // later line.
    ais::FragmentAssembly assembly;
    std::string out;
    double seconds = 0;
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t end = input.find_first_of("\r\n", start);
        // A last line without a line end still counts; start then passes the size and the loop
        // ends.
        if (end == std::string::npos) end = input.size();
        const std::string_view line(input.data() + start, end - start);
        start = end + 1;
        // CR and LF each end a line, so CR LF leaves an empty one between them: in "A\r\nB" the
        // views are "A", "" and "B". Skipping it here also keeps it from advancing the clock.
        if (line.empty()) continue;
        if (intoTable) {
            ais::takeSentence(line, seconds);
            // Each non-empty line counts, whether or not it holds a message: the 61st is taken at
            // second 60.
            seconds += 1;
            continue;
        }
        if (const auto payload = ais::completedPayload(assembly, line))
            if (const auto message = ais::decodeMessage(*payload)) out += json(*message);
    }
    if (intoTable) out = "targets " + std::to_string(ais::targetTable().size()) + "\n";
    // Written once by length, after all decoding.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
