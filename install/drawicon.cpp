// drawicon: draws the navigator's icon, the own-ship symbol in its ring as the chart shows it,
// with the program's own turtle string and graphics pages, and writes it as PNG at the usual
// sizes of the desktop's icon theme: DIR/hicolor/NxN/apps/navigator.png.
//
// Each size is drawn larger (as large as a page allows, at most eight times) with lines drawn
// several times side by side, then each block of dots is averaged into one pixel, so the small
// sizes keep the shape smooth and every size its strokes at the same weight.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <numbers>
#include <string>

#include "chart/ownship.h"
#include "platform/graphics.h"
#include "platform/screen/render.h"

namespace {

constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The bow to the north-east, as a vessel under way.
constexpr float courseDegrees = 45;
// The symbol's units: 10 across and 20 from stern to bow, the position 5 above the stern.
constexpr double symbolSpanUnits = 22.4;  // its diagonal, so that any course fits
constexpr double symbolCentreUnits = 5;   // from the position to the middle of the symbol
constexpr int ringRadiusUnits = 4;        // the ring drawn around the position at each fix

// A line `width` dots wide: the same drawing moved to every offset within half the width.
template <typename Draw>
void thick(double width, Draw draw) {
    const int reach = std::max(0, static_cast<int>(std::lround(width / 2)));
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (dx * dx + dy * dy <= reach * reach) draw(dx, dy);
}

// Draws the icon on page 0 in a square of `side` dots at the top left, which becomes `size` pixels.
void drawIcon(int side, int size) {
    platform::graphicsReset();
    // Strokes a 28th of the icon wide, and at least a pixel and a quarter in the smallest ones.
    const double stroke = std::max(1.25, size / 28.0) * side / size;
    const int frame = std::max(1, side / 32);
    for (int i = 0; i < frame; ++i) platform::box(i, i, side - 1 - i, side - 1 - i, platform::colourBlue);

    const double dotsPerUnit = side * 0.78 / symbolSpanUnits;
    const int scale = std::max(1, static_cast<int>(std::lround(dotsPerUnit * 4)));
    // The position goes where the middle of the turned symbol comes to the middle of the icon.
    const double turn = courseDegrees * std::numbers::pi / 180;
    const double unit = scale / 4.0;
    const int x = static_cast<int>(std::lround(side / 2.0 - symbolCentreUnits * unit * std::sin(turn)));
    const int y = static_cast<int>(std::lround(side / 2.0 + symbolCentreUnits * unit * std::cos(turn)));
    thick(stroke, [&](int dx, int dy) {
        platform::turtle(chart::symbolTurtle(scale, courseDegrees, x + dx, y + dy), platform::colourWhite);
    });
    const int ring = static_cast<int>(std::lround(ringRadiusUnits * unit));
    thick(stroke, [&](int dx, int dy) { platform::circle(x + dx, y + dy, ring, platform::colourWhite); });
}

// The page's square of `side` dots, each `factor` by `factor` block of dots one pixel.
platform::Image shrunk(int side, int factor) {
    const platform::Image page = platform::composePage(0);
    platform::Image icon;
    icon.width = icon.height = side / factor;
    icon.rgb.resize(static_cast<std::size_t>(icon.width) * icon.height * 3);
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum += page.rgb[((y * factor + dy) * page.width + x * factor + dx) * 3 + channel];
                icon.rgb[(y * icon.width + x) * 3 + channel] =
                    static_cast<std::uint8_t>((sum + factor * factor / 2) / (factor * factor));
            }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: drawicon DIR\nDraws the navigator's icon into DIR/hicolor/NxN/apps/navigator.png.\n");
        return 2;
    }
    try {
        for (int size : iconSizes) {
            const int factor = std::min(8, platform::screenHeight / size);
            drawIcon(size * factor, size);
            const std::string name = std::to_string(size) + "x" + std::to_string(size);
            const std::filesystem::path folder = std::filesystem::path(argv[1]) / "hicolor" / name / "apps";
            std::filesystem::create_directories(folder);
            platform::writePng((folder / "navigator.png").string(), shrunk(size * factor, factor));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "drawicon: %s\n", error.what());
        return 1;
    }
    return 0;
}
