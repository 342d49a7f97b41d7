// The NMEA 0183 sentences that an autopilot and other instruments steer by, made from the route
// in use and the own ship's fix: RMB, APB, XTE and BWC for the leg, and RMC for the fix.
//
// Every sentence is "$", the talker, the type, the fields, "*" and the two hex digits of its
// checksum, without its line end; with CR LF it stays within NMEA's 82 characters. Positions are
// signed: south and west are sent with S and W.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../core/position.h"
#include "../../platform/clock.h"
#include "figures.h"

namespace route {

// An electronic chart, in NMEA's list of talkers.
constexpr std::string_view chartTalker = "EC";
// A fix older than this no longer says where the ship is: the sentences say so.
constexpr double staleFixSeconds = 3;

enum class FixValidity { Valid, NotValid };

// The own ship as the last fix gave it.
struct OwnShipReport {
    core::Position position;
    float speedKnots = 0;
    std::optional<float> courseDegrees;    // course over ground, true
    std::optional<platform::ClockReading> utcTime;  // time of day of the fix in UTC
    std::optional<platform::ClockReading> utcDate;  // and its date, each when the receiver gave it
    std::optional<float> variationDegrees;          // the receiver's magnetic variation, east positive
    FixValidity validity = FixValidity::Valid;
    char modeLetter = 0;        // the receiver's mode (A, D, E, ...), 0 when it gave none
    double fixAgeSeconds = 0;   // how long ago the fix was taken
};

// Whether a reached waypoint's sentences say so whatever the figures are (the route step has
// decided the arrival), or as the figures find it.
enum class Arrival { AsFigured, Reached };

std::string rmbSentence(std::string_view talker, const SteeringLeg& leg, const LegFigures& figures,
                        const OwnShipReport& report, Arrival arrival);
std::string apbSentence(std::string_view talker, const SteeringLeg& leg, const LegFigures& figures,
                        const OwnShipReport& report, Arrival arrival);
std::string xteSentence(std::string_view talker, const LegFigures& figures, const OwnShipReport& report);
std::string bwcSentence(std::string_view talker, const SteeringLeg& leg, const LegFigures& figures,
                        const OwnShipReport& report);
std::string rmcSentence(std::string_view talker, const OwnShipReport& report);

// What is sent at one fix, given the route before and after that fix's route step: with no next
// target the RMC alone; otherwise the leg's RMB, the RMC right after it (the order an old
// receivers' reader takes its fix in), APB, XTE and BWC. When the route step has just moved on to
// the next waypoint, the reached waypoint's RMB, APB, XTE and BWC with their arrival flags come
// first, so that an autopilot hears of the arrival and then at once of the new leg.
std::vector<std::string> steeringSentences(const RouteSnapshot& before, const RouteSnapshot& after,
                                           const OwnShipReport& report, std::string_view talker = chartTalker);
// One leg's RMB, RMC, APB, XTE and BWC, in that order, as for the route's leg (the man-overboard
// point's leg, which no route step moves on).
std::vector<std::string> legSentences(const SteeringLeg& leg, const OwnShipReport& report,
                                      std::string_view talker = chartTalker);

}  // namespace route
