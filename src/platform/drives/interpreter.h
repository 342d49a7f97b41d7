// The pieces of the built-in command interpreter that its commands share: where output goes, the
// running batch file, what a command asks to run next, and the words of a command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "../text.h"
#include "dosname.h"

namespace platform::interpreter {

inline const char* const badCommandMessage = "Bad command or file name";
inline const char* const fileNotFoundMessage = "File not found";

// Where a command's output goes.
struct Output {
    bool redirected = false;
    std::string bytes;

    void line(std::string_view text) {
        if (redirected) {
            bytes.append(text);
            bytes.append("\r\n");
        } else {
            textPrint(text);
            textNewLine();
        }
    }
};

struct Batch {
    std::vector<std::string> lines;
    bool echo = true;
};

enum class Next { Continue, Goto, RunBatch };

struct Outcome {
    Next next = Next::Continue;
    std::string argument;  // the label of a GOTO, the batch file to run
};

bool isBlank(char c);
std::string_view trimLeft(std::string_view text);
// Blanks off both ends, and CR and LF off the end.
std::string_view trim(std::string_view text);
// Takes the first blank-separated word off the front of `text`.
std::string_view takeWord(std::string_view& text);
std::string upperAscii(std::string_view text);
std::vector<std::string> words(std::string_view text);
// "A:" or "b:": a drive named alone, without a file.
bool isDriveAlone(std::string_view text);

// DIR [pattern], COPY source [target].
void listDirectory(std::string_view arguments, Output& output);
void copyCommand(std::string_view arguments, Output& output);

// Runs one command line, its output redirected where it says; `batch` is the batch file it is a
// line of, or none.
Outcome runLine(std::string_view line, Batch* batch);
// Runs a batch file to its end, a GOTO loop stopped after a bound.
void runBatch(const DosName& first);

// How many lines one batch run may take before it is stopped (an endless GOTO loop). The fuzz
// targets lower it, so that a loop costs an input little; the program keeps the default.
constexpr long defaultBatchLinesRun = 10000;
void setBatchLinesBound(long lines);

}  // namespace platform::interpreter
