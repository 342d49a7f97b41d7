// The record of what has changed on the screen: a generation for each text cell's place.
#include "screenchanges.h"

#include <algorithm>

#include "../graphics.h"

namespace platform {

namespace {

constexpr int bandHeight = screenHeight / textRows;
constexpr int cellWidth = screenWidth / textColumns;

struct Record {
    ScreenGeneration latest = 1;
    // The latest generation stamped on any cell of a band, so a band without changes is passed
    // over at a look.
    std::array<ScreenGeneration, textRows> bands;
    std::array<std::array<ScreenGeneration, textColumns>, textRows> cells;

    // Stamping every cell with generation 1 makes a reader that asks with 0 get the whole screen,
    // and one that asks with 1 get nothing until the next mark.
    Record() {
        bands.fill(latest);
        for (auto& band : cells) band.fill(latest);
    }
};

Record record;

// The band counts from 0, the columns from 1 with `last` included. Callers clip them and raise
// `latest` first; otherwise readers already at that generation would miss the change.
void stamp(int band, int first, int last) {
    std::fill(record.cells[band].begin() + (first - 1), record.cells[band].begin() + last, record.latest);
    record.bands[band] = record.latest;
}

}  // namespace

void markColumnsChanged(int row, int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, textColumns);
    if (row < 1 || row > textRows || first > last) return;
    ++record.latest;
    stamp(row - 1, first, last);
}

// Dots 5 to 20 of rows 10 to 40 stamp columns 1 to 3 in bands 0 to 2, all with one generation.
// Clipping comes before the divisions, so the indices stay inside the arrays.
void markDotsChanged(long long x0, long long y0, long long x1, long long y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    x0 = std::max(x0, 0LL);
    x1 = std::min<long long>(x1, screenWidth - 1);
    y0 = std::max(y0, 0LL);
    y1 = std::min<long long>(y1, screenHeight - 1);
    if (x0 > x1 || y0 > y1) return;
    ++record.latest;
    const int first = static_cast<int>(x0 / cellWidth) + 1, last = static_cast<int>(x1 / cellWidth) + 1;
    for (long long band = y0 / bandHeight; band <= y1 / bandHeight; ++band) stamp(static_cast<int>(band), first, last);
}

void markDotRowsChanged(long long y0, long long y1) { markDotsChanged(0, y0, screenWidth - 1, y1); }

void markWholeScreenChanged() { markDotRowsChanged(0, screenHeight - 1); }

ScreenGeneration screenGeneration() { return record.latest; }

ScreenChanges screenChangesSince(ScreenGeneration seen) {
    ScreenChanges changes;
    changes.generation = record.latest;
    for (int band = 0; band < textRows; ++band) {
        // A band's stamp is the highest of its cells', since `latest` only grows.
        if (record.bands[band] <= seen) continue;
        const auto& cells = record.cells[band];
        ColumnSpan& span = changes.columns[band];
        // Changes in columns 3 and 70 alone give the span 3 to 70, unchanged columns between them
        // included.
        for (int column = 1; column <= textColumns; ++column)
            if (cells[column - 1] > seen) span.add(column, column);
    }
    return changes;
}

}  // namespace platform
