// The palettes of the window: the RGB in which the eight colour numbers are shown. The pages, the
// text plane and the files keep their colour numbers; only what a person sees changes.
#pragma once

#include <cstdint>
#include <optional>

#include "../backends.h"

namespace platform {

using PaletteRgb = std::uint8_t[8][3];

const PaletteRgb& paletteColours(Palette palette);
// The palette the window and the screenshots show now.
Palette shownPalette();
// At the start of a run: the palette chosen, or the day palette. With one chosen, f5 cycles day,
// dusk and night; without, f5 stays the program's own (and unbound).
void usePalette(std::optional<Palette> chosen);
// The next palette, day to dusk to night and back to day; the whole screen is shown again.
void cyclePalette();

}  // namespace platform
