// The screen fonts: the Shinonome 16-dot bitmap fonts, read with FreeType.
//
// Both fonts are PCF files whose charmap is the font's own encoding, not Unicode: the half-width
// font is indexed by the JIS X 0201 byte (ASCII and half-width katakana) and the full-width font by
// the JIS X 0208 row and cell (0x2422 for "あ"). Glyphs are rendered once, on first use, into rows
// of bits.
//
// The files are gzip-compressed. FreeType reads such a file as a stream that it inflates as it goes,
// and every glyph it looks up behind the last one read makes it inflate the file again from its
// start (a third of the start-up's processor time went there): each font is inflated into memory
// once and read from there.
#include "fonts.h"

#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include <zlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "render.h"
#include "screenchanges.h"

namespace platform {

namespace {

constexpr const char* fontDirectory = "/usr/share/fonts/X11/misc/";
constexpr const char* halfWidthFontFile = "shnm8x16r.pcf.gz";
constexpr const char* fullWidthFontFile = "shnmk16.pcf.gz";

struct Font {
    std::vector<unsigned char> file;  // the font file inflated, which the face reads
    FT_Face face = nullptr;
    int ascent = 0;
    std::unordered_map<unsigned, std::optional<Glyph>> glyphs;
};

struct Fonts {
    FT_Library library = nullptr;
    Font halfWidth, fullWidth;
    bool loaded = false;
};

Fonts fonts;

// The bytes of a font file, inflated when it is compressed with gzip; nothing when it cannot be read.
std::optional<std::vector<unsigned char>> inflatedFile(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::vector<unsigned char> bytes;
    unsigned char chunk[64 * 1024];
    int got;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    gzclose(file);
    if (got < 0) return std::nullopt;
    return bytes;
}

void openFont(Font& font, const std::string& directory, const char* file) {
    std::string path = directory + file;
    std::optional<std::vector<unsigned char>> bytes = inflatedFile(path);
    if (bytes) font.file = std::move(*bytes);
    if (!bytes || FT_New_Memory_Face(fonts.library, font.file.data(), static_cast<FT_Long>(font.file.size()), 0,
                                     &font.face) != 0)
        throw std::runtime_error("cannot load the font " + path + ": install the Debian package xfonts-shinonome");
    if (font.face->num_charmaps > 0) FT_Set_Charmap(font.face, font.face->charmaps[0]);
    if (font.face->num_fixed_sizes > 0) FT_Select_Size(font.face, 0);
    font.ascent = static_cast<int>(font.face->size->metrics.ascender >> 6);
}

// The glyph for a code of the font's own encoding, or nothing when the font has none.
const std::optional<Glyph>& glyphFor(Font& font, unsigned code) {
    auto found = font.glyphs.find(code);
    if (found != font.glyphs.end()) return found->second;
    std::optional<Glyph> result;
    FT_UInt index = FT_Get_Char_Index(font.face, code);
    if (index != 0 && FT_Load_Glyph(font.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
        const FT_GlyphSlot slot = font.face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph glyph{};
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            int y = font.ascent - slot->bitmap_top + static_cast<int>(row);
            if (y < 0 || y >= cellHeight) continue;
            const unsigned char* bits = bitmap.buffer + row * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                int x = slot->bitmap_left + static_cast<int>(column);
                if (x < 0 || x >= 16) continue;
                bool set = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (bits[column / 8] >> (7 - column % 8)) & 1
                                                                   : bits[column] >= 128;
                if (set) glyph[y] |= static_cast<std::uint16_t>(0x8000u >> x);
            }
        }
        result = glyph;
    }
    return font.glyphs.emplace(code, result).first->second;
}


// The JIS X 0208 row and cell of a Shift-JIS double-byte code, as one number (0x2422).
unsigned jisFromSjis(unsigned char lead, unsigned char trail) {
    unsigned first = lead >= 0xE0 ? lead - 0x40u : lead;
    unsigned row = (first - 0x81) * 2 + 0x21;
    unsigned cell;
    if (trail >= 0x9F) {
        ++row;
        cell = trail - 0x9F + 0x21;
    } else {
        cell = trail - 0x40 + 0x21 - (trail >= 0x80 ? 1 : 0);
    }
    return row << 8 | cell;
}

// The two PC-98 separator characters, which the fonts lack: a thin and a double rule across the
// character's width, on the middle rows of the cell.
Glyph separatorGlyph(unsigned char trail) {
    Glyph glyph{};
    if (trail == 0xA2) {
        glyph[7] = 0xFFFF;
    } else {
        glyph[6] = 0xFFFF;
        glyph[9] = 0xFFFF;
    }
    return glyph;
}

// The glyph shown for a double-byte code that no font has: a hollow box.
Glyph missingGlyph() {
    Glyph glyph{};
    glyph[1] = glyph[14] = 0x7FFE;
    for (int y = 2; y < 14; ++y) glyph[y] = 0x4002;
    return glyph;
}

}  // namespace

const std::optional<Glyph>& halfWidthGlyph(unsigned code) { return glyphFor(fonts.halfWidth, code); }

Glyph doubleByteGlyph(unsigned char lead, unsigned char trail) {
    if (lead == 0x86 && (trail == 0xA2 || trail == 0xA3)) return separatorGlyph(trail);
    const auto& found = glyphFor(fonts.fullWidth, jisFromSjis(lead, trail));
    return found ? *found : missingGlyph();
}

void loadScreenFontsFrom(const std::string& directory) {
    if (!fonts.library && FT_Init_FreeType(&fonts.library) != 0)
        throw std::runtime_error("cannot start FreeType to load the screen fonts");
    std::string folder = directory.empty() || directory.back() == '/' ? directory : directory + "/";
    // Both fonts are opened before either replaces what is loaded, so a failure changes nothing.
    Font halfWidth, fullWidth;
    openFont(halfWidth, folder, halfWidthFontFile);
    try {
        openFont(fullWidth, folder, fullWidthFontFile);
    } catch (...) {
        FT_Done_Face(halfWidth.face);
        throw;
    }
    if (fonts.halfWidth.face) FT_Done_Face(fonts.halfWidth.face);
    if (fonts.fullWidth.face) FT_Done_Face(fonts.fullWidth.face);
    fonts.halfWidth = std::move(halfWidth);
    fonts.fullWidth = std::move(fullWidth);
    fonts.loaded = true;
    markWholeScreenChanged();
}

void loadScreenFonts() {
    if (!fonts.loaded) loadScreenFontsFrom(fontDirectory);
}

}  // namespace platform
