// The AIS decoder and the target table: whatever lines a receiver sends, and whatever own-ship
// fixes come between them, end in a table that keeps its bounds and its sense (no MMSI 0, no
// position off the earth, no figure that is not a number), never in a crash or a hang.
// A line "#LAT LON SPEED COURSE" is an own-ship fix; every line moves the clock on by its length
// modulo 64 seconds, so that targets also get lost and dropped. The alarms of the targets stay
// those of targets in the table, at places on the earth.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "features/ais/targets.h"
#include "features/alarms/alarms.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

bool finite(double value) { return std::isfinite(value); }

void checkPoint(const ais::GeoPoint& point) {
    check(finite(point.latitudeDegrees) && std::abs(point.latitudeDegrees) <= 90);
    check(finite(point.longitudeDegrees) && std::abs(point.longitudeDegrees) <= 180);
}

void takeFix(std::string_view text, double seconds) {
    const std::string numbers(text);
    char* at = const_cast<char*>(numbers.c_str());
    double values[4];
    for (double& value : values) value = std::strtod(at, &at);
    ais::takeOwnShipFix({{values[0], values[1]}, values[2], values[3], seconds});
}

void checkTable() {
    check(ais::targetTable().size() <= ais::targetCapacity);
    for (const ais::Target& target : ais::targetTable()) {
        check(target.mmsi != 0 && ais::findTarget(target.mmsi) == &target);
        if (const auto point = ais::targetPoint(target)) checkPoint(*point);
        if (target.fromOwnShip) check(finite(target.fromOwnShip->rangeNm) && finite(target.fromOwnShip->bearingDegrees));
        if (target.approach) {
            check(finite(target.approach->cpaNm) && finite(target.approach->tcpaMinutes));
            checkPoint(target.approach->ownShipAtCpa);
            checkPoint(target.approach->otherAtCpa);
        }
        check(!target.dangerous || (target.approach && !target.lost));
    }
    check(ais::targetsNearestFirst().size() == ais::targetTable().size());
    check(ais::targetsDangerousFirst().size() == ais::targetTable().size());
    // Every alarm of a target is of a target in the table, and stands at a place on the earth.
    for (const alarms::Alarm& alarm : alarms::standing()) {
        check(alarm.mmsi && ais::findTarget(*alarm.mmsi));
        for (const auto& place : {alarm.place, alarm.reckonedPlace})
            if (place) checkPoint({place->latitudeDegrees, place->longitudeDegrees});
        check(!alarm.text.empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ais::clearTargets();
    alarms::resetState();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    double seconds = 0;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        seconds += static_cast<double>(line.size() % 64);
        if (!line.empty() && line[0] == '#') {
            takeFix(line.substr(1), seconds);
        } else {
            ais::takeSentence(line, seconds);
        }
        ais::takeWarning();
        alarms::strokesDue(seconds);
        if (line.size() % 5 == 0) alarms::answerRinging();
    }
    checkTable();
    return 0;
}
