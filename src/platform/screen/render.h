// The screen as a person sees it, as an image: the shown graphics page, the text plane drawn in
// the Shinonome bitmap fonts over it, and the function-key row. Used by the headless screenshots
// and by the desktop window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "../text.h"
#include "screenchanges.h"

namespace platform {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, row by row
};

// Loads the fonts (shnm8x16r for half-width, shnmk16 for JIS X 0208). Throws std::runtime_error
// naming the missing font file and the Debian package to install.
void loadScreenFonts();
// Loads (again) the same fonts from another directory, for checks of the error; on a failure the
// fonts loaded before stay.
void loadScreenFontsFrom(const std::string& directory);

// 640 x 400: the shown page, the text plane and (when shown) the function-key row.
Image composeScreen();
// The screen as the colour numbers (0 to 7) of its 640 x 400 dots, row by row.
using ScreenColours = std::vector<std::uint8_t>;
// The screen composed anew where it has changed (screenchanges.h): all its dots (kept by the
// composer until the next update) and the boxes of dots, one a band of 16 dot rows at most, that
// may differ from the picture of the caller's generation `seen` (0: from a black screen).
struct ChangedBox {
    int x0, y0, x1, y1;  // dots, inclusive
};
struct ScreenUpdate {
    const ScreenColours* colours;
    std::array<ChangedBox, 25> changed;
    int changedCount;
    // The generation of this picture: the `seen` of the caller's next update.
    ScreenGeneration generation;
};
ScreenUpdate updateScreen(ScreenGeneration seen);
// The image of a screen's colour numbers, in the palette shown.
Image imageOfColours(const ScreenColours& colours);
// Makes the next update compose the whole screen afresh, trusting nothing it composed before (for
// the checks that compare an update with a fresh composition).
void forgetComposedScreen();
// 640 x 400: one graphics page alone in the eight colours of the day palette.
Image composePage(int page);
// Writes an image as PNG (libpng); throws std::runtime_error on failure.
void writePng(const std::string& path, const Image& image);

// The cells of a row of the text plane (1 to 25) as shown, columns 1 to 80 in order.
const TextCell* shownTextRow(int row);

// The RGB of the eight colours by day (palette.h has the others).
extern const std::uint8_t paletteRgb[8][3];

}  // namespace platform
