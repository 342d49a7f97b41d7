// The three palettes of the window and the f5 key that cycles them.
#include "palette.h"

#include "../common/keyqueue.h"
#include "../keyboard.h"
#include "render.h"
#include "screenchanges.h"

namespace platform {

namespace {

// The same hues at 60 % of the day's level, a third of its light: every text stays above a
// contrast of 4.5 to its ground (white on black 7.4, white on the blue bars 5.1, the black key
// captions on their white fields 7.4).
constexpr PaletteRgb duskRgb = {
    {0, 0, 0}, {0, 0, 153}, {153, 0, 0}, {153, 0, 153}, {0, 153, 0}, {0, 153, 153}, {153, 153, 0}, {153, 153, 153},
};

// Red alone on a black ground, no green or blue light at all. Each colour gives the light of its
// day colour's luminance times that of the night white, so the eight keep the order of their
// brightness by day. The white is 208 of 255, 63 % of a full red's light and an eighth of the day
// white's luminance: the least whose text stays at a contrast of 3 or more (the measure for text
// as tall as the screen's 16-dot glyphs) on the blue bars (3.1) and on the black ground (3.7). The
// blue, 60, keeps the bars and frames apart from the black ground.
constexpr PaletteRgb nightRgb = {
    {0, 0, 0}, {60, 0, 0}, {102, 0, 0}, {118, 0, 0}, {179, 0, 0}, {187, 0, 0}, {201, 0, 0}, {208, 0, 0},
};

Palette shown = Palette::Day;

}  // namespace

std::optional<Palette> paletteNamed(std::string_view name) {
    if (name == "day") return Palette::Day;
    if (name == "dusk") return Palette::Dusk;
    if (name == "night") return Palette::Night;
    return std::nullopt;
}

const PaletteRgb& paletteColours(Palette palette) {
    switch (palette) {
    case Palette::Dusk: return duskRgb;
    case Palette::Night: return nightRgb;
    case Palette::Day: break;
    }
    return paletteRgb;
}

Palette shownPalette() { return shown; }

void usePalette(std::optional<Palette> chosen) {
    shown = chosen.value_or(Palette::Day);
    keepKeyForHost(EventKey::F5, chosen ? cyclePalette : nullptr);
    markWholeScreenChanged();
}

void cyclePalette() {
    shown = shown == Palette::Day ? Palette::Dusk : shown == Palette::Dusk ? Palette::Night : Palette::Day;
    // The window turns colour numbers into its pixels only where the screen changed.
    markWholeScreenChanged();
}

}  // namespace platform
