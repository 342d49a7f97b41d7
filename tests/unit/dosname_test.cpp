// DOS file names: what is valid, how it is spelt, and that no unsafe name gets through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/drives/dosname.h"
#include "platform/failure.h"
#include "platform/text.h"

namespace {

using platform::sjis;

// Checks DOS names on their way in and out. Text is parsed into a name, which is then spelt back
// with or without its drive, or turned into the UTF-8 name of the host file and read back from it.
// The tests are tables of cases, with a label that tells which case failed. Valid spellings come
// first, then refused ones, host names, and characters that have more than one code.
TEST(DosName, ValidNamesAreSpeltInTheirDosForm) {
    struct Case {
        const char* label;
        std::string text;
        std::string expected;  // text() of the parsed name
    };
    // The limits of eight and three count bytes: the four double-byte characters before .DAT fill
    // the base exactly, and one letter with one double-byte character fills the extension. Folding
    // to upper case has to go character by character, since folding the second byte of a pair
    // would turn it into another character.
    const std::vector<Case> cases = {
        {"no drive means A:", "KANKYO.DAT", "A:KANKYO.DAT"},
        {"drive B:", "B:MAPINX.DAT", "B:MAPINX.DAT"},
        {"lower case folded", "a:kankyo.dat", "A:KANKYO.DAT"},
        {"mixed case drive b", "b:Map.Hex", "B:MAP.HEX"},
        {"no extension", "A:TEMPF", "A:TEMPF"},
        {"eight and three", "A:D2405011.ABC", "A:D2405011.ABC"},
        {"digits", "MOKU12", "A:MOKU12"},
        {"trailing dot is no extension", "A:NAME.", "A:NAME"},
        {"punctuation in the base", "!#$%&'()", "A:!#$%&'()"},
        {"more punctuation", "-@^_`{}~", "A:-@^_`{}~"},
        {"half-width katakana", sjis("ｶｲｽﾞ.ﾃﾞﾀ"), "A:" + sjis("ｶｲｽﾞ.ﾃﾞﾀ")},
        {"double-byte characters", sjis("海図領域.DAT"), "A:" + sjis("海図領域.DAT")},
        {"double-byte in the extension", sjis("A.B海"), "A:" + sjis("A.B海")},
        // The trail byte of ソ is a backslash and that of Ｂ a lower-case a: both stay as they are.
        {"trail byte looks like a backslash", sjis("ソ表"), "A:" + sjis("ソ表")},
        {"trail byte looks like a letter", sjis("ＢＢ.ＢX"), "A:" + sjis("ＢＢ.ＢX")},
    };
    for (const Case& c : cases) {
        std::optional<platform::DosName> name = platform::parseDosName(c.text);
        // The optional is read on the next line, so an empty one has to stop the test here.
        ASSERT_TRUE(name.has_value()) << c.label;
        EXPECT_EQ(name->text(), c.expected) << c.label;
    }
}

// A refused name shows in two ways: parseDosName returns nothing, and checkedDosName throws
// failure 52 with the caller's text unchanged as its detail.
TEST(DosName, UnsafeOrMalformedNamesFailAsBadFileNames) {
    struct Case {
        const char* label;
        std::string text;
    };
    // The text with a NUL is built with its length, because a plain literal would end at the NUL
    // and become the valid name MAP. Seven letters and a double-byte character make nine bytes,
    // one too many for the base; BC and such a character make four, one too many for the
    // extension.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"drive alone", "A:"},
        {"slash", "A:DIR/FILE"},
        {"backslash", "A:DIR\\FILE"},
        {"parent", ".."},
        {"parent then name", "../ETC"},
        {"parent after drive", "A:../X"},
        {"dot alone", "."},
        {"hidden host name", ".HIDDEN"},
        {"two dots", "A.B.C"},
        {"drive in the middle", "A:B:C"},
        {"drive C", "C:FILE"},
        {"drive letter only in the middle", "FILE:A"},
        {"blank", "MAP HEX"},
        {"leading blank", " MAP"},
        {"tab", "MAP\tX"},
        {"control character", std::string("MAP\x01", 4)},
        {"NUL", std::string("MAP\0X", 5)},
        {"star", "D*"},
        {"question mark", "D?"},
        {"quote", "A\"B"},
        {"comma", "A,B"},
        {"plus", "A+B"},
        {"semicolon", "A;B"},
        {"equals", "A=B"},
        {"brackets", "A[B]"},
        {"pipe", "A|B"},
        {"redirection", "A>B"},
        {"base of nine", "ABCDEFGHI"},
        {"extension of four", "NAME.HEXX"},
        {"double-byte across the eighth byte", sjis("ABCDEFG海")},
        {"double-byte across the third extension byte", sjis("A.BC海")},
        {"lead byte at the end", "AB\x83"},
        {"lead byte without a trail byte", "A\x83 B"},
        {"byte 0x80", "A\x80"},
        {"byte 0xA0", "A\xA0"},
        {"byte 0xFF", "A\xFF"},
        {"DEL", "A\x7F"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(platform::parseDosName(c.text).has_value()) << c.label;
        try {
            platform::checkedDosName(c.text);
            // Reached when nothing was thrown. It records the failure without leaving the loop, so
            // the remaining cases still run.
            ADD_FAILURE() << c.label << ": no failure";
        } catch (const platform::Failure& failure) {
            EXPECT_EQ(failure.number, 52) << c.label;
            EXPECT_EQ(failure.detail, c.text) << c.label;
        }
    }
}

// The host name carries no drive letter, so the way back needs the drive as a separate argument.
TEST(DosName, HostNamesAreUtf8AndAnswerToTheirDosName) {
    EXPECT_EQ(platform::hostNameOf(*platform::parseDosName(sjis("海図.DAT"))), "海図.DAT");
    EXPECT_EQ(platform::hostNameOf(*platform::parseDosName("b:map.hex")), "MAP.HEX");

    struct Case {
        const char* label;
        std::string hostName;
        std::string expected;  // "" when the entry is no DOS name
    };
    // A host entry may be spelt in UTF-8 or in raw Shift-JIS bytes, and both lead to a Shift-JIS
    // DOS name. long_file_name has 14 bytes before the dot and is left out; the writer's temporary
    // begins with a dot and is left out too.
    const std::vector<Case> cases = {
        {"upper case", "KANKYO.DAT", "A:KANKYO.DAT"},
        {"lower case", "kankyo.dat", "A:KANKYO.DAT"},
        {"UTF-8 Japanese", "海図.DAT", "A:" + sjis("海図.DAT")},
        {"raw Shift-JIS bytes", sjis("ｶｲｽﾞ"), "A:" + sjis("ｶｲｽﾞ")},
        {"long host name", "long_file_name.txt", ""},
        {"temporary file of a writer", ".~writing.Ab12Cd", ""},
        {"UTF-8 without a Shift-JIS form", "\xF0\x9F\x98\x80", ""},
    };
    for (const Case& c : cases) {
        std::optional<platform::DosName> name = platform::dosNameOfHostName(c.hostName, 'A');
        // An entry without a DOS name is compared as an empty string, which no parsed name can
        // give, since its text starts with the drive.
        EXPECT_EQ(name ? name->text() : "", c.expected) << c.label;
    }
}

// A character with two codes has one Unicode form and so one host file: both codes give the same
// DOS name, the one that the host name lists back as.
TEST(DosName, CharactersWithTwoCodesTakeOneCode) {
    struct Case {
        const char* label;
        std::string text;
        std::string expected;  // fileName() of the parsed name
    };
    // In the last case three different codes of the not sign, six bytes in all, become the same
    // two bytes three times over. The first case goes from ED 40 to FA 5C, while 87 54 is already
    // the code that is kept.
    const std::vector<Case> cases = {
        {"NEC-selected IBM extension", "D\xED\x40", "D\xFA\x5C"},
        {"IBM extension", "D\xFA\x5C", "D\xFA\x5C"},
        {"NEC special row", "D\x87\x90.\x87\x9A", "D\x81\xE0.\x81\xE6"},
        {"NEC roman numeral stays", "D\x87\x54", "D\x87\x54"},
        {"IBM roman numeral", "D\xFA\x4A", "D\x87\x54"},
        {"not sign, three codes", "\xEE\xF9\xFA\x54\x81\xCA", "\x81\xCA\x81\xCA\x81\xCA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::optional<platform::DosName> name = platform::parseDosName(c.text);
        ASSERT_TRUE(name);
        EXPECT_EQ(name->fileName(), c.expected);
        // Goes from the DOS name to the host name and back. If the two ways chose different codes,
        // a file would be listed under another name than the one it was made with.
        std::optional<platform::DosName> listed = platform::dosNameOfHostName(platform::hostNameOf(*name), 'A');
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->fileName(), name->fileName());
    }
}

}  // namespace
