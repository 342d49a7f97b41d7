// The steering output's sentences for a table of situations, for the check against Signal K's
// NMEA 0183 parser: one JSON line a situation with the leg, the own ship and what is sent.
//
//   steering_cases                     prints the situations
//   steering_cases --send DEST [--wait SECONDS]
//                                      also sends their sentences, in order, to DEST (as
//                                      --nmea-out names it), SECONDS after opening it (default 1)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "features/steering/sentences.h"
#include "platform/nmeaoutput.h"

namespace {

// The route on either side of one fix: the two snapshots are equal while a leg goes on, and
// `after` has the next index one higher on arrival at a waypoint.
struct Situation {
    const char* name;
    route::RouteSnapshot before, after;
    route::OwnShipReport report;
};

// Three waypoints near Osaka bay: east, then north; the start point west of WP1.
route::RouteSnapshot osaka(int nextIndex) {
    route::RouteSnapshot route;
    route.count = 3;
    // Longitude first, then latitude, in seconds of arc: 487000 / 3600 is about 135.28 degrees
    // east, 124000 / 3600 about 34.44 north. The waypoints count from 1. Each leg is 600 seconds
    // long, which on the northward one makes 10 nautical miles.
    route.waypoints[1] = {487000, 124000};
    route.waypoints[2] = {487600, 124000};
    route.waypoints[3] = {487600, 124600};
    route.startPoint = {486400, 124000};
    route.nextIndex = nextIndex;
    // Index 0 stands for no route; the target then falls back to the first waypoint, so the unset
    // entry 0 is not read.
    route.nextTarget = route.waypoints[nextIndex < 1 ? 1 : nextIndex];
    return route;
}

// The same shape south of the equator and west of Greenwich, off Rio de Janeiro.
route::RouteSnapshot rio(int nextIndex) {
    route::RouteSnapshot route;
    route.count = 2;
    // West and south are negative. The first leg runs 1000 seconds east, the second 1000 east and
    // 1500 south.
    route.waypoints[1] = {-155000, -82000};
    route.waypoints[2] = {-154000, -83500};
    route.startPoint = {-156000, -82000};
    route.nextIndex = nextIndex;
    route.nextTarget = route.waypoints[nextIndex < 1 ? 1 : nextIndex];
    return route;
}

// A route of `count` waypoints from a start point, as whole seconds of arc.
route::RouteSnapshot legs(core::Position start, std::initializer_list<core::Position> waypoints, int nextIndex) {
    route::RouteSnapshot route;
    route.startPoint = start;
    for (core::Position waypoint : waypoints) route.waypoints[++route.count] = waypoint;
    route.nextIndex = nextIndex;
    route.nextTarget = route.waypoints[nextIndex < 1 ? 1 : nextIndex];
    return route;
}

// Off Kii at 34.7° N: a leg whose seconds run as far north as east, 045.0 in the plane arithmetic
// and 039.4 on the earth.
route::RouteSnapshot kii(int nextIndex) { return legs({486000, 124920}, {{486600, 125520}, {487800, 125520}}, nextIndex); }
// The German Bight at 54° N: a leg of 17 NM east-north-east, then a long one of 120 NM.
route::RouteSnapshot bight(int nextIndex) { return legs({28800, 194400}, {{30600, 195000}, {37800, 198000}}, nextIndex); }
// West of Shetland at 60° N: west-north-west.
route::RouteSnapshot shetland(int nextIndex) { return legs({-3600, 216000}, {{-6000, 216900}, {-6600, 218400}}, nextIndex); }
// South of Tasmania, south and east.
route::RouteSnapshot tasmania(int nextIndex) { return legs({531000, -155520}, {{532800, -156600}}, nextIndex); }

route::OwnShipReport ship(core::Position position, float speed, float course) {
    route::OwnShipReport report;
    report.position = position;
    report.speedKnots = speed;
    report.courseDegrees = course;
    report.utcTime = platform::ClockReading{0, 0, 0, 0, 5, 7, 0};
    report.utcDate = platform::ClockReading{2026, 12, 20, 0, 0, 0, 0};
    report.modeLetter = 'A';
    report.fixAgeSeconds = 0.5;
    return report;
}

// Works on its own copy; 4 seconds lies beyond the 3 that the situation is named for, where ship()
// gives 0.5.
route::OwnShipReport stale(route::OwnShipReport report) {
    report.fixAgeSeconds = 4;
    return report;
}

std::vector<Situation> situations() {
    return {
        {"no route: the fix alone", osaka(0), osaka(0), ship({486500, 124100}, 5.5, 80)},
        {"first leg, north of it", osaka(1), osaka(1), ship({486700, 124030}, 6, 95)},
        {"first leg, south of it", osaka(1), osaka(1), ship({486700, 123950}, 6, 85)},
        {"arrival at WP1 and the next leg", osaka(1), osaka(2), ship({486990, 123990}, 6, 90)},
        {"second leg, past its end", osaka(2), osaka(2), ship({487640, 124030}, 6, 45)},
        {"arrival at WP2: the leg turns north", osaka(2), osaka(3), ship({487610, 124010}, 6, 0)},
        {"final destination reached", osaka(3), osaka(3), ship({487605, 124590}, 2, 10)},
        {"far off the leg: 9.99 NM", osaka(3), osaka(3), ship({488500, 124300}, 6, 300)},
        {"a fix older than 3 s", osaka(1), osaka(1), stale(ship({486700, 124030}, 6, 95))},
        {"south and west, first leg", rio(1), rio(1), ship({-155500, -81950}, 7, 90)},
        {"south and west, arrival at WP1", rio(1), rio(2), ship({-155010, -82005}, 7, 90)},
        {"south and west, second leg", rio(2), rio(2), ship({-154600, -82700}, 7, 150)},
        {"35 N, a north-east leg, right of it", kii(1), kii(1), ship({486400, 125250}, 6, 40)},
        {"35 N, left of it", kii(1), kii(1), ship({486250, 125260}, 6, 40)},
        {"35 N, arrival and the leg east", kii(1), kii(2), ship({486590, 125515}, 6, 40)},
        {"54 N, first leg", bight(1), bight(1), ship({29700, 194800}, 7, 65)},
        {"54 N, the long leg, far off it", bight(2), bight(2), ship({33000, 196000}, 7, 65)},
        {"54 N, the long leg, near it", bight(2), bight(2), ship({34200, 196600}, 7, 65)},
        {"60 N west, first leg", shetland(1), shetland(1), ship({-4800, 216500}, 5, 290)},
        {"60 N west, past the first waypoint", shetland(1), shetland(1), ship({-6100, 216950}, 5, 290)},
        {"60 N west, second leg", shetland(2), shetland(2), ship({-6250, 217500}, 5, 340)},
        {"south and east, off the leg", tasmania(1), tasmania(1), ship({531900, -156000}, 6, 120)},
    };
}

// Gives the quotes as well, so callers add none around names, waypoint ids or sentences.
std::string json(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The figures stay whole seconds of arc, as the route holds them; a reader divides by 3600 for
// degrees.
std::string point(core::Position p) {
    return "{\"longitude\": " + std::to_string(p.longitude) + ", \"latitude\": " + std::to_string(p.latitude) + "}";
}

}  // namespace

int main(int argc, char** argv) {
    std::string destination;
    double waitSeconds = 1;
    // Options are taken in pairs, so argv[i + 1] is always there. A last option without its value
    // is ignored, and so is a pair with an unknown name: "--send" alone only prints.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--send") destination = argv[i + 1];
        else if (option == "--wait") waitSeconds = std::atof(argv[i + 1]);
    }
    std::vector<std::string> everything;
    for (const Situation& s : situations()) {
        const std::vector<std::string> sentences = route::steeringSentences(s.before, s.after, s.report);
        // std::to_string writes six decimals, so a speed of 5.5 appears as 5.500000.
        std::string line = "{\"name\": " + json(s.name) + ", \"position\": " + point(s.report.position) +
                           ", \"speedKnots\": " + std::to_string(s.report.speedKnots) +
                           ", \"courseDegrees\": " + std::to_string(*s.report.courseDegrees) +
                           ", \"fixAgeSeconds\": " + std::to_string(s.report.fixAgeSeconds) +
                           ", \"before\": " + std::to_string(s.before.nextIndex) +
                           ", \"after\": " + std::to_string(s.after.nextIndex);
        // The leg just finished comes from the route before the fix, and only when the index went
        // up by exactly one: 1 to 2 gives the leg that ended at WP1. An unchanged index gives no
        // "reached".
        if (const auto reached = route::legInUse(s.before); reached && s.after.nextIndex == s.before.nextIndex + 1)
            line += ", \"reached\": {\"origin\": " + point(reached->origin) + ", \"destination\": " +
                    point(reached->destination) + ", \"originId\": " + json(reached->originId) +
                    ", \"destinationId\": " + json(reached->destinationId) + "}";
        // The leg after the fix, so on arrival it is already the next one; without a leg in use
        // the key is missing.
        if (const auto leg = route::legInUse(s.after))
            line += ", \"leg\": {\"origin\": " + point(leg->origin) + ", \"destination\": " + point(leg->destination) +
                    ", \"originId\": " + json(leg->originId) + ", \"destinationId\": " + json(leg->destinationId) + "}";
        line += ", \"sentences\": [";
        for (std::size_t i = 0; i < sentences.size(); ++i) line += (i ? ", " : "") + json(sentences[i]);
        std::puts((line + "]}").c_str());
        // Collected in printing order, to go out in one call once the destination is open.
        everything.insert(everything.end(), sentences.begin(), sentences.end());
    }
    // Pushes the JSON out before the waits below, so that a reader on a pipe has it before the
    // first sentence is sent, and also when the destination cannot be opened.
    std::fflush(stdout);
    if (destination.empty()) return 0;
    try {
        // A destination that fails to open ends the run with status 2; the situations are printed
        // by then.
        platform::openNmeaOutput(destination);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "steering_cases: %s\n", error.what());
        return 2;
    }
    // Gives a receiver time to connect between the opening and the sentences, which are sent only
    // once.
    std::this_thread::sleep_for(std::chrono::duration<double>(waitSeconds));
    platform::sendNmeaSentences(everything);
    // A moment for the bytes to leave before the server closes.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return 0;
}
