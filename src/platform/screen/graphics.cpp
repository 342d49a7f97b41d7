// The two graphics pages and the primitives that draw on them.
//
// Every primitive draws through plot(), which clips to the view and to the screen, so no drawing
// ever wraps round an edge or reaches outside a page.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../graphics.h"
#include "../keyboard.h"
#include "drawing.h"
#include "screenchanges.h"

namespace platform {

namespace {

using Page = std::array<std::uint8_t, screenWidth * screenHeight>;

constexpr int bandHeight = 16;

struct Graphics {
    std::array<Page, 2> pages{};
    int drawPage = 0;
    int shownPage = 0;
    ViewRect view{0, 0, screenWidth - 1, screenHeight - 1};
    // The bands of 16 dot rows (one bit a band, bit 0 at the top) in which the two pages may
    // differ: those drawn on since one page was last copied over the other. A copy moves only
    // these, which is what a fix costs twice.
    std::uint32_t differingBands = 0;
};

Graphics graphics;

int checkedPage(int page) {
    if (page != 0 && page != 1) throw std::out_of_range("no graphics page " + std::to_string(page));
    return page;
}

Page& drawing() { return graphics.pages[graphics.drawPage]; }

// The part of the view that lies on the screen: the rectangle every primitive is clipped to.
ViewRect clip() {
    const ViewRect& v = graphics.view;
    return {std::max(v.x0, 0), std::max(v.y0, 0), std::min(v.x1, screenWidth - 1), std::min(v.y1, screenHeight - 1)};
}

bool inside(const ViewRect& r, int x, int y) { return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1; }

// Whether the primitive now drawing has changed any dot. Screens redraw the same figures over and
// over (the title screen's choice box at every frame): when no dot changes, nothing is marked as
// changed, and neither the screen nor the next page copy has anything to do for it.
bool dotChanged = false;

void plot(const ViewRect& r, int x, int y, int colour) {
    if (!inside(r, x, y)) return;
    std::uint8_t& dot = drawing()[y * screenWidth + x];
    const auto value = static_cast<std::uint8_t>(colour & 7);
    if (dot == value) return;
    dot = value;
    dotChanged = true;
}

// After a primitive has drawn within dots x0 to x1 of dot rows y0 to y1 (either way round) of the
// drawing page: the bands the rows cross differ from the other page, and on the shown page the
// screen has changed there, under those dots only (a ship's symbol is a few cells, not a band).
void changed(long long x0, long long y0, long long x1, long long y1) {
    if (y0 > y1) std::swap(y0, y1);
    y0 = std::max(y0, 0LL);
    y1 = std::min<long long>(y1, screenHeight - 1);
    for (long long band = y0 / bandHeight; band <= y1 / bandHeight && y0 <= y1; ++band)
        graphics.differingBands |= 1u << band;
    if (graphics.drawPage == graphics.shownPage) markDotsChanged(x0, y0, x1, y1);
}

// After a primitive that draws through plot(): only if it changed a dot.
void changedIfPlotted(long long x0, long long y0, long long x1, long long y1) {
    if (dotChanged) changed(x0, y0, x1, y1);
    dotChanged = false;
}

// The dots x0 to x1 in which two pages' band differ, if they differ at all.
std::optional<std::pair<int, int>> differingDots(const std::uint8_t* one, const std::uint8_t* other) {
    int first = screenWidth, last = -1;
    for (int row = 0; row < bandHeight; ++row) {
        const std::uint8_t* a = one + row * screenWidth;
        const std::uint8_t* b = other + row * screenWidth;
        const auto left = std::mismatch(a, a + screenWidth, b).first - a;
        if (left == screenWidth) continue;
        int right = screenWidth - 1;
        while (a[right] == b[right]) --right;
        first = std::min(first, static_cast<int>(left));
        last = std::max(last, right);
    }
    if (last < 0) return std::nullopt;
    return std::pair{first, last};
}

// A level or upright line (the sides of every box): steps `first` to `last` from `start` along
// one row or column, the fixed coordinate checked once. A solid level line drawn again in its own
// colour (the title screen's choice box at every frame) is one comparison of the row.
void drawStraightLine(const ViewRect& r, bool level, int fixed, int start, int sign, long long first, long long last,
                      int colour, std::uint16_t pattern) {
    if (first > last || fixed < (level ? r.y0 : r.x0) || fixed > (level ? r.y1 : r.x1)) return;
    const auto value = static_cast<std::uint8_t>(colour & 7);
    Page& page = drawing();
    if (level && pattern == 0xFFFF) {
        const long long a = start + sign * first, b = start + sign * last;
        auto from = page.begin() + fixed * screenWidth + std::min(a, b), to = page.begin() + fixed * screenWidth + std::max(a, b) + 1;
        // Rows of dots of one colour each, to compare a level line with at once.
        static const std::array<std::array<std::uint8_t, screenWidth>, 8> solidRows = [] {
            std::array<std::array<std::uint8_t, screenWidth>, 8> rows{};
            for (int colour = 0; colour < 8; ++colour) rows[colour].fill(static_cast<std::uint8_t>(colour));
            return rows;
        }();
        if (std::memcmp(&*from, solidRows[value].data(), static_cast<std::size_t>(to - from)) == 0) return;
        std::fill(from, to, value);
        dotChanged = true;
        return;
    }
    for (long long i = first; i <= last; ++i) {
        if (!(pattern & (0x8000u >> (i % 16)))) continue;
        const long long along = start + sign * i;
        std::uint8_t& dot = level ? page[fixed * screenWidth + along] : page[along * screenWidth + fixed];
        if (dot == value) continue;
        dot = value;
        dotChanged = true;
    }
}

// Bresenham's choice of dots, worked out for each step in closed form: at step i along the major
// axis the minor axis has moved round(i * minor / major) dots, halves away from the start. The
// same dots come out as from the usual error-term loop, but the steps that fall outside the clip
// rectangle are skipped arithmetically, so a line from far off the screen costs no more than one
// across it. The pattern counts steps from the start point, drawn or clipped.
void drawLine(const ViewRect& r, int x0, int y0, int x1, int y1, int colour, std::uint16_t pattern) {
    long long dx = static_cast<long long>(x1) - x0, dy = static_cast<long long>(y1) - y0;
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    long long ax = std::llabs(dx), ay = std::llabs(dy);
    bool xMajor = ax >= ay;
    long long major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
    int majorStart = xMajor ? x0 : y0, majorSign = xMajor ? sx : sy;
    int lowClip = xMajor ? r.x0 : r.y0, highClip = xMajor ? r.x1 : r.y1;

    // The steps whose major coordinate lies within the clip rectangle.
    long long first = 0, last = major;
    if (majorSign > 0) {
        first = std::max(first, static_cast<long long>(lowClip) - majorStart);
        last = std::min(last, static_cast<long long>(highClip) - majorStart);
    } else {
        first = std::max(first, static_cast<long long>(majorStart) - highClip);
        last = std::min(last, static_cast<long long>(majorStart) - lowClip);
    }
    if (minor == 0) {
        drawStraightLine(r, xMajor, xMajor ? y0 : x0, majorStart, majorSign, first, last, colour, pattern);
        return;
    }
    for (long long i = first; i <= last; ++i) {
        if (!(pattern & (0x8000u >> (i % 16)))) continue;
        long long offset = (2 * i * minor + major) / (2 * major);
        long long mx = majorStart + majorSign * i;
        long long px = xMajor ? mx : x0 + sx * offset;
        long long py = xMajor ? y0 + sy * offset : mx;
        if (px >= r.x0 && px <= r.x1 && py >= r.y0 && py <= r.y1)
            plot(r, static_cast<int>(px), static_cast<int>(py), colour);
    }
}

void drawBox(const ViewRect& r, int x0, int y0, int x1, int y1, int colour) {
    drawLine(r, x0, y0, x1, y0, colour, 0xFFFF);
    drawLine(r, x0, y1, x1, y1, colour, 0xFFFF);
    drawLine(r, x0, y0, x0, y1, colour, 0xFFFF);
    drawLine(r, x1, y0, x1, y1, colour, 0xFFFF);
}

}  // namespace

void graphicsReset() {
    stepBoundary();
    graphics = Graphics{};
    markWholeScreenChanged();
}

void setDrawPage(int page) {
    stepBoundary();
    graphics.drawPage = checkedPage(page);
}

void setShowPage(int page) {
    stepBoundary();
    int shown = checkedPage(page);
    if (shown == graphics.shownPage) return;
    graphics.shownPage = shown;
    // What the screen shows changes only where the two pages differ, which can only be in the
    // bands drawn on since one was last copied over the other: the cursor's blink, which shows
    // the other page four times a second, changes the few bands of its cross-hair.
    for (int band = 0; band < screenHeight / bandHeight; ++band) {
        if (!(graphics.differingBands & 1u << band)) continue;
        const auto first = static_cast<std::size_t>(band) * bandHeight * screenWidth;
        if (const auto dots = differingDots(graphics.pages[0].data() + first, graphics.pages[1].data() + first))
            markDotsChanged(dots->first, band * bandHeight, dots->second, band * bandHeight + bandHeight - 1);
    }
}

int drawPage() { return graphics.drawPage; }
int shownPage() { return graphics.shownPage; }

void copyPage(int from, int to) {
    stepBoundary();
    const Page& source = graphics.pages[checkedPage(from)];
    Page& target = graphics.pages[checkedPage(to)];
    if (from == to) return;
    // Of the bands that may differ, those that do are copied; a copy that changes no dot of the
    // shown page marks nothing.
    for (int band = 0; band < screenHeight / bandHeight; ++band) {
        if (!(graphics.differingBands & 1u << band)) continue;
        const auto first = static_cast<std::size_t>(band) * bandHeight * screenWidth;
        const auto dots = differingDots(source.data() + first, target.data() + first);
        if (!dots) continue;
        std::copy(source.begin() + first, source.begin() + first + bandHeight * screenWidth, target.begin() + first);
        if (to == graphics.shownPage)
            markDotsChanged(dots->first, band * bandHeight, dots->second, band * bandHeight + bandHeight - 1);
    }
    graphics.differingBands = 0;
}

void setView(int x0, int y0, int x1, int y1, int borderColour) {
    stepBoundary();
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    graphics.view = {x0, y0, x1, y1};
    if (borderColour != noBorder) {
        dotChanged = false;
        drawBox({0, 0, screenWidth - 1, screenHeight - 1}, x0 - 1, y0 - 1, x1 + 1, y1 + 1, borderColour);
        changedIfPlotted(x0 - 1LL, y0 - 1LL, x1 + 1LL, y1 + 1LL);
    }
}

void setViewWholeScreen() {
    stepBoundary();
    graphics.view = {0, 0, screenWidth - 1, screenHeight - 1};
}

ViewRect view() { return graphics.view; }

namespace {

// The dots that a drawing changed: from the first row to the last, and the leftmost and rightmost
// dot of them.
struct ChangedRows {
    long long first = screenHeight, last = -1;
    long long left = screenWidth, right = -1;
    void add(long long x0, long long x1, long long y) {
        first = std::min(first, y);
        last = std::max(last, y);
        left = std::min(left, x0);
        right = std::max(right, x1);
    }
    bool any() const { return first <= last; }
};

// Sets dots x0 to x1 of rows y0 to y1 of the drawing page, a row at a time; returns the rows where
// a dot changed.
ChangedRows fillRows(int x0, int x1, int y0, int y1, std::uint8_t colour) {
    ChangedRows rows;
    if (x1 < x0) return rows;
    for (int y = y0; y <= y1; ++y) {
        const auto from = drawing().begin() + y * screenWidth + x0, to = from + (x1 - x0 + 1);
        if (std::all_of(from, to, [colour](std::uint8_t dot) { return dot == colour; })) continue;
        std::fill(from, to, colour);
        rows.add(x0, x1, y);
    }
    return rows;
}

}  // namespace

void clearView() {
    stepBoundary();
    ViewRect r = clip();
    const ChangedRows rows = fillRows(r.x0, r.x1, r.y0, r.y1, colourBlack);
    if (rows.any()) changed(rows.left, rows.first, rows.right, rows.last);
}

void pset(int x, int y, int colour) {
    stepBoundary();
    dotChanged = false;
    plot(clip(), x, y, colour);
    changedIfPlotted(x, y, x, y);
}

int pointColour(int page, int x, int y) {
    if ((page != 0 && page != 1) || x < 0 || x >= screenWidth || y < 0 || y >= screenHeight) return 0;
    return graphics.pages[page][y * screenWidth + x];
}

void line(int x0, int y0, int x1, int y1, int colour, std::uint16_t pattern) {
    stepBoundary();
    dotChanged = false;
    drawLine(clip(), x0, y0, x1, y1, colour, pattern);
    changedIfPlotted(x0, y0, x1, y1);
}

void box(int x0, int y0, int x1, int y1, int colour) {
    stepBoundary();
    dotChanged = false;
    drawBox(clip(), x0, y0, x1, y1, colour);
    changedIfPlotted(x0, y0, x1, y1);
}

void fillBox(int x0, int y0, int x1, int y1, int colour) {
    stepBoundary();
    ViewRect r = clip();
    int left = std::max(std::min(x0, x1), r.x0), right = std::min(std::max(x0, x1), r.x1);
    int top = std::max(std::min(y0, y1), r.y0), bottom = std::min(std::max(y0, y1), r.y1);
    const ChangedRows rows = fillRows(left, right, top, bottom, static_cast<std::uint8_t>(colour & 7));
    if (rows.any()) changed(rows.left, rows.first, rows.right, rows.last);
}

// The midpoint circle algorithm (Bresenham's circle): one octant is walked from (r, 0) with the
// decision variable d = 1 - r, and each dot is mirrored into the other seven, so a circle of a
// given radius always has the same dots.
void circle(int x, int y, int r, int colour) {
    stepBoundary();
    if (r < 0) return;
    ViewRect c = clip();
    dotChanged = false;
    int dx = r, dy = 0, d = 1 - r;
    while (dx >= dy) {
        const int offsets[8][2] = {{dx, dy}, {dy, dx}, {-dy, dx}, {-dx, dy}, {-dx, -dy}, {-dy, -dx}, {dy, -dx}, {dx, -dy}};
        for (const auto& o : offsets) plot(c, x + o[0], y + o[1], colour);
        ++dy;
        if (d < 0) {
            d += 2 * dy + 1;
        } else {
            --dx;
            d += 2 * (dy - dx) + 1;
        }
    }
    changedIfPlotted(static_cast<long long>(x) - r, static_cast<long long>(y) - r, static_cast<long long>(x) + r,
                     static_cast<long long>(y) + r);
}

// Scanline flood fill with an explicit stack of seeds. Every dot reachable from the seed through
// dots not of the border colour is filled, whatever colour it had, so a line of the fill colour
// inside the area does not stop the fill; a map of visited dots makes each dot be taken once.
void paint(int x, int y, int fillColour, int borderColour) {
    stepBoundary();
    ViewRect r = clip();
    if (!inside(r, x, y)) return;
    Page& page = drawing();
    const auto border = static_cast<std::uint8_t>(borderColour & 7);
    const auto fill = static_cast<std::uint8_t>(fillColour & 7);
    if (page[y * screenWidth + x] == border) return;

    std::vector<std::uint8_t> visited(screenWidth * screenHeight, 0);
    auto open = [&](int px, int py) {
        int i = py * screenWidth + px;
        return !visited[i] && page[i] != border;
    };
    std::vector<std::pair<int, int>> seeds{{x, y}};
    ChangedRows rows;
    while (!seeds.empty()) {
        auto [sx, sy] = seeds.back();
        seeds.pop_back();
        if (!open(sx, sy)) continue;
        int left = sx, right = sx;
        while (left > r.x0 && open(left - 1, sy)) --left;
        while (right < r.x1 && open(right + 1, sy)) ++right;
        for (int px = left; px <= right; ++px) {
            visited[sy * screenWidth + px] = 1;
            if (page[sy * screenWidth + px] == fill) continue;
            page[sy * screenWidth + px] = fill;
            rows.add(px, px, sy);
        }
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < r.y0 || ny > r.y1) continue;
            bool inRun = false;
            for (int px = left; px <= right; ++px) {
                bool o = open(px, ny);
                if (o && !inRun) seeds.emplace_back(px, ny);
                inRun = o;
            }
        }
    }
    if (rows.any()) changed(rows.left, rows.first, rows.right, rows.last);
}

const std::uint8_t* pageDots(int page) { return graphics.pages[checkedPage(page)].data(); }

void drawClippedLine(int x0, int y0, int x1, int y1, int colour) {
    dotChanged = false;
    drawLine(clip(), x0, y0, x1, y1, colour, 0xFFFF);
    changedIfPlotted(x0, y0, x1, y1);
}

}  // namespace platform
