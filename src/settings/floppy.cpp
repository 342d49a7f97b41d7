// The coastline floppy change. The index B:MAPINX.DAT lists the floppy's chart areas, six items a
// record: the file name first and the area's name last. The chosen file is copied by a batch file
// that the built-in command interpreter runs, which shows its own messages from row 18 on.
#include "floppy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "../core/panel.h"
#include "../core/position.h"
#include "../core/texts.h"
#include "../platform/failure.h"
#include "../platform/files.h"
#include "../platform/graphics.h"
#include "../platform/keyboard.h"
#include "../platform/text.h"
#include "settings.h"

namespace settings {

namespace {

using core::panelColumn;
constexpr int indexChannel = 1;
constexpr int itemsPerRecord = 6;
constexpr std::size_t maxIndexRecords = 10;
constexpr int choosableRecords = 6;
// Where positions show their hemispheres (the reader for receivers of today), a floppy made for
// any waters may list more areas than the six places of the band: the band then reaches every
// record listed above the function-key row.
constexpr int choosableListedRecords = 9;
constexpr int firstBandTop = 80, bandHeight = 32;
constexpr const char* indexFile = "B:MAPINX.DAT";
constexpr const char* batchFile = "A:MAPCPY.BAT";
constexpr const char* coastlineFile = "A:MAP.HEX";

struct IndexRecord {
    std::string fileName;
    std::string areaName;
};

void writeAt(int row, int column, const char* utf8) { platform::textWrite(row, column, platform::sjis(utf8)); }
void writeAt(int row, int column, core::Text text) { platform::textWrite(row, column, core::text(text)); }

std::string withoutLeadingBlanks(std::string text) {
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    return text;
}

// A line typed after "? " at the cursor; "/" cancels.
bool answeredCancel() { return withoutLeadingBlanks(platform::inputLine("")) == "/"; }

void showPrompt() {
    core::clearPanel();
    writeAt(1, panelColumn, core::Text::SettingsTitle);
    writeAt(2, panelColumn, "               ");
    writeAt(3, panelColumn, " ");
    writeAt(4, panelColumn, core::Text::SettingsChartArea);
    writeAt(6, panelColumn, core::Text::FloppyInsert);
    writeAt(7, panelColumn, core::Text::FloppyDrive);
    writeAt(8, panelColumn, core::Text::FloppyReady);
    writeAt(9, panelColumn, core::Text::FloppyPlease);
    writeAt(10, panelColumn, core::Text::FloppyCancel);
}

// The first ten whole records of the index; a record cut short by the end of the file is left
// out.
std::vector<IndexRecord> readIndex() {
    if (platform::fileIsOpen(indexChannel)) platform::fileClose(indexChannel);
    platform::fileOpen(indexChannel, indexFile, platform::FileMode::Input);
    std::vector<IndexRecord> records;
    while (records.size() < maxIndexRecords && !platform::fileEof(indexChannel)) {
        std::string items[itemsPerRecord];
        int read = 0;
        while (read < itemsPerRecord && !platform::fileEof(indexChannel))
            items[read++] = platform::fileReadItem(indexChannel);
        if (read < itemsPerRecord) break;
        records.push_back({items[0], items[itemsPerRecord - 1]});
    }
    platform::fileClose(indexChannel);
    return records;
}

// The index, asked for again while it cannot be read; nothing when the user cancels.
bool readIndexOrCancel(std::vector<IndexRecord>& records) {
    for (;;) {
        try {
            records = readIndex();
            return true;
        } catch (const platform::Failure&) {
            writeAt(19, 1, core::Text::FloppyNoIndex);
            writeAt(20, 1, core::Text::FloppyRightOne);
            platform::textWrite(21, 1, std::string(63, ' '));
            platform::textLocate(21, 1);
            if (answeredCancel()) return false;
        }
    }
}

void listRecords(const std::vector<IndexRecord>& records) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int row = 2 * static_cast<int>(i + 1) + 4;
        platform::textWrite(row, panelColumn, std::string(17, ' '));
        platform::textWrite(row + 1, panelColumn, std::string(17, ' '));
        platform::textWrite(row, panelColumn, records[i].fileName);
        platform::textWrite(row + 1, panelColumn, records[i].areaName);
    }
}

void drawBand(int top, int fill) {
    platform::fillBox(501, top, 639, top + bandHeight, fill);
    platform::box(501, top, 639, top + bandHeight, platform::colourWhite);
}

// The band over the choosable places; returns the place chosen with Return, from 1.
int chooseRecord(int& bandTop, int lastBandTop) {
    for (;;) {
        const std::string key = platform::inkey();
        drawBand(bandTop, platform::colourBlue);
        if (key == "\r") return (bandTop - 48) / bandHeight;
        const platform::Arrow arrow = platform::arrowOf(key);
        if (arrow != platform::Arrow::Up && arrow != platform::Arrow::Down) continue;
        drawBand(bandTop, platform::colourBlack);
        if (arrow == platform::Arrow::Up) {
            bandTop -= bandHeight;
            if (bandTop <= firstBandTop - bandHeight) bandTop = lastBandTop;
        } else {
            bandTop += bandHeight;
            if (bandTop >= lastBandTop + bandHeight) bandTop = firstBandTop;
        }
    }
}

long lengthOf(const std::string& name) {
    platform::fileOpen(indexChannel, name, platform::FileMode::Records, 1);
    const long length = platform::fileLength(indexChannel);
    platform::fileClose(indexChannel);
    return length;
}

// Writes and runs the batch file. The chart fields name the new area only once its file is on
// drive A:; when the file is missing from the floppy they keep naming what A:MAP.HEX still holds.
void copyCoastline(const IndexRecord& record) {
    platform::textLocate(18, 1);
    platform::fileOpen(indexChannel, batchFile, platform::FileMode::Output);
    platform::fileWrite(indexChannel, copyBatchText(record.fileName));
    platform::fileClose(indexChannel);
    const std::string source = "B:" + record.fileName;
    const bool onFloppy = platform::fileExists(source);
    platform::runCommandLine("MAPCPY.BAT");
    if (onFloppy && platform::fileExists(coastlineFile) && lengthOf(coastlineFile) == lengthOf(source)) {
        edit().chartFileName = record.fileName;
        edit().chartAreaName = record.areaName;
    }
}

bool isNameCharacter(unsigned char byte) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) return true;
    if (byte >= 0xA1 && byte <= 0xDF) return true;  // half-width katakana
    return byte != 0 && std::strchr("!#$%&'()-@^_`{}~", byte) != nullptr;
}

}  // namespace

bool isPlainFloppyFileName(std::string_view name) {
    std::size_t base = 0, extension = 0;
    bool inExtension = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(name[i]);
        std::size_t& part = inExtension ? extension : base;
        if (byte == '.') {
            if (inExtension || base == 0) return false;
            inExtension = true;
            continue;
        }
        if (platform::isShiftJisLeadByte(byte)) {
            if (i + 1 >= name.size() || !platform::isShiftJisTrailByte(static_cast<unsigned char>(name[i + 1]))) return false;
            ++i;
            part += 2;
        } else if (isNameCharacter(byte)) {
            part += 1;
        } else {
            return false;
        }
        if (part > (inExtension ? 3u : 8u)) return false;
    }
    return base > 0 && (!inExtension || extension > 0);
}

std::string copyBatchText(const std::string& fileName) {
    // The batch file's two messages are shown on the text plane by its ECHO lines.
    const char* const lines[] = {
        "ECHO OFF", nullptr, core::textUtf8(core::Text::FloppyNoFile), "PAUSE", "GOTO END", ":CPY",
        core::textUtf8(core::Text::FloppyCopying), nullptr, ":END", "ECHO ON",
    };
    std::string text;
    for (int i = 0; i < 10; ++i) {
        if (i == 1) text += "IF EXIST B:" + fileName + "  GOTO CPY";
        else if (i == 7) text += "COPY B:" + fileName + "  A:MAP.HEX";
        else text += platform::sjis(lines[i]);
        text += "\r\n";
    }
    return text;
}

FloppyChange changeCoastlineFloppy() {
    showPrompt();
    if (answeredCancel()) return FloppyChange::Cancelled;
    for (int row : {20, 22, 23}) platform::textWrite(row, 1, std::string(63, ' '));
    std::vector<IndexRecord> records;
    if (!readIndexOrCancel(records)) return FloppyChange::Cancelled;
    listRecords(records);
    platform::fillBox(502, 49, 638, 79, platform::colourBlack);
    int bandTop = firstBandTop;
    const int listed = static_cast<int>(records.size());
    const int choosable =
        core::hemispheresShown() && listed > choosableRecords ? std::min(listed, choosableListedRecords) : choosableRecords;
    for (;;) {
        const int chosen = chooseRecord(bandTop, firstBandTop + bandHeight * (choosable - 1));
        // A place with no record leaves everything as it was.
        if (chosen > listed || chosen > choosable) break;
        const IndexRecord& record = records[static_cast<std::size_t>(chosen - 1)];
        if (!isPlainFloppyFileName(record.fileName)) {
            writeAt(19, 1, core::Text::FloppyBadName);
            continue;
        }
        try {
            copyCoastline(record);
        } catch (const platform::Failure&) {
            if (platform::fileIsOpen(indexChannel)) platform::fileClose(indexChannel);
            writeAt(19, 1, core::Text::FloppyCannotCopy);
            platform::waitKey();
        }
        break;
    }
    platform::fillBox(502, bandTop + 1, 638, bandTop + 31, platform::colourBlack);
    for (int row = 19; row <= 23; ++row) platform::textWrite(row, 1, std::string(41, ' '));
    return FloppyChange::MenuAgain;
}

}  // namespace settings
