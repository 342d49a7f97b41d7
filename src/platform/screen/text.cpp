// The text plane, its cursor, line input and the function-key captions.
//
// Cells hold Shift-JIS bytes, one a cell, so a double-byte character takes two cells. The plane
// knows nothing of characters: only line input (which must delete a whole character) and the
// compositor (which draws one) look at lead bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "../keyboard.h"
#include "../text.h"
#include "render.h"
#include "screenchanges.h"

namespace platform {

namespace {

constexpr int keyCount = 10;
// Line input takes at most this many bytes, the length of a line of the machine's BASIC.
constexpr std::size_t inputLimitBytes = 255;

struct TextPlane {
    int cursorRow = 1;
    int cursorColumn = 1;  // 81 once a write has reached the end of the row
    bool keyRowShown = false;
    std::array<std::array<char, textColumns>, textRows> cells;
    std::array<std::array<TextCell, textColumns>, textRows> shown;
    std::array<std::string, keyCount> captions;

    TextPlane() {
        for (auto& row : cells) row.fill(' ');
    }
};

TextPlane plane;

// The function-key row is drawn whole over row 25 while it is shown.
void markKeyRowChanged() { markColumnsChanged(textRows, 1, textColumns); }

void placeCursorAfter(int row, int column, std::string_view bytes) {
    plane.cursorRow = std::clamp(row, 1, textRows);
    plane.cursorColumn = std::clamp(column + static_cast<int>(bytes.size()), 1, textColumns + 1);
}

// Writes without a step boundary; bytes that fall outside the plane are cut. The columns whose
// shown cells changed are marked changed on the screen.
void put(int row, int column, std::string_view bytes) {
    if (row >= 1 && row <= textRows) {
        auto& cells = plane.cells[row - 1];
        auto& shownCells = plane.shown[row - 1];
        const long long size = static_cast<long long>(bytes.size());
        // The bytes that fall on the plane's columns: firstOn to endOn - 1.
        const long long firstOn = std::max(0LL, 1LL - column);
        const long long endOn = std::min(size, static_cast<long long>(textColumns) - column + 1);
        for (long long i = firstOn; i < endOn; ++i) cells[column + i - 1] = bytes[i];
        ColumnSpan changed;
        auto show = [&](long long c, TextCell cell) {
            if (c < 1 || c > textColumns) return;
            TextCell& shown = shownCells[c - 1];
            if (shown.half != cell.half || shown.code != cell.code) {
                shown = cell;
                changed.add(static_cast<int>(c), static_cast<int>(c));
            }
        };
        // Characters pair their bytes from the start of the write, also where it starts left of
        // the plane; none after the plane's last column shows.
        for (long long i = 0; i < endOn;) {
            const long long c = column + i;
            auto byte = static_cast<unsigned char>(bytes[i]);
            if (isShiftJisLeadByte(byte) && i + 1 < size && isShiftJisTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
                const auto code = static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(bytes[i + 1]));
                show(c, {TextCell::Half::Left, code});
                show(c + 1, {TextCell::Half::Right, code});
                i += 2;
            } else {
                show(c, {TextCell::Half::Whole, byte});
                ++i;
            }
        }
        if (!changed.empty()) markColumnsChanged(row, changed.first, changed.last);
    }
    placeCursorAfter(row, column, bytes);
}

// The length in bytes of the last character of a Shift-JIS text: 2 for a complete double-byte
// character, 1 otherwise (also for a lead byte still waiting for its trail byte).
std::size_t lastCharacterLength(const std::string& text) {
    std::size_t i = 0, last = 1;
    while (i < text.size()) {
        last = isShiftJisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        i += last;
    }
    return last;
}

bool endsInLeadByte(const std::string& text) {
    std::size_t i = 0;
    bool waiting = false;
    while (i < text.size()) {
        bool lead = isShiftJisLeadByte(static_cast<unsigned char>(text[i]));
        waiting = lead && i + 1 == text.size();
        i += lead ? 2 : 1;
    }
    return waiting;
}

}  // namespace

void textWrite(int row, int col, std::string_view bytes) {
    stepBoundary();
    put(row, col, bytes);
}

void textLocate(int row, int col) {
    stepBoundary();
    plane.cursorRow = std::clamp(row, 1, textRows);
    plane.cursorColumn = std::clamp(col, 1, textColumns);
}

int textCursorRow() { return plane.cursorRow; }
int textCursorColumn() { return plane.cursorColumn; }

void textPrint(std::string_view bytes) {
    stepBoundary();
    put(plane.cursorRow, plane.cursorColumn, bytes);
}

void textNewLine() {
    stepBoundary();
    plane.cursorRow = std::min(plane.cursorRow + 1, textRows);
    plane.cursorColumn = 1;
}

void textClear() {
    stepBoundary();
    for (auto& row : plane.cells) row.fill(' ');
    for (auto& row : plane.shown) row.fill(TextCell{});
    markWholeScreenChanged();
}

std::string textRow(int row) {
    if (row < 1 || row > textRows) return std::string(textColumns, ' ');
    const auto& cells = plane.cells[row - 1];
    return std::string(cells.begin(), cells.end());
}

TextCell textCell(int row, int col) {
    if (row < 1 || row > textRows || col < 1 || col > textColumns) return {};
    return plane.shown[row - 1][col - 1];
}

const TextCell* shownTextRow(int row) { return plane.shown[std::clamp(row, 1, textRows) - 1].data(); }

std::string inputLine(std::string_view prompt) {
    stepBoundary();
    put(plane.cursorRow, plane.cursorColumn, prompt);
    put(plane.cursorRow, plane.cursorColumn, "? ");
    const int row = plane.cursorRow;
    const int column = plane.cursorColumn;
    std::string typed;
    bool refuseTrail = false;
    // Typed keys are text until Return, also when a command's event abandons the line.
    struct TextTyping {
        TextTyping() { setTextTyped(true); }
        ~TextTyping() { setTextTyped(false); }
    } typing;
    for (;;) {
        std::string key = inkey();
        if (key.size() != 1) continue;  // nothing yet, or a cursor key
        unsigned char byte = static_cast<unsigned char>(key[0]);
        if (byte == keyReturn) break;
        if (byte == keyBackspace) {
            refuseTrail = false;
            if (typed.empty()) continue;
            std::size_t length = lastCharacterLength(typed);
            typed.resize(typed.size() - length);
            put(row, column + static_cast<int>(typed.size()), std::string(length, ' '));
            put(row, column, typed);
        } else {
            if (byte < 0x20 || byte == 0x7F) continue;
            // A lead byte needs room for its trail byte, so the limit never splits a character;
            // the trail byte of a refused lead byte is refused with it.
            if (refuseTrail) {
                refuseTrail = false;
                continue;
            }
            bool trail = endsInLeadByte(typed);
            std::size_t room = trail || !isShiftJisLeadByte(byte) ? 1 : 2;
            if (typed.size() + room > inputLimitBytes) {
                refuseTrail = room == 2;
                continue;
            }
            typed += static_cast<char>(byte);
            put(row, column, typed);
        }
    }
    plane.cursorRow = std::min(row + 1, textRows);
    plane.cursorColumn = 1;
    return typed;
}

void setKeyCaption(int key, std::string_view caption) {
    stepBoundary();
    if (key < 1 || key > keyCount) return;
    if (plane.captions[key - 1] == caption) return;
    plane.captions[key - 1] = std::string(caption);
    if (plane.keyRowShown) markKeyRowChanged();
}

std::string keyCaption(int key) {
    if (key < 1 || key > keyCount) return "";
    return plane.captions[key - 1];
}

void showKeyRow(KeyRow row) {
    stepBoundary();
    const bool shown = row == KeyRow::Shown;
    if (plane.keyRowShown == shown) return;
    plane.keyRowShown = shown;
    markKeyRowChanged();
}

bool keyRowShown() { return plane.keyRowShown; }

}  // namespace platform
