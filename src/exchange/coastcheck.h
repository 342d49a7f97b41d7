// The check of a coastline file against the drawing's stop rules, and the split of an area whose
// file would draw short into smaller areas whose files draw whole.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "../chart/coastscan.h"

namespace coastcheck {

// An area in whole seconds of arc, edges included.
struct Area {
    std::int32_t west, east, south, north;
};

// The spans in kilometres at which every centre of the grid is tried.
constexpr float checkSpansKm[] = {1, 2, 3, 5, 7, 10, 15, 20, 30, 50, 70, 100, 150, 200, 300, 500, 700, 1000};

// A view whose drawing leaves out segments of the file that fall on the window.
struct ShortView {
    chart::ChartView view;
    long onWindow = 0;  // records whose end A falls on the window
    long missing = 0;   // of those, the ones the scans stopped before reading
};

struct CheckResult {
    long views = 0;  // views whose window holds some of the file's segments
    std::optional<ShortView> shortView;
};

// Tries a grid of centres over the area (a quarter of the window apart east to west, an eighth
// north to south) at each span of checkSpansKm, and
// compares what the drawing reads with what falls on the window. Records are sorted by the
// latitude of end A. With stopAtFirst the check ends at the first view that draws short.
CheckResult checkDrawing(const std::vector<chart::CoastSegment>& records, const Area& area, bool stopAtFirst);

// The records whose segment reaches into the area (its bounding box meets the area), in order.
std::vector<chart::CoastSegment> recordsReaching(const std::vector<chart::CoastSegment>& records, const Area& area);

struct Tile {
    Area area;
    std::vector<chart::CoastSegment> records;
    long views = 0;
};

struct SplitResult {
    std::vector<Tile> tiles;               // areas whose files draw whole, west to east, south to north
    std::optional<Tile> refused;           // the smallest area that still drew short
    std::optional<ShortView> refusedView;  // and the view that showed it
};

// Splits the area in halves, the longer side first, until every part draws whole; gives up when a
// part whose sides are both under minSideSeconds still draws short.
SplitResult splitUntilWhole(const std::vector<chart::CoastSegment>& records, const Area& area,
                            std::int32_t minSideSeconds);

}  // namespace coastcheck
