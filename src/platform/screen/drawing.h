// Drawing on the graphics pages for the platform's own units (the turtle), without the step
// boundary that starts every public operation.
#pragma once

namespace platform {

// A solid line on the drawing page, clipped to the view.
void drawClippedLine(int x0, int y0, int x1, int y1, int colour);

}  // namespace platform
