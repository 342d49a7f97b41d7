// The helm view's figures, made at each fix.
#include "helm.h"

#include <cmath>
#include <cstdio>

#include "../../core/jsontext.h"
#include "../../gps/reader.h"
#include "../../platform/clock.h"
#include "../../platform/program.h"
#include "../../route/display.h"
#include "../steering/figures.h"

namespace helm {

namespace {

// Null until helmAddition sets it; until then helmJson leaves the other additions' sections out.
std::string (*sectionOf)(const char* name) = nullptr;

// Below this speed the ship makes no way and has no time of arrival.
constexpr double leastSpeedKnots = 0.1;

// Gives finished JSON, either null or a time already in quotes, so the caller must not quote it
// again. With 3 nm to go at 6 knots the minutes are 30, and from 23:45 that makes (1425 + 30) %
// 1440 = 15, written as 00:15.
std::string etaText(double rangeNm, double speedKnots) {
    if (speedKnots < leastSpeedKnots) return "null";
    const platform::ClockReading now = platform::clockNow();
    const double minutes = rangeNm / speedKnots * 60;
    // The text holds no day, so an arrival 25 hours ahead reads the same as one 1 hour ahead;
    // beyond 99 hours no time is given at all.
    if (minutes > 99 * 60) return "null";
    const long at = (now.hour * 60 + now.minute + std::lround(minutes)) % (24 * 60);
    char text[16];
    std::snprintf(text, sizeof text, "\"%02ld:%02ld\"", at / 60, at % 60);
    return text;
}

std::string waypointJson() {
    using namespace core::json;
    const route::RouteSnapshot snapshot = route::snapshotOf(route::activeRoute(), route::leg().startPoint);
    const std::optional<route::SteeringLeg> leg = route::legInUse(snapshot);
    if (!leg) return "null";
    const gps::FixDetails& details = gps::currentFixDetails();
    const route::LegFigures figures = route::legFigures(*leg, gps::positionOfFix(gps::currentFix()),
                                                        details.receivedSpeedKnots, details.courseDegrees);
    // Only Left gives L, so any other value of steer reads R.
    return "{" + field("id", quotedUtf8(leg->destinationId)) + ", " + field("rangeNm", number(figures.rangeNm)) + ", " +
           field("bearingDeg", number(figures.bearingToDestination)) + ", " +
           field("xteNm", number(figures.crossTrackNm)) + ", " +
           field("steer", figures.steer == route::Steer::Left ? "\"L\"" : "\"R\"") + ", " +
           field("eta", etaText(figures.rangeNm, details.receivedSpeedKnots)) + "}";
}

// Nothing is kept from one fix to the next: each sending builds the whole object afresh.
void afterFix(features::FixStage stage) {
    // A fix read while a command is open (where other options read them there) updates the view
    // too: the helmsman steers on while the screen is the command's.
    if (stage == features::FixStage::RouteStepped || stage == features::FixStage::DuringCommand)
        platform::showHelmFigures(helmJson());
}

}  // namespace

std::string helmJson() {
    using namespace core::json;
    const gps::FixDetails& details = gps::currentFixDetails();
    // An age of 1e6 seconds or more counts as no fix and is written as null.
    std::string json = "{" + field("sogKnots", number(double{details.receivedSpeedKnots})) + ", " +
                       field("cogDeg", details.courseDegrees ? number(double{*details.courseDegrees}) : "null") + ", " +
                       field("fixAgeSeconds", gps::secondsSinceFix() < 1e6 ? number(gps::secondsSinceFix()) : "null") + ", " +
                       field("waypoint", waypointJson());
    // The section's text goes in as it stands, so it must be JSON already. An empty one leaves its
    // key out altogether, whereas a missing waypoint keeps its key with null.
    for (const char* name : {"anchor", "mob"})
        if (const std::string section = sectionOf ? sectionOf(name) : std::string(); !section.empty())
            json += ", " + field(name, section);
    return json + "}";
}

features::Addition helmAddition(std::string (*section)(const char* name)) {
    sectionOf = section;
    features::Addition addition;
    addition.name = "helm";
    addition.afterFix = afterFix;
    return addition;
}

}  // namespace helm
