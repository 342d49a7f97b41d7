// The chart window and its projection: seconds of arc to dots, north up.
#pragma once

#include <cstdint>

#include "../core/position.h"

namespace chart {

// The two graphics pages: the chart on view, and its background copy without the own ship.
constexpr int visiblePage = 0;
constexpr int backgroundPage = 1;

struct ChartView {
    core::Position centre;
    float spanKm = 50;
};

// The chart's state (the view, the own ship and the cursor) as it is at program start, for the
// tests that drive the subsystem alone.
void resetState();

const ChartView& chartView();
void setCentre(core::Position centre);
void setSpanKm(float spanKm);

float secondsPerDot();
float secondsPerDot(const ChartView& view);
// Dot column and row of a position, rounded halves to even; positions too far off the chart for
// 16 bits are clamped to the 16-bit range.
std::int16_t chartX(std::int32_t longitude);
std::int16_t chartY(std::int32_t latitude);
// The same for a given view.
std::int16_t chartX(const ChartView& view, std::int32_t longitude);
std::int16_t chartY(const ChartView& view, std::int32_t latitude);
// The same without the 16-bit narrowing, for a given view.
std::int32_t chartX32(const ChartView& view, std::int32_t longitude);
std::int32_t chartY32(const ChartView& view, std::int32_t latitude);
// Whether a 32-bit dot coordinate survives the 16-bit narrowing unchanged.
bool fitsInt16(std::int32_t dot);

}  // namespace chart
