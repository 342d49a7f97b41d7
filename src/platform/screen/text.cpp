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

namespace platform {

namespace {

constexpr int keyCount = 10;
// Line input takes at most this many bytes, the length of a line of the machine's BASIC.
constexpr std::size_t inputLimitBytes = 255;

std::array<ColumnSpan, textRows> allColumnsOfEveryRow() {
    std::array<ColumnSpan, textRows> spans;
    spans.fill({1, textColumns});
    return spans;
}


// The small fields first: a write that changes nothing reads only them, in one page with the
// cells.
struct TextPlane {
    int cursorRow = 1;
    int cursorColumn = 1;  // 81 once a write has reached the end of the row
    bool keyRowShown = false;
    // For each row, the columns whose shown cells changed since the screen was last composed (all
    // of row 25 when the function-key row changed).
    std::array<ColumnSpan, textRows> changedColumns = allColumnsOfEveryRow();
    // For each row, a count of the writes that changed a cell of it; a clear counts for every row.
    std::array<std::uint64_t, textRows> rowEdits{};
    std::array<std::array<char, textColumns>, textRows> cells;
    std::array<std::array<TextCell, textColumns>, textRows> shown;
    std::array<std::string, keyCount> captions;

    TextPlane() {
        for (auto& row : cells) row.fill(' ');
    }
};

TextPlane plane;

// A change of the function-key row marks all of row 25: the compositor draws the row whole.
void markKeyRowChanged() {
    plane.changedColumns[textRows - 1] = {1, textColumns};
}

// The last writes, each with the count of edits of its row that stood after it. Screens write the
// same texts over and over: the title screen a score of them at every frame, a reader waiting for
// its receiver the clock and its notice for every byte that arrives. A write puts the same cells
// whatever the row held before, so one that repeats a recent write at the same place, with no
// edit of the row since, changes nothing, and that is known without looking at the cells.
struct RecentWrite {
    std::string bytes;
    std::uint64_t edits = 0;
};
constexpr std::size_t recentWriteCount = 32;
// The places (row and column) of the recent writes, apart from the rest so that a look for one
// reads little.
std::array<std::uint64_t, recentWriteCount> recentPlaces{};
std::array<RecentWrite, recentWriteCount> recentWrites;
std::size_t nextRecentWrite = 0;

[[gnu::hot]] std::uint64_t placeKey(int row, int column) {
    // Never 0, the key of a slot not used yet.
    const auto rowBits = static_cast<std::uint64_t>(static_cast<std::uint32_t>(row));
    return rowBits << 32 | static_cast<std::uint32_t>(column) | 1ull << 63;
}

// The slot of the recent write at a place, or recentWriteCount.
[[gnu::hot]] std::size_t recentSlot(std::uint64_t key) {
    for (std::size_t i = 0; i < recentWriteCount; ++i)
        if (recentPlaces[i] == key) return i;
    return recentWriteCount;
}

[[gnu::hot]] bool repeatsRecentWrite(int row, std::size_t slot, std::string_view bytes) {
    if (row < 1 || row > textRows || slot == recentWriteCount) return false;
    const RecentWrite& write = recentWrites[slot];
    return write.edits == plane.rowEdits[row - 1] && write.bytes == bytes;
}

// `slot`: the write's place's slot, as recentSlot found it before the write.
[[gnu::hot]] void rememberWrite(int row, std::uint64_t key, std::size_t slot, std::string_view bytes) {
    if (row < 1 || row > textRows) return;
    if (slot == recentWriteCount) {
        slot = nextRecentWrite;
        nextRecentWrite = (nextRecentWrite + 1) % recentWriteCount;
        recentPlaces[slot] = key;
    }
    recentWrites[slot].edits = plane.rowEdits[row - 1];
    recentWrites[slot].bytes.assign(bytes);
}

[[gnu::hot]] void placeCursorAfter(int row, int column, std::string_view bytes) {
    plane.cursorRow = std::clamp(row, 1, textRows);
    plane.cursorColumn = std::clamp(column + static_cast<int>(bytes.size()), 1, textColumns + 1);
}

// Writes without a step boundary; bytes that fall outside the plane are cut.
// Returns whether any cell changed (screens rewrite the same texts over and over).
[[gnu::hot]] bool put(int row, int column, std::string_view bytes) {
    const std::uint64_t key = placeKey(row, column);
    const std::size_t slot = recentSlot(key);
    if (repeatsRecentWrite(row, slot, bytes)) {
        placeCursorAfter(row, column, bytes);
        return false;
    }
    bool changed = false;
    if (row >= 1 && row <= textRows) {
        auto& cells = plane.cells[row - 1];
        auto& shownCells = plane.shown[row - 1];
        const long long size = static_cast<long long>(bytes.size());
        // The bytes that fall on the plane's columns: firstOn to endOn - 1.
        const long long firstOn = std::max(0LL, 1LL - column);
        const long long endOn = std::min(size, static_cast<long long>(textColumns) - column + 1);
        for (long long i = firstOn; i < endOn; ++i) {
            char& cell = cells[column + i - 1];
            if (cell != bytes[i]) {
                cell = bytes[i];
                changed = true;
            }
        }
        auto show = [&](long long c, TextCell cell) {
            if (c < 1 || c > textColumns) return;
            TextCell& shown = shownCells[c - 1];
            if (shown.half != cell.half || shown.code != cell.code) {
                shown = cell;
                changed = true;
                plane.changedColumns[row - 1].add(static_cast<int>(c));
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
    }
    placeCursorAfter(row, column, bytes);
    if (changed) ++plane.rowEdits[row - 1];
    rememberWrite(row, key, slot, bytes);
    return changed;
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

[[gnu::hot]] void textWrite(int row, int col, std::string_view bytes) {
    stepBoundary();
    if (put(row, col, bytes)) notifyScreenChanged();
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
    notifyScreenChanged();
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
    plane.changedColumns = allColumnsOfEveryRow();
    for (auto& edits : plane.rowEdits) ++edits;
    notifyScreenChanged();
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

[[gnu::hot]] const TextCell* shownTextRow(int row) { return plane.shown[std::clamp(row, 1, textRows) - 1].data(); }

std::string inputLine(std::string_view prompt) {
    stepBoundary();
    put(plane.cursorRow, plane.cursorColumn, prompt);
    put(plane.cursorRow, plane.cursorColumn, "? ");
    notifyScreenChanged();
    const int row = plane.cursorRow;
    const int column = plane.cursorColumn;
    std::string typed;
    bool refuseTrail = false;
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
        notifyScreenChanged();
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
    markKeyRowChanged();
    if (plane.keyRowShown) notifyScreenChanged();
}

[[gnu::hot]] std::string keyCaption(int key) {
    if (key < 1 || key > keyCount) return "";
    return plane.captions[key - 1];
}

void showKeyRow(bool shown) {
    stepBoundary();
    if (plane.keyRowShown == shown) return;
    plane.keyRowShown = shown;
    markKeyRowChanged();
    notifyScreenChanged();
}

[[gnu::hot]] bool keyRowShown() { return plane.keyRowShown; }

[[gnu::hot]] std::array<ColumnSpan, textRows> takeChangedTextColumns() {
    const std::array<ColumnSpan, textRows> columns = plane.changedColumns;
    plane.changedColumns.fill({});
    return columns;
}

}  // namespace platform
