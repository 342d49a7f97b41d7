// The expectations and outputs of scenario scripts. Messages show texts as UTF-8 in quotes, so a
// failed check reads like the line of the script that made it.
#include "checks.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "../drives/dosname.h"
#include "../drives/drivefiles.h"
#include "../screen/render.h"
#include "../graphics.h"
#include "../program.h"
#include "../text.h"

namespace headless {

namespace {

// Conversion to UTF-8 comes before escaping: a Shift-JIS trail byte can equal the code of a
// backslash, while each byte of a multi-byte UTF-8 character is 0x80 or above. Escaping the raw
// bytes could therefore split a character in two.
std::string quoted(const std::string& shiftJis) {
    std::string out = "\"";
    for (char c : platform::utf8FromSjis(shiftJis)) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Prints the two numbers in the order given: text checks pass row then column, dot checks pass x
// then y.
std::string place(int row, int col) { return "(" + std::to_string(row) + ", " + std::to_string(col) + ")"; }

// An empty file gives an empty string; nothing is returned only when the file cannot be opened.
// Binary mode keeps CR LF as it is, which the byte comparison in checkFile depends on.
std::optional<std::string> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The host file of a DOS name, when it exists.
std::optional<std::string> hostFile(const std::string& dosNameText) {
    auto name = platform::parseDosName(platform::sjis(dosNameText));
    if (!name) return std::nullopt;
    // An invalid name, a folder and a Failure from locateFile all end as "no file". ExpectNoFile
    // therefore holds in each of these cases, and ExpectFile reports "no such file".
    try {
        platform::LocatedFile file = platform::locateFile(*name);
        if (!file.exists || file.isDirectory) return std::nullopt;
        return file.path;
    } catch (const platform::Failure&) {
        return std::nullopt;
    }
}

// The offset counts from 0. When one text is the start of the other, it is the shorter length:
// "ABC" wanted and "AB" found gives byte 2, with 3 bytes expected and 2 found.
std::string firstDifference(const std::string& want, const std::string& have) {
    std::size_t i = 0;
    while (i < want.size() && i < have.size() && want[i] == have[i]) ++i;
    return "first difference at byte " + std::to_string(i) + " (" + std::to_string(want.size()) + " bytes expected, " +
           std::to_string(have.size()) + " found)";
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closed before the test, because buffered bytes may reach the disk only here; a failure of
    // that last write then still shows in the stream's state.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::optional<std::string> checkCount(const Command& c) {
    const std::uint8_t* dots = platform::pageDots(c.page);
    long have = 0;
    // Both corners belong to the rectangle, so (0, 0)-(9, 9) covers 100 dots. The dots are indexed
    // directly, without the bounds handling of pointColour, so the corners must lie on the screen.
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0; x <= c.x1; ++x) have += dots[y * platform::screenWidth + x] == c.colour;
    if (have == c.count) return std::nullopt;
    return "expected " + std::to_string(c.count) + " dots of colour " + std::to_string(c.colour) + " in page " +
           std::to_string(c.page) + " " + place(c.x0, c.y0) + "-" + place(c.x1, c.y1) + " got " + std::to_string(have);
}

std::optional<std::string> checkKeys(const Command& c) {
    std::string want, have;
    bool same = true;
    // Goes through all ten keys even after a mismatch, so that the message can show both full rows
    // side by side. Keys count from 1, the expected captions from 0.
    for (int key = 1; key <= 10; ++key) {
        std::string caption = platform::keyCaption(key);
        same = same && caption == c.captions[key - 1];
        want += (key > 1 ? " " : "") + quoted(c.captions[key - 1]);
        have += (key > 1 ? " " : "") + quoted(caption);
    }
    if (same) return std::nullopt;
    return "expected keys " + want + " got " + have;
}

std::optional<std::string> checkFile(const Command& c) {
    auto path = hostFile(c.dosName);
    if (!path) return "expected " + c.dosName + " like " + c.path + " got no such file";
    auto have = readWhole(*path);
    auto want = readWhole(c.path);
    // A missing reference file fails the expectation with its own message, so it is not mistaken
    // for a fault in the file the program wrote.
    if (!want) return "expected " + c.dosName + " like " + c.path + " got no readable " + c.path;
    if (!have) return "expected " + c.dosName + " like " + c.path + " got an unreadable file";
    if (*have == *want) return std::nullopt;
    return "expected " + c.dosName + " equal to " + c.path + " got other bytes, " + firstDifference(*want, *have);
}

}  // namespace

// Columns count from 1, string positions from 0. The comparison stops at the end of the row, so a
// text that would run past the right edge does not match and never continues on the next row.
bool textStandsAt(int row, int col, const std::string& bytes) {
    return platform::textRow(row).compare(col - 1, bytes.size(), bytes) == 0;
}

namespace {

// A row cell by cell, as the screen shows it: a double-byte character counts only where both of
// its halves still stand side by side. A half whose partner was written over (or a lead byte that
// never got its trail byte) is no character, and reading the raw bytes on would pair it with an
// unrelated neighbour, so it reads as U+FFFD.
std::string rowText(int row) {
    using platform::TextCell;
    constexpr const char* replacement = "\uFFFD";
    std::string text;
    for (int col = 1; col <= platform::textColumns; ++col) {
        TextCell cell = platform::textCell(row, col);
        if (cell.half == TextCell::Half::Whole) {
            auto byte = static_cast<unsigned char>(cell.code);
            text += platform::isShiftJisLeadByte(byte) ? replacement : platform::utf8FromSjis(std::string(1, static_cast<char>(byte)));
            continue;
        }
        // The column bound is tested first, so that no cell past the right edge is asked for.
        // Equal codes are required as well, since a left half can stand beside the right half of a
        // different character.
        bool paired = cell.half == TextCell::Half::Left && col < platform::textColumns &&
                      platform::textCell(row, col + 1).half == TextCell::Half::Right &&
                      platform::textCell(row, col + 1).code == cell.code;
        if (!paired) {
            // Only this one cell is used up; its neighbour is judged by itself in the next round.
            text += replacement;
            continue;
        }
        // Both halves carry the whole code, lead byte high: 0x82A0 becomes the bytes 82 A0.
        text += platform::utf8FromSjis(std::string{static_cast<char>(cell.code >> 8), static_cast<char>(cell.code & 0xFF)});
        // Steps over the right half just used, which would otherwise read as an unpaired cell and
        // add a U+FFFD.
        ++col;
    }
    return text;
}

}  // namespace

std::string textDump() {
    std::string dump;
    for (int row = 1; row <= platform::textRows; ++row) dump += rowText(row) + "\n";
    return dump;
}

// A command that is not an expectation returns nothing, the same result as an expectation that
// holds.
std::optional<std::string> checkExpectation(const Command& c, const Observed& observed) {
    switch (c.kind) {
    case CommandKind::ExpectText: {
        if (textStandsAt(c.row, c.col, c.bytes)) return std::nullopt;
        std::string have = platform::textRow(c.row).substr(c.col - 1, c.bytes.size());
        return "expected " + quoted(c.bytes) + " at " + place(c.row, c.col) + " got " + quoted(have);
    }
    case CommandKind::ExpectRow: {
        // The row is compared at full width, so anything left standing after the expected text
        // fails the check. The padding length is an unsigned difference, so the text must not be
        // longer than a row.
        std::string want = c.bytes + std::string(platform::textColumns - c.bytes.size(), ' ');
        std::string have = platform::textRow(c.row);
        if (have == want) return std::nullopt;
        return "expected row " + std::to_string(c.row) + " " + quoted(want) + " got " + quoted(have);
    }
    case CommandKind::ExpectPixel: {
        // A dot outside the screen reads as colour 0, so expecting colour 0 there holds.
        int have = platform::pointColour(c.page, c.x0, c.y0);
        if (have == c.colour) return std::nullopt;
        return "expected colour " + std::to_string(c.colour) + " at page " + std::to_string(c.page) + " " +
               place(c.x0, c.y0) + " got " + std::to_string(have);
    }
    case CommandKind::ExpectCount: return checkCount(c);
    case CommandKind::ExpectKeys: return checkKeys(c);
    case CommandKind::ExpectKeysShown: {
        bool have = platform::keyRowShown();
        if (have == c.on) return std::nullopt;
        return std::string("expected the key row ") + (c.on ? "shown" : "hidden") + " got it " +
               (have ? "shown" : "hidden");
    }
    case CommandKind::ExpectBells:
        if (observed.bells == c.count) return std::nullopt;
        return "expected " + std::to_string(c.count) + " bells got " + std::to_string(observed.bells);
    case CommandKind::ExpectFile: return checkFile(c);
    case CommandKind::ExpectNoFile: {
        auto path = hostFile(c.dosName);
        if (!path) return std::nullopt;
        return "expected no file " + c.dosName + " got " + *path;
    }
    case CommandKind::ExpectEnded:
        if (observed.ended) return std::nullopt;
        // A program whose entry returned without the closing sequence is told apart from one that
        // has not returned yet.
        return std::string("expected the program to have ended got it ") +
               (observed.returned ? "stopped without its closing sequence" : "still running");
    default: return std::nullopt;
    }
}

// Commands of other kinds write nothing. The text and state dumps throw std::runtime_error through
// writeFile when the path cannot be written.
void writeOutput(const Command& c) {
    switch (c.kind) {
    case CommandKind::Screenshot: platform::writePng(c.path, platform::composeScreen()); break;
    case CommandKind::DumpPage: platform::writePng(c.path, platform::composePage(c.page)); break;
    case CommandKind::DumpText: writeFile(c.path, textDump()); break;
    case CommandKind::DumpState: writeFile(c.path, platform::reportState() + "\n"); break;
    default: break;
    }
}

}  // namespace headless
