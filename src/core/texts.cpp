// The table of texts, the language chosen and the number forms that follow it.
#include "texts.h"

#include <array>
#include <cstddef>

#include "../platform/text.h"

namespace core {

namespace {

// Looked up at each call of text() and textUtf8(), so a change of language shows from the next
// call on.
Language chosen = Language::Japanese;

// The Text enum is made from the same texts.def, so a Text's value is the index of its row here;
// both expansions must give one entry per row in the same order.
const std::vector<TextEntry> table = {
#define TEXT(name, japanese, english) {#name, japanese, english, Fit::SameCells, 0},
#define FIELD(name, japanese, english, cells) {#name, japanese, english, Fit::WithinField, cells},
#define NOTE(name, japanese, english) {#name, japanese, english, Fit::Free, 0},
#define KEY(name, japanese, english) {#name, japanese, english, Fit::Caption, captionCells},
#include "texts.def"
#undef TEXT
#undef FIELD
#undef NOTE
#undef KEY
};

// The English text as it stands on the screen: blanks after it up to its place's width.
std::string fittedEnglish(const TextEntry& entry) {
    std::string shown = platform::sjis(entry.english);
    // Shift-JIS bytes are counted because a full-width character takes two bytes and two cells.
    // Free and Caption leave the width at 0 and get no blanks; English longer than its place is
    // left uncut.
    std::size_t cells = 0;
    if (entry.fit == Fit::SameCells) cells = platform::sjis(entry.japanese).size();
    if (entry.fit == Fit::WithinField) cells = static_cast<std::size_t>(entry.fieldCells);
    if (shown.size() < cells) shown.resize(cells, ' ');
    return shown;
}

struct Converted {
    std::string japanese, english;
    bool made = false;
};

}  // namespace

void setLanguage(Language language) { chosen = language; }
Language language() { return chosen; }
bool englishShown() { return chosen == Language::English; }

const std::vector<TextEntry>& textTable() { return table; }

const std::string& text(Text id) {
    // Never resized after this, so the references handed out stay valid. Each language has its own
    // string, which lets showClock tell a change of language by the address alone.
    static std::vector<Converted> converted(table.size());
    const auto index = static_cast<std::size_t>(id);
    Converted& made = converted[index];
    if (!made.made) {
        made.japanese = platform::sjis(table[index].japanese);
        made.english = fittedEnglish(table[index]);
        made.made = true;
    }
    return englishShown() ? made.english : made.japanese;
}

std::string japaneseText(Text id) { return platform::sjis(table[static_cast<std::size_t>(id)].japanese); }

const char* textUtf8(Text id) {
    const auto index = static_cast<std::size_t>(id);
    if (!englishShown()) return table[index].japanese;
    // The English is ASCII and the degree sign: its fitted Shift-JIS converts back unchanged.
    static std::vector<std::string> fitted(table.size());
    if (fitted[index].empty()) fitted[index] = platform::utf8FromSjis(fittedEnglish(table[index]));
    return fitted[index].c_str();
}

std::string twoDigitField(double value) {
    std::string field = platform::formatUsing("##", value);
    // 3 comes as " 3" and turns into "03"; 12, two blanks or a field of another width stay as they
    // are.
    if (englishShown() && field.size() == 2 && field[0] == ' ' && field[1] != ' ') field[0] = '0';
    return field;
}

std::string hemisphereField(const char* letter) {
    return englishShown() ? std::string("'") + letter : std::string(letter);
}

}  // namespace core
