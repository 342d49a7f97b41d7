// The chart window and its projection.
//
// The arithmetic is single precision throughout, like the rest of the chart, and rounds halves to
// the even neighbour. The difference of two second counts is taken in 64 bits so that no pair of
// 32-bit positions can overflow; the quotient is clamped before it is narrowed, so a position far
// off the chart gives the nearest representable dot instead of undefined behaviour.
#include "chartview.h"

#include <cmath>
#include <limits>

namespace chart {
namespace {

ChartView theView;

constexpr float referenceX = 250;
constexpr float referenceY = 200;

// dots = difference / secondsPerDot + reference, rounded halves to even, clamped to [low, high].
std::int32_t project(std::int64_t difference, float perDot, float reference, std::int32_t low,
                     std::int32_t high) {
    const float dots = static_cast<float>(difference) / perDot + reference;
    // A span of 0 would make the centre itself 0 / 0; it stays at the reference dot.
    if (std::isnan(dots)) return static_cast<std::int32_t>(reference);
    // Compared as floats: the upper bound of int32 is not an exact float, so clamp before converting.
    if (dots <= static_cast<float>(low)) return low;
    if (dots >= static_cast<float>(high)) return high;
    return static_cast<std::int32_t>(std::nearbyint(dots));
}

constexpr std::int32_t int16Low = std::numeric_limits<std::int16_t>::min();
constexpr std::int32_t int16High = std::numeric_limits<std::int16_t>::max();
constexpr std::int32_t int32Low = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32High = std::numeric_limits<std::int32_t>::max();

std::int64_t eastOfCentre(const ChartView& view, std::int32_t longitude) {
    return static_cast<std::int64_t>(longitude) - view.centre.longitude;
}

std::int64_t southOfCentre(const ChartView& view, std::int32_t latitude) {
    return static_cast<std::int64_t>(view.centre.latitude) - latitude;
}

}  // namespace

const ChartView& chartView() { return theView; }

void setCentre(core::Position centre) { theView.centre = centre; }
void setSpanKm(float spanKm) { theView.spanKm = spanKm; }

float secondsPerDot(const ChartView& view) { return view.spanKm * 1000.0f / 12000.0f; }
float secondsPerDot() { return secondsPerDot(theView); }

std::int16_t chartX(const ChartView& view, std::int32_t longitude) {
    return static_cast<std::int16_t>(
        project(eastOfCentre(view, longitude), secondsPerDot(view), referenceX, int16Low, int16High));
}

std::int16_t chartY(const ChartView& view, std::int32_t latitude) {
    return static_cast<std::int16_t>(
        project(southOfCentre(view, latitude), secondsPerDot(view), referenceY, int16Low, int16High));
}

std::int16_t chartX(std::int32_t longitude) { return chartX(theView, longitude); }
std::int16_t chartY(std::int32_t latitude) { return chartY(theView, latitude); }

std::int32_t chartX32(const ChartView& view, std::int32_t longitude) {
    return project(eastOfCentre(view, longitude), secondsPerDot(view), referenceX, int32Low, int32High);
}

std::int32_t chartY32(const ChartView& view, std::int32_t latitude) {
    return project(southOfCentre(view, latitude), secondsPerDot(view), referenceY, int32Low, int32High);
}

bool fitsInt16(std::int32_t dot) { return dot >= int16Low && dot <= int16High; }

}  // namespace chart
