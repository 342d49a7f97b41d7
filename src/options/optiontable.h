// The option table of a command-line mode: each option's name, the value it takes, what it does
// with it and what --help says of it. The program's own mode and the GPX mode each keep a table
// of their own; this unit splits the arguments by it, takes the entries of an options file
// through it and writes its help, so every mode reads its command line by the same rules.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "optionsfile.h"

namespace options {

// A mistake on the command line or in the options file; its text is the whole message ("--scale
// takes ...", "FILE:LINE: unknown option ...").
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where an option may stand: on the command line and in the options file; on the command line
// only (the harness's own options, and the choice of the file); or on the command line, ending the
// program at once before any file is read (--help and --version).
enum class Place { CommandLineAndFile, CommandLineOnly, EndsAtOnce };

// One option: its name ("--gps", or a short form "-h"), the value it takes (as --help shows it;
// none for an option without one; in brackets, "[SECONDS]", one that may be left out), what it does with it (it throws UsageError for a bad value),
// what --help says of it (lines of at most 78 characters; none for a short form left out of the
// help) and where it may stand.
struct Option {
    const char* name;
    const char* value;
    std::function<void(const std::string& value)> apply;
    const char* help;
    Place place = Place::CommandLineAndFile;
};

using Table = std::vector<Option>;

// An option as given, with its value.
struct GivenOption {
    const Option* option;
    std::string value;
};

// The arguments of a mode split by its table: the options in their order, and the operands (the
// arguments that do not start with "-", such as the GPX file) in theirs.
struct Arguments {
    std::vector<GivenOption> options;
    std::vector<std::string> operands;
};

// Takes both "--option VALUE" and "--option=VALUE"; "--" ends the options (what follows is
// operands). Throws UsageError for an unknown option, a missing value or a value given to a flag.
Arguments splitArguments(const Table& table, const std::vector<std::string>& arguments);

// Whether one of the options given ends the program at once (--help).
bool endsAtOnce(const Arguments& arguments);

// Applies the options given that may stand at PLACE, in their order.
void applyOptions(const Arguments& arguments, Place place);
// Applies the options given that may stand in the options file (or on the command line only,
// when asked), in their order.
void applyOptionsBut(const Arguments& arguments, Place leftOut);

// Takes the entries of an options file, each as its option of the command line would be (a flag
// is given as "name = yes", or no). A mistake is thrown as UsageError with its place "PATH:LINE: ";
// the file's own error (contents.error) is thrown after the entries before it are taken.
void takeFileEntries(const Table& table, const FileContents& contents, const std::string& path);

// The help of a table: HEAD, each option with its value in a column of its own (a longer one on a
// line of its own) and what it does, then TAIL. Made from the table, so the two cannot drift apart.
std::string helpText(const Table& table, const std::string& head, const std::string& tail);

// The range a number of the command line must fall in: from LOW (LOW itself too, unless aboveLow)
// up to HIGH, and whole when asked.
struct NumberRange {
    double low, high;
    bool aboveLow = false;
    bool whole = false;
};

// The number TEXT stands for, when it is one in RANGE (decimal, as "12", "0.5" or "1e3"; no
// blanks, nothing after it); else nothing.
std::optional<double> numberIn(const std::string& text, NumberRange range);

}  // namespace options
