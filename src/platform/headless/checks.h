// What the scenario commands look at: the expectations, and the pictures and dumps they write.
#pragma once

#include <optional>
#include <string>

#include "script.h"

namespace headless {

// What the harness itself has seen of the program.
struct Observed {
    long bells = 0;
    bool ended = false;     // through the closing sequence
    bool returned = false;  // the program's entry has returned, for whatever reason
};

// Whether an expectation holds: nothing when it does, otherwise the message "expected ... got ...".
std::optional<std::string> checkExpectation(const Command& command, const Observed& observed);

// Writes what a screenshot or dump command asks for; throws std::runtime_error when it cannot.
void writeOutput(const Command& command);

// True when the Shift-JIS bytes stand on the text plane from (row, col) on.
bool textStandsAt(int row, int col, const std::string& bytes);

// The dump of the text plane: 25 lines of UTF-8.
std::string textDump();

}  // namespace headless
