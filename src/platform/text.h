// The text plane: 80 x 25 cells of Shift-JIS bytes over the graphics, the digit templates, line
// input and the function-key row.
//
// Texts are Shift-JIS byte strings (std::string). Literals in the source are UTF-8 and pass through
// sjis() once; text read from files or typed by the user stays Shift-JIS end to end.
#pragma once

#include <cstdint>

#include <string>
#include <string_view>

namespace platform {

constexpr int textRows = 25;
constexpr int textColumns = 80;

// The byte classes of Shift-JIS (CP932) that the text plane, the screen, the conversions, the DOS
// names and the logic's own cuts of texts all go by. The first byte of a double-byte character:
inline bool isShiftJisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
// A byte that can follow a lead byte.
inline bool isShiftJisTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

// UTF-8 to Shift-JIS (CP932). Characters with no Shift-JIS form become "?".
std::string sjis(std::string_view utf8);
// Shift-JIS (CP932) to UTF-8, for dumps, file names on the host and messages. Bytes that are no
// character become "?". The PC-98 separators 0x86 0xA2 and 0x86 0xA3, which CP932 lacks, read as
// "╌" and "═", and sjis() turns those two back into them.
std::string utf8FromSjis(std::string_view shiftJis);

// Writes bytes from (row, col), 1-based, one byte a cell; text past column 80 is cut. The cursor
// is left after the last byte written. A step boundary.
void textWrite(int row, int col, std::string_view bytes);
// The text cursor, used by textPrint, line input and the command interpreter's output.
void textLocate(int row, int col);
int textCursorRow();
int textCursorColumn();
// Writes at the cursor and moves it on; never wraps or scrolls.
void textPrint(std::string_view bytes);
// Moves the cursor to column 1 of the next row (it stays on row 25 at the bottom).
void textNewLine();
// Blanks the whole text plane.
void textClear();
// The bytes of a row (80 cells), for checks and dumps.
std::string textRow(int row);

// What a cell shows, as the screen draws it. A double-byte character written at (row, col) puts
// its left half into that cell and its right half into the next; writing over one of the two
// leaves the other half standing, as the machine's text memory does.
struct TextCell {
    enum class Half : std::uint8_t { Whole, Left, Right } half = Half::Whole;
    std::uint16_t code = ' ';  // the byte, or lead byte << 8 | trail byte for a half
};
TextCell textCell(int row, int col);

// A number in a digit template: "###", "##", "#,###", "###.#", "#,###.#" (and any run of "#" with
// an optional "," and one "." decimal part). The value is rounded to the template; a value too wide
// is shown in full with "%" in front.
std::string formatUsing(std::string_view pattern, double value);
// A whole number written on its own: a blank (or "-") before it and a blank after it: " 35 ".
std::string numberText(long value);
// A whole number as written inside a text: a blank or "-" before it and no blank after: " 35".
std::string signedNumberText(long value);

// Line input at the cursor: shows the prompt followed by "? ", echoes typed keys (BS deletes the
// last character, a double-byte one whole), returns the bytes typed when Return is pressed
// (without the Return) and leaves the cursor at the start of the next row. Cursor keys and control
// characters are ignored; at most 255 bytes are taken. Function-key events are taken while it
// waits. The text plane keeps what was typed.
std::string inputLine(std::string_view prompt);

// The function-key row on row 25: a caption per key f1 to f10 (1-based), shown or hidden.
void setKeyCaption(int key, std::string_view caption);
std::string keyCaption(int key);
enum class KeyRow { Hidden, Shown };
void showKeyRow(KeyRow row);
bool keyRowShown();

}  // namespace platform
