// The reading order of the coastline drawing, apart from the file and the screen: the binary
// search for the start record and the two scans with their stop rules. The drawing reads A:MAP.HEX
// through it, and the coastline import tool runs the same rules over the records it is about to
// write, to prove that every view of the area draws all of its coast.
#pragma once

#include <cstdint>
#include <functional>

#include "../core/position.h"
#include "chartview.h"

namespace chart {

// One record of A:MAP.HEX: a straight segment from end A to end B. The file is sorted by the
// latitude of end A.
struct CoastSegment {
    core::Position a;
    core::Position b;
    friend bool operator==(const CoastSegment&, const CoastSegment&) = default;
};

// A segment's ends projected to dots of the view, as 32-bit numbers.
struct CoastDots {
    std::int32_t xA, yA, xB, yB;
};

// A scan stops after more than this many records beyond the window edge it runs towards...
constexpr int coastEdgeLimit = 25;
// ...or after this many records in a row that were not drawn.
constexpr int coastMissLimit = 100;

// Whether a segment is drawn: its end A projects into the box 1..999 on both axes (end B may lie
// anywhere; the view clips it).
bool coastDrawn(const CoastDots& dots);
CoastDots coastDots(const ChartView& view, const CoastSegment& segment);

// The records a scan of the file visited, first to last (northward then southward; both start
// at the start record).
struct CoastScanRange {
    long start = 0;
    long northLast = 0;
    long southLast = 0;
};

// Runs the search and both scans over records 1..recordCount (at least two), reading each record
// with `read` and handing every record that is drawn to `draw`. The drawing narrows nothing; a
// check of a file can pass narrowDots to count a record within that many dots of the box's left or
// right side as not drawn, which no view up to that many dots east or west does less.
CoastScanRange scanCoastline(const ChartView& view, long recordCount,
                             const std::function<CoastSegment(long number)>& read,
                             const std::function<void(long number, const CoastDots& dots)>& draw,
                             int narrowDots = 0);

}  // namespace chart
