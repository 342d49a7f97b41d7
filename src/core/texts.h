// The language of the screens and the one table of the texts they show (texts.def): a text is
// found and changed there, in both languages side by side, and a test walks the table.
#pragma once

#include <string>
#include <vector>

namespace core {

// Japanese unless the user asks for English (--lang en); chosen once at start.
enum class Language { Japanese, English };
void setLanguage(Language language);
Language language();
bool englishShown();

enum class Text {
#define TEXT(name, japanese, english) name,
#define FIELD(name, japanese, english, cells) name,
#define NOTE(name, japanese, english) name,
#define KEY(name, japanese, english) name,
#include "texts.def"
#undef TEXT
#undef FIELD
#undef NOTE
#undef KEY
};

// A row of the table: how the English is fitted to the Japanese one's place.
enum class Fit {
    SameCells,    // padded with blanks to the Japanese text's width
    WithinField,  // padded to the field's width
    Free,         // a message on its own, at most as wide as the Japanese
    Caption,      // a function key's caption, at most its field's six cells
};
constexpr int captionCells = 6;
struct TextEntry {
    const char* name;
    const char* japanese;  // UTF-8, as written in the source
    const char* english;
    Fit fit;
    int fieldCells;  // for WithinField
};
const std::vector<TextEntry>& textTable();

// The text in the chosen language as the text plane takes it (Shift-JIS), made once.
const std::string& text(Text id);
// The Japanese text whatever the language, for what files hold (the settings file's units).
std::string japaneseText(Text id);
// The text in the chosen language as UTF-8, fitted as text() fits it, for the alarms' texts and
// the additions' captions, which are kept in UTF-8.
const char* textUtf8(Text id);

// The number forms: two-digit fields ("##") show a leading zero on English screens ("03" where
// the Japanese show " 3"); a hemisphere letter comes after the minutes' mark ("'N").
std::string twoDigitField(double value);
std::string hemisphereField(const char* letter);

}  // namespace core
