// Turtle drawing: a string of moves, scaled and turned, drawn as lines on the drawing page.
//
// The pen keeps its exact position in floating point and every move is rounded to whole dots only
// where it is drawn, so a long path of turned moves closes where it should instead of drifting by
// the sum of its rounding errors.
#include <cctype>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>

#include "../graphics.h"
#include "../keyboard.h"
#include "drawing.h"

namespace platform {

namespace {

struct Pen {
    double x = 0, y = 0;
};

// The pen stays where the last string left it; scale and turn start afresh with every string.
Pen pen;

class Reader {
public:
    explicit Reader(std::string_view text) : text(text) {}

    bool atEnd() {
        skipBlanks();
        return position >= text.size();
    }
    char letter() {
        skipBlanks();
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text[position++])));
    }
    bool nextIsNumber() {
        skipBlanks();
        return position < text.size() && (std::isdigit(static_cast<unsigned char>(text[position])) ||
                                          text[position] == '-' || text[position] == '+');
    }
    long number() {
        if (!nextIsNumber()) fail("a number");
        bool negative = text[position] == '-';
        if (text[position] == '-' || text[position] == '+') ++position;
        skipBlanks();
        if (position >= text.size() || !std::isdigit(static_cast<unsigned char>(text[position]))) fail("a number");
        long value = 0;
        while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]))) {
            if (value < 100000000) value = value * 10 + (text[position] - '0');
            ++position;
        }
        return negative ? -value : value;
    }
    void comma() {
        skipBlanks();
        if (position >= text.size() || text[position] != ',') fail("\",\"");
        ++position;
    }
    [[noreturn]] void fail(const std::string& wanted) const {
        throw std::invalid_argument("turtle string \"" + std::string(text) + "\": " + wanted + " expected at position " +
                                    std::to_string(position + 1));
    }

private:
    void skipBlanks() {
        while (position < text.size() && text[position] == ' ') ++position;
    }
    std::string_view text;
    std::size_t position = 0;
};

struct Turn {
    double cosine = 1, sine = 0;
};

// Quarter turns are exact, so an upright or sideways figure has no rounding noise at all.
Turn turnFor(long degrees) {
    long normalised = ((degrees % 360) + 360) % 360;
    switch (normalised) {
    case 0: return {1, 0};
    case 90: return {0, 1};
    case 180: return {-1, 0};
    case 270: return {0, -1};
    default: {
        double radians = normalised * std::numbers::pi / 180;
        return {std::cos(radians), std::sin(radians)};
    }
    }
}

int toDot(double v) { return static_cast<int>(std::floor(v + 0.5)); }

bool unitMove(char letter, int& dx, int& dy) {
    switch (letter) {
    case 'U': dx = 0, dy = -1; return true;
    case 'D': dx = 0, dy = 1; return true;
    case 'L': dx = -1, dy = 0; return true;
    case 'R': dx = 1, dy = 0; return true;
    case 'E': dx = 1, dy = -1; return true;
    case 'F': dx = 1, dy = 1; return true;
    case 'G': dx = -1, dy = 1; return true;
    case 'H': dx = -1, dy = -1; return true;
    default: return false;
    }
}

}  // namespace

void turtle(std::string_view commands, int colour) {
    stepBoundary();
    Reader reader(commands);
    double dotsPerUnit = 1;
    Turn turn;
    bool drawNext = true;  // false after the prefix B: the next move does not draw

    auto moveTo = [&](double x, double y) {
        if (drawNext) drawClippedLine(toDot(pen.x), toDot(pen.y), toDot(x), toDot(y), colour);
        pen = {x, y};
        drawNext = true;
    };

    while (!reader.atEnd()) {
        char letter = reader.letter();
        int dx = 0, dy = 0;
        if (unitMove(letter, dx, dy)) {
            long units = reader.nextIsNumber() ? reader.number() : 1;
            double ux = dx * units * dotsPerUnit, uy = dy * units * dotsPerUnit;
            // Anticlockwise as seen on the screen, whose y axis points down.
            double tx = ux * turn.cosine + uy * turn.sine;
            double ty = -ux * turn.sine + uy * turn.cosine;
            moveTo(pen.x + tx, pen.y + ty);
        } else if (letter == 'M') {
            long x = reader.number();
            reader.comma();
            long y = reader.number();
            moveTo(static_cast<double>(x), static_cast<double>(y));
        } else if (letter == 'B') {
            drawNext = false;
        } else if (letter == 'S') {
            dotsPerUnit = reader.number() / 4.0;
        } else if (letter == 'T') {
            if (reader.atEnd() || reader.letter() != 'A') reader.fail("\"TA\"");
            turn = turnFor(reader.number());
        } else {
            reader.fail("a turtle command");
        }
    }
}

}  // namespace platform
