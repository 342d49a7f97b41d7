// The coastline floppy change: a chart area picked from the index of the floppy in drive B: and
// its coastline file copied to A:MAP.HEX by a batch file.
#pragma once

#include <string>
#include <string_view>

namespace settings {

enum class FloppyChange {
    MenuAgain,  // the settings menu starts again from its first screen
    Cancelled,  // "/" was answered: the settings menu ends without saving
};

// Item 1 of the settings menu.
FloppyChange changeCoastlineFloppy();

// Whether a file name of the index is a plain name of drive B:: a base of 1 to 8 and an optional
// extension of 1 to 3 of the characters names are made of, and nothing else (no drive, no path,
// no wild card, no blank), so that it can stand in the lines of the batch file.
bool isPlainFloppyFileName(std::string_view name);

// The ten lines of A:MAPCPY.BAT, each ended by CR LF, that copy B:fileName over A:MAP.HEX.
std::string copyBatchText(const std::string& fileName);

}  // namespace settings
