// The graphics plane: two pages of 640 x 400 dots in eight colours.
//
// Eight colours, numbered as the screen's hardware numbers them (below). Every drawing operation
// draws on the drawing page and is clipped to the view (the clip rectangle).
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

constexpr int screenWidth = 640;
constexpr int screenHeight = 400;
constexpr int colourBlack = 0;
constexpr int colourBlue = 1;
constexpr int colourRed = 2;
constexpr int colourMagenta = 3;
constexpr int colourGreen = 4;
constexpr int colourCyan = 5;
constexpr int colourYellow = 6;
constexpr int colourWhite = 7;
constexpr int noBorder = -1;

// Both pages cleared, page 0 drawn on and shown, the view the whole screen.
void graphicsReset();

void setDrawPage(int page);
void setShowPage(int page);
int drawPage();
int shownPage();
// Copies the whole of page `from` over page `to` (the view does not apply).
void copyPage(int from, int to);

// The view: drawing is clipped to (x0, y0)-(x1, y1), inclusive. With a border colour, a one-dot
// frame is drawn at once on the drawing page just outside the view (what of it falls on the
// screen). setViewWholeScreen sets (0, 0)-(639, 399) without a border.
void setView(int x0, int y0, int x1, int y1, int borderColour);
void setViewWholeScreen();
struct ViewRect {
    int x0, y0, x1, y1;
    bool operator==(const ViewRect&) const = default;
};
ViewRect view();
// Fills the view of the drawing page with colour 0.
void clearView();

void pset(int x, int y, int colour);
// The colour of a dot of a page, for checks (no clipping, 0 outside the screen).
int pointColour(int page, int x, int y);
// A line, solid or with a 16-bit pattern: bit 15 for the first dot, one bit per dot, repeating.
void line(int x0, int y0, int x1, int y1, int colour, std::uint16_t pattern = 0xFFFF);
void box(int x0, int y0, int x1, int y1, int colour);
void fillBox(int x0, int y0, int x1, int y1, int colour);
// A circle of radius r dots (midpoint algorithm, one-dot outline).
void circle(int x, int y, int r, int colour);
// Flood fill from (x, y) with fillColour up to dots of borderColour; nothing when the seed dot
// already has the border colour. Stops at the view's edges.
void paint(int x, int y, int fillColour, int borderColour);
// Turtle drawing: S n (n/4 dots a unit), TA n (turn, degrees anticlockwise), BM x,y (absolute move
// without drawing), and the moves U D L R E F G H n (E up-right, F down-right, G down-left,
// H up-left; a diagonal goes n units across and n up or down). Blanks between items are ignored.
// Draws in `colour`. The prefix B makes the next move not draw and M x,y moves to the dot (x, y)
// (so BM is the absolute move, also to negative coordinates). Scale and turn start at S4 TA0 with
// every string; the pen stays where the last string left it. The pen moves exactly and is
// rounded to whole dots where it draws, so rounding errors do not add up along a path. A string
// that cannot be read throws std::invalid_argument.
void turtle(std::string_view commands, int colour);

// Read access for the screen compositor and checks.
const std::uint8_t* pageDots(int page);  // 640 * 400 colour numbers, row by row

}  // namespace platform
