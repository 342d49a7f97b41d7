// The coastline of A:MAP.HEX, drawn on demand with f9.
#pragma once

#include <string>
#include <string_view>

#include "../core/position.h"
#include "chartview.h"
#include "coastscan.h"

namespace chart {

constexpr int coastRecordLength = 12;

// A 3-byte field: three base-100 digits, most significant first (any byte values are accepted),
// value = b0 x 10000 + b1 x 100 + b2. A first byte of 100 to 199 marks a value south or west:
// value = -((b0 - 100) x 10000 + b1 x 100 + b2). A file of north latitudes and east longitudes
// never holds such a byte, so it reads as it always did.
std::int32_t coastField(std::string_view threeBytes);
// The largest magnitude a field holds, either side of zero.
constexpr std::int32_t coastFieldLimit = 999999;
// The three bytes of a value within coastFieldLimit either side of zero.
std::string encodeCoastField(std::int32_t value);
// The 12 bytes of a segment, every value within coastFieldLimit.
std::string encodeCoastRecord(const CoastSegment& segment);
// A 12-byte record: lonA, latA, lonB, latB. Fewer bytes read as zeros.
CoastSegment decodeCoastRecord(std::string_view record);

void drawCoastline(const ChartView& view);
// The number of records the last drawing read from the file (search and both scans).
long coastlineRecordsRead();
// The command of f9: draws the coastline and ends at the resume point.
[[noreturn]] void coastlineCommand();
// Whether f9 has drawn the coastline on the chart since the chart was last cleared (the grid
// drawing clears it), so that a chart drawn again around the own ship can show it again.
bool coastlineShown();
void forgetCoastlineShown();
void rememberCoastlineShown();

}  // namespace chart
