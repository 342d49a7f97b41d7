// Drawing on the graphics pages for the platform's own units (the turtle), without the step
// boundary that starts every public operation.
#pragma once

#include <cstdint>

namespace platform {

// A solid line on the drawing page, clipped to the view.
void drawClippedLine(int x0, int y0, int x1, int y1, int colour);
// Tells the backend when the drawing page is the shown page.
void drawingChanged();

// The bands of 16 dot rows of a page (bit 0 the top band) that the primitives may have changed
// since the last call for that page; clears them.
std::uint32_t takeTouchedBands(int page);

}  // namespace platform
