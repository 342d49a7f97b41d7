// The table of texts: every English text fits the Japanese one's cells and is ASCII (with the
// degree sign the Japanese screens write), the Japanese comes out as it always has, and the number
// forms change only on English screens.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/position.h"
#include "core/texts.h"
#include "platform/text.h"

namespace {

// Restores the Japanese screens after each test, as every other test expects them.
struct LanguageGuard {
    // The chosen language is shared by the whole test program, so a destructor puts it back, which
    // also runs when a test returns early.
    ~LanguageGuard() { core::setLanguage(core::Language::Japanese); }
};

// Counts bytes after conversion to Shift-JIS, where a full-width character takes two and a
// half-width one takes one; the UTF-8 length would give three for a kanji.
std::size_t cellsOf(const char* utf8) { return platform::sjis(utf8).size(); }

TEST(TextTable, EveryEnglishTextFitsItsPlaceAndIsAscii) {
    LanguageGuard guard;
    std::set<std::string> names;
    for (const core::TextEntry& entry : core::textTable()) {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(names.insert(entry.name).second) << "a name twice";
        const std::string english = platform::sjis(entry.english);
        // The byte must be unsigned: as a signed char, any byte from 0x80 up would be negative and
        // pass as below 0x80.
        for (unsigned char byte : english) EXPECT_TRUE(byte < 0x80 || byte == 0xDF) << "byte " << int(byte);
        EXPECT_EQ(platform::utf8FromSjis(english), entry.english) << "no Shift-JIS form";
        const bool field = entry.fit == core::Fit::WithinField || entry.fit == core::Fit::Caption;
        // A field has a width of its own that both languages must keep to; for the other fits the
        // Japanese text sets the limit, so six cells of Japanese allow at most six English
        // letters.
        const std::size_t room = field ? static_cast<std::size_t>(entry.fieldCells) : cellsOf(entry.japanese);
        EXPECT_LE(english.size(), room);
        if (field) EXPECT_LE(cellsOf(entry.japanese), room);
    }
}

TEST(TextTable, ShownTextsFillTheirCellsInEitherLanguage) {
    LanguageGuard guard;
    const auto& table = core::textTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const core::TextEntry& entry = table[i];
        SCOPED_TRACE(entry.name);
        // The index serves as the id, so the table must stand in the order of core::Text.
        const auto id = static_cast<core::Text>(i);
        core::setLanguage(core::Language::Japanese);
        const std::string japanese = core::text(id);
        EXPECT_EQ(japanese, platform::sjis(entry.japanese));
        EXPECT_STREQ(core::textUtf8(id), entry.japanese);
        core::setLanguage(core::Language::English);
        const std::string english = core::text(id);
        EXPECT_EQ(platform::sjis(core::textUtf8(id)), english);
        EXPECT_EQ(core::japaneseText(id), japanese);
        // Shorter English is filled to the Japanese length for SameCells and to fieldCells for
        // WithinField: four letters in a six-cell field come out as six bytes. Free and Caption
        // texts keep their own length.
        switch (entry.fit) {
        case core::Fit::SameCells: EXPECT_EQ(english.size(), japanese.size()); break;
        case core::Fit::WithinField: EXPECT_EQ(english.size(), static_cast<std::size_t>(entry.fieldCells)); break;
        case core::Fit::Free:
        case core::Fit::Caption: EXPECT_EQ(english, platform::sjis(entry.english)); break;
        }
    }
}

TEST(TextTable, NumberFormsFollowTheLanguage) {
    LanguageGuard guard;
    struct Case {
        const char* name;
        double value;
        const char* japanese;
        const char* english;
    } cases[] = {
        {"one digit", 3, " 3", "03"},
        {"zero", 0, " 0", "00"},
        {"two digits", 47, "47", "47"},
        {"rounded up to two digits", 9.6, "10", "10"},
        {"too wide keeps its overflow mark", 100, "%100", "%100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::setLanguage(core::Language::Japanese);
        // Rounding comes before the choice of a leading blank or zero: 9.6 becomes 10 and needs
        // neither.
        EXPECT_EQ(core::twoDigitField(c.value), c.japanese);
        core::setLanguage(core::Language::English);
        EXPECT_EQ(core::twoDigitField(c.value), c.english);
    }
    core::setLanguage(core::Language::Japanese);
    EXPECT_EQ(core::hemisphereField("N"), "N");
    core::setLanguage(core::Language::English);
    EXPECT_EQ(core::hemisphereField("S"), "'S");
}

}  // namespace
