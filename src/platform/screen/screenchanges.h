// What has changed on the screen: the one record of it, which the text plane, the graphics and the
// function-key row mark as they change what a person sees, and which every reader of the screen
// (the compositor of the window and of the screenshots, another viewer with a copy of the screen)
// asks what has changed since its own last picture.
//
// The screen is cut into bands of 16 dot rows, one for each text row, and each band into the 80
// columns of its text cells (8 dots each). A change stamps the cells it may have changed with the
// next generation, a count that only grows; a reader keeps the generation its last picture was
// made at and asks for the cells stamped after it. So any number of readers share the record, each
// at its own pace.
#pragma once

#include <array>
#include <cstdint>

#include "../text.h"

namespace platform {

using ScreenGeneration = std::uint64_t;

// Text columns (1-based, inclusive); none when first > last.
struct ColumnSpan {
    int first = textColumns + 1, last = 0;
    bool empty() const { return first > last; }
    void add(int from, int to) {
        first = first < from ? first : from;
        last = last > to ? last : to;
    }
};

// Columns `first` to `last` of text row `row` (1 to 25), and the dots under them, may have
// changed. Columns outside 1 to 80 are left out.
void markColumnsChanged(int row, int first, int last);
// Dots x0 to x1 of dot rows y0 to y1 (either way round; those off the screen left out) may have
// changed: the cells under them, in every band the rows cross.
void markDotsChanged(long long x0, long long y0, long long x1, long long y1);
// Dot rows y0 to y1 may have changed across the whole screen's width.
void markDotRowsChanged(long long y0, long long y1);
// Everything may have changed (another page shown, another palette, other fonts).
void markWholeScreenChanged();

// The generation of the latest change. A reader that has seen everything up to it has nothing to
// do; the record starts with the whole screen changed at generation 1.
ScreenGeneration screenGeneration();

struct ScreenChanges {
    // For each text row (index 0 for row 1), the columns with a change after the reader's
    // generation, as one span from the first to the last of them.
    std::array<ColumnSpan, textRows> columns;
    // The generation to ask from next time.
    ScreenGeneration generation = 0;
};
// What has changed after generation `seen` (0 for a reader that has seen nothing yet).
ScreenChanges screenChangesSince(ScreenGeneration seen);

}  // namespace platform
