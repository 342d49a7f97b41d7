// The selection screen of f6: the catalogue page by page in the panel, a highlight moved with the
// arrow keys, and Return drawing the chosen track with the marks of its date, or erasing it again.
#include <algorithm>
#include <cstdint>
#include <string>

#include "../chart/chartview.h"
#include "../core/control.h"
#include "../core/number.h"
#include "../core/panel.h"
#include "../core/texts.h"
#include "../platform/failure.h"
#include "../platform/files.h"
#include "../platform/graphics.h"
#include "../platform/keyboard.h"
#include "../platform/text.h"
#include "catalogue.h"

namespace track {

namespace {

using core::panelColumn;
constexpr int firstListRow = 4, lastListRow = 18;
constexpr int rowsPerPage = lastListRow - firstListRow + 1;
constexpr int pageCount = 10;
constexpr int firstHighlightTop = (firstListRow - 1) * 16, lastHighlightTop = (lastListRow - 1) * 16;
constexpr int trackChannel = 1;

struct SelectionScreen {
    int page = 1;
    int highlightTop = firstHighlightTop;  // top dot line of the highlighted text row
};

void writeAt(int row, const char* utf8) { platform::textWrite(row, panelColumn, platform::sjis(utf8)); }
void writeAt(int row, core::Text text) { platform::textWrite(row, panelColumn, core::text(text)); }

void showPageNumber(int page) {
    platform::textWrite(1, panelColumn, core::text(core::Text::TracksPage) + platform::numberText(page));
}

// Every row is written whole, 16 bytes of the entry and its mark: an entry never filled shows as
// blanks and wipes what the page before showed there.
void showList(int page) {
    const TrackCatalogue& catalogue = trackCatalogue();
    for (int row = firstListRow; row <= lastListRow; ++row) {
        const int index = rowsPerPage * (page - 1) + (row - firstListRow);
        std::string text = catalogue.trackEntries[index];
        text.resize(16, ' ');
        const char mark = catalogue.trackMarks[index];
        text += mark ? mark : ' ';
        platform::textWrite(row, panelColumn, text);
    }
}

void showScreen(const SelectionScreen& screen) {
    platform::setViewWholeScreen();
    core::clearPanel();
    platform::fillBox(500, 0, 640, 400, platform::colourBlack);
    platform::box(500, 0, 640, 400, platform::colourWhite);
    showPageNumber(screen.page);
    writeAt(2, core::Text::TracksHeading);
    writeAt(3, "-------+--------");
    writeAt(20, core::Text::TracksKeys);
    writeAt(21, core::Text::TracksPages);
    showList(screen.page);
}

void fillHighlight(int top, int colour) { platform::fillBox(501, top, 639, top + 16, colour); }

// The key loop of the screen; returns on Return with the page and row chosen.
void chooseRow(SelectionScreen& screen) {
    for (;;) {
        const std::string key = platform::inkey();
        fillHighlight(screen.highlightTop, platform::colourBlue);
        if (key == "\r") return;
        switch (platform::arrowOf(key)) {
        case platform::Arrow::Up:
            fillHighlight(screen.highlightTop, platform::colourBlack);
            screen.highlightTop -= 16;
            if (screen.highlightTop <= firstHighlightTop - 16) screen.highlightTop = lastHighlightTop;
            break;
        case platform::Arrow::Down:
            fillHighlight(screen.highlightTop, platform::colourBlack);
            screen.highlightTop += 16;
            if (screen.highlightTop >= lastHighlightTop + 16) screen.highlightTop = firstHighlightTop;
            break;
        case platform::Arrow::Right:
            screen.page = screen.page + 1 > pageCount ? 1 : screen.page + 1;
            showPageNumber(screen.page);
            showList(screen.page);
            break;
        case platform::Arrow::Left:
            screen.page = screen.page - 1 < 1 ? pageCount : screen.page - 1;
            showPageNumber(screen.page);
            showList(screen.page);
            break;
        case platform::Arrow::None: break;
        }
    }
}

// Floor division, so that dots left of or above the window give cells outside the text range.
int cellOf(int dot, int cellSize) { return dot >= 0 ? dot / cellSize : -((-dot + cellSize - 1) / cellSize); }

// A coordinate of a track or mark record, in seconds of arc; a number too large for one is held
// at the edge of the range (it lies far off the chart either way).
std::int32_t coordinate(const std::string& item) {
    return static_cast<std::int32_t>(std::clamp(core::numericValue(item), -2147483648.0, 2147483647.0));
}

// The listed name is blank-padded to eight places; the padding is no part of the file's name.
std::string trackFileName(const std::string& entry) {
    std::string name = entry.substr(0, 8);
    name.erase(name.find_last_not_of(' ') + 1);
    return "A:" + name;
}

// A track and its marks are drawn in white, or erased in black.
enum class Ink { Erase, Draw };

int colourOf(Ink ink) { return ink == Ink::Draw ? platform::colourWhite : platform::colourBlack; }

void drawTrack(const std::string& entry, Ink ink) {
    const int colour = colourOf(ink);
    platform::fileCloseAll();
    platform::fileOpen(trackChannel, trackFileName(entry), platform::FileMode::Input);
    while (!platform::fileEof(trackChannel)) {
        const std::int32_t longitude = coordinate(platform::fileReadItem(trackChannel));
        const std::int32_t latitude = coordinate(platform::fileReadItem(trackChannel));
        platform::circle(chart::chartX(longitude), chart::chartY(latitude), 1, colour);
    }
    platform::fileClose(trackChannel);
}

// The marks of the day the entry's date names: for today's entry the date places hold "本日", no
// such file can be named and the open fails.
void drawMarks(const std::string& entry, Ink ink) {
    const int colour = colourOf(ink);
    const bool shown = ink == Ink::Draw;
    const std::string padded = entry + std::string(16, ' ');
    platform::fileOpen(trackChannel, "A:SP" + padded.substr(8, 2) + padded.substr(11, 2) + padded.substr(14, 2),
                       platform::FileMode::Input);
    while (!platform::fileEof(trackChannel)) {
        const std::int32_t longitude = coordinate(platform::fileReadItem(trackChannel));
        const std::int32_t latitude = coordinate(platform::fileReadItem(trackChannel));
        std::string time = platform::fileReadItem(trackChannel);
        const int x = chart::chartX(longitude);
        const int y = chart::chartY(latitude);
        platform::circle(x, y, 4, colour);
        const int row = cellOf(y, 16), column = cellOf(x, 8);
        time.resize(5, ' ');
        if (row >= 1 && row <= 24 && column >= 1 && column <= 50)
            platform::textWrite(row, column, shown ? time : std::string(5, ' '));
    }
    platform::fileClose(trackChannel);
}

}  // namespace

void drawShownTracks() {
    const TrackCatalogue& catalogue = trackCatalogue();
    for (int index = 0; index < catalogue.trackCount && index < catalogueCapacity; ++index) {
        if (catalogue.trackMarks[index] != '*') continue;
        try {
            drawTrack(catalogue.trackEntries[index], Ink::Draw);
            drawMarks(catalogue.trackEntries[index], Ink::Draw);
        } catch (const platform::Failure&) {
            // As when the track was first drawn: a missing file ends its drawing.
        }
    }
}

void selectTrack() {
    SelectionScreen screen;
    // The track goes onto the picture on view, which the resume point takes as the background.
    platform::setDrawPage(0);
    platform::setShowPage(0);
    for (;;) {
        screen = SelectionScreen{};
        showScreen(screen);
        try {
            chooseRow(screen);
            break;
        } catch (const platform::Failure&) {
            // The screen starts again from its first page.
        }
    }
    const int index = (screen.highlightTop / 16 - 3) + rowsPerPage * (screen.page - 1);
    const bool shown = toggleTrackMark(index);
    const std::string entry = trackCatalogue().trackEntries[index];
    try {
        drawTrack(entry, shown ? Ink::Draw : Ink::Erase);
        drawMarks(entry, shown ? Ink::Draw : Ink::Erase);
    } catch (const platform::Failure&) {
        // A missing track or mark file ends the drawing; the toggled mark stays.
    }
    fillHighlight(screen.highlightTop, platform::colourBlack);
}

}  // namespace track
