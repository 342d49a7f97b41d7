// Parsing of scenario scripts. Every line is checked before the program starts, so a typing
// mistake in the last line of a script does not cost a whole run.
#include "script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "../drives/drives.h"
#include "../graphics.h"
#include "../keyboard.h"
#include "../text.h"

namespace headless {

namespace {

// The two texts of one argument. Names, numbers, paths and messages use `text`; what is typed,
// sent or compared on the screen uses `bytes`. For a plain word both are the same; for a quoted
// string with Japanese in it they differ in content and length.
struct Token {
    bool quoted = false;
    std::string text;   // as written (UTF-8), escapes resolved
    std::string bytes;  // what the program sees: Shift-JIS
};

// Reads and checks the arguments of a single line. It is bound to its file and line number, so a
// check deep in a command's parse can report the place without being handed it.
class LineParser {
public:
    LineParser(const std::string& file, int line) : file_(file), line_(line) {}

    // Throws, so nothing after a call runs. `[[noreturn]]` lets functions such as `escaped` and
    // `parseLine` end in this call without a return value.
    [[noreturn]] void fail(const std::string& message) const {
        throw ScriptError(file_ + ":" + std::to_string(line_) + ": " + message);
    }

    // Splits a line into words and double-quoted strings.
    std::vector<Token> tokenize(const std::string& line) const {
        std::vector<Token> tokens;
        std::size_t i = 0;
        while (i < line.size()) {
            if (std::isspace(static_cast<unsigned char>(line[i]))) {
                ++i;
                continue;
            }
            // Both helpers take `i` by reference and leave it behind what they read. Since line[i]
            // is not blank here, each one moves on by at least one character or fails, so the loop
            // ends.
            tokens.push_back(line[i] == '"' ? quotedString(line, i) : word(line, i));
        }
        return tokens;
    }

    // Both bounds are inclusive. `what` is the argument's name as the usage text writes it, for
    // the message.
    long integer(const Token& token, const char* what, long low, long high) const {
        long value = 0;
        const char* begin = token.text.data();
        const char* end = begin + token.text.size();
        auto [ptr, error] = std::from_chars(begin, end, value);
        // from_chars skips no blanks and takes no plus sign, and it stops at the first character
        // that does not fit: "12x" leaves ptr before the x and fails. A number too large for a
        // long sets `error` and fails here too, before the range test.
        if (token.quoted || token.text.empty() || error != std::errc() || ptr != end)
            fail(std::string(what) + " must be a whole number, not '" + token.text + "'");
        if (value < low || value > high)
            fail(std::string(what) + " " + token.text + " is out of range " + std::to_string(low) + "-" +
                 std::to_string(high));
        return value;
    }

    // The classic locale keeps the decimal point a point, whatever the global locale is.
    double seconds(const Token& token) const {
        std::istringstream in(token.text);
        in.imbue(std::locale::classic());
        double value = 0;
        char rest = 0;
        // Reading one more character must fail, or something follows the number: "2.5" passes,
        // "2.5s" leaves the s in `rest` and is refused. The limit of 1e7 itself still passes.
        if (token.quoted || !(in >> value) || (in >> rest) || !std::isfinite(value) || value < 0 || value > 1e7)
            fail("SECONDS must be a number of seconds from 0, not '" + token.text + "'");
        return value;
    }

    // Hands the same token back so that a caller can go on with `.bytes` or `.text` in one
    // expression. The reference is good only as long as the token passed in.
    const Token& quoted(const Token& token, const char* what) const {
        if (!token.quoted) fail(std::string(what) + " must be a string in double quotes");
        return token;
    }

    // The first token is the command's name and does not count. `tokens` must not be empty, or the
    // subtraction would wrap round; parseSourceLines refuses an empty list before it gets here.
    void arity(const std::vector<Token>& tokens, std::size_t low, std::size_t high, const char* usage) const {
        std::size_t given = tokens.size() - 1;
        if (given < low || given > high) fail(std::string("usage: ") + usage);
    }

private:
    Token word(const std::string& line, std::size_t& i) const {
        Token token;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            if (line[i] == '"') fail("a quote inside a word: put blanks around strings");
            token.text += line[i++];
        }
        // Words are not converted to Shift-JIS and know no escapes; a backslash in a path stays a
        // backslash.
        token.bytes = token.text;
        return token;
    }

    // A string from its opening quote at `i`. Inside it \" \\ \r \n stand for themselves, and \xHH
    // for one raw byte that is not converted (for receivers that send garbage).
    Token quotedString(const std::string& line, std::size_t& i) const {
        // On return `i` stands just behind the closing quote.
        Token token;
        token.quoted = true;
        ++i;
        // Text is collected and converted in whole runs, because a UTF-8 character of several
        // bytes cannot be converted byte by byte.
        std::string pending;  // UTF-8 not yet converted
        bool closed = false;
        while (i < line.size()) {
            char ch = line[i++];
            if (ch == '"') {
                closed = true;
                break;
            }
            if (ch != '\\') {
                pending += ch;
                token.text += ch;
                continue;
            }
            // A backslash as the last character of the line leaves `closed` false, so it is
            // reported as a missing closing quote.
            if (i >= line.size()) break;
            char escape = line[i++];
            if (escape == 'x') {
                int value = 0;
                // Exactly two digits are taken: in "\x41B" they are 4 and 1, and the B is ordinary
                // text again. With a single digit before the closing quote, the quote is read as
                // the second digit and refused.
                if (i + 2 > line.size() || !hexDigits(line.substr(i, 2), value)) fail("\\x needs two hexadecimal digits");
                i += 2;
                // The text before the raw byte has to be converted and appended first, or the byte
                // would overtake it. For "A\x80B" the bytes grow as A, then 0x80, then B from the
                // last conversion after the loop.
                token.bytes += platform::sjis(pending);
                pending.clear();
                token.bytes += static_cast<char>(value);
                token.text += static_cast<char>(value);
                continue;
            }
            char resolved = escaped(escape);
            pending += resolved;
            token.text += resolved;
        }
        if (!closed) fail("string without its closing quote");
        // Two strings written against each other, as "A""B", are refused rather than joined or
        // split silently.
        if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) fail("a string must be followed by a blank");
        token.bytes += platform::sjis(pending);
        return token;
    }

    char escaped(char escape) const {
        switch (escape) {
        case '"': return '"';
        case '\\': return '\\';
        case 'r': return '\r';
        case 'n': return '\n';
        default: fail(std::string("unknown escape \\") + escape + " (use \\\" \\\\ \\r \\n \\xHH)");
        }
    }

    // Builds the value from the left: "4F" gives 4, then 4 * 16 + 15 = 79. On false, `value` holds
    // only the digits before the bad one and must not be used.
    static bool hexDigits(const std::string& text, int& value) {
        value = 0;
        for (char c : text) {
            int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                        : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                    : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        return true;
    }

    // A reference, not a copy: the file name must outlive the parser.
    const std::string& file_;
    int line_;
};

// Turns one argument of `key` into key presses: a quoted string into one press for each byte, a
// bare word into the single key of that name. A double-byte Shift-JIS character therefore arrives
// as two presses.
std::vector<platform::KeyPress> keyPresses(const LineParser& parser, const Token& token) {
    using platform::EventKey;
    using platform::KeyPress;
    std::vector<KeyPress> presses;
    if (token.quoted) {
        // With the flag false the string carries the key, and F1 merely fills the field; the same
        // F1 stands in the entries for RETURN, SPACE and the arrows.
        for (char byte : token.bytes) presses.push_back(KeyPress{false, EventKey::F1, std::string(1, byte)});
        return presses;
    }
    // Built on the first call and kept. The arrow keys are two bytes, a zero and then the key's
    // code; they are written as character lists because a C string would end at the zero.
    static const std::map<std::string, KeyPress> named = [] {
        std::map<std::string, KeyPress> keys = {
            {"RETURN", {false, EventKey::F1, std::string(1, platform::keyReturn)}},
            {"ESC", {false, EventKey::F1, std::string(1, platform::keyEscape)}},
            {"SPACE", {false, EventKey::F1, std::string(1, platform::keySpace)}},
            {"BS", {false, EventKey::F1, std::string(1, platform::keyBackspace)}},
            {"UP", {false, EventKey::F1, std::string{'\0', static_cast<char>(platform::keyUp)}}},
            {"DOWN", {false, EventKey::F1, std::string{'\0', static_cast<char>(platform::keyDown)}}},
            {"LEFT", {false, EventKey::F1, std::string{'\0', static_cast<char>(platform::keyLeft)}}},
            {"RIGHT", {false, EventKey::F1, std::string{'\0', static_cast<char>(platform::keyRight)}}},
            {"STOP", {true, EventKey::Stop, ""}},
            {"F12", {true, EventKey::F12, ""}},
        };
        // The cast relies on EventKey numbering F1 to F10 as 1 to 10.
        for (int f = 1; f <= 10; ++f) keys["F" + std::to_string(f)] = KeyPress{true, static_cast<EventKey>(f), ""};
        return keys;
    }();
    std::string name;
    // Key names match in upper or lower case; the message below still shows the word as it was
    // written.
    for (char c : token.text) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = named.find(name);
    if (it == named.end())
        parser.fail("unknown key '" + token.text +
                    "' (RETURN ESC SPACE BS UP DOWN LEFT RIGHT F1-F10 F12 STOP, or a quoted string)");
    presses.push_back(it->second);
    return presses;
}

// An absolute path stays as it is, and so does any path when the folder is empty; it is then
// relative to the working directory. Otherwise "out.png" in a script from folder "tests" means
// out.png in "tests".
std::string resolvePath(const std::string& folder, const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_absolute() || folder.empty()) return path;
    return (std::filesystem::path(folder) / p).string();
}

std::string dosName(const LineParser& parser, const Token& token) {
    const std::string& text = token.text;
    // Three characters are the shortest name: letter, colon and one more, so "A:" alone is
    // refused. driveOfLetter gives 0 for a letter that is no drive.
    if (text.size() < 3 || !platform::startsWithDrive(text) || platform::driveOfLetter(text[0]) == 0)
        parser.fail("DRIVE:NAME must name drive A: or B:, as A:KANKYO.DAT, not '" + text + "'");
    // The search starts at 2, behind the drive letter and colon.
    if (text.find_first_of("/\\", 2) != std::string::npos) parser.fail("a DOS file name has no folders: '" + text + "'");
    return text;
}

// What a command's parse sees of its line.
struct Line {
    // All three members are references to the caller's objects. A Line is made for one call and
    // must not be kept beyond it.
    const std::vector<Token>& t;
    const LineParser& p;
    const std::string& folder;
};

// Shared by the commands that look for text on the screen, so that they accept the same positions.
// ROW and COL count from 1.
void textAt(Command& c, const Line& l, const Token& row, const Token& col, const Token& text) {
    c.row = static_cast<int>(l.p.integer(row, "ROW", 1, platform::textRows));
    c.col = static_cast<int>(l.p.integer(col, "COL", 1, platform::textColumns));
    c.bytes = l.p.quoted(text, "TEXT").bytes;
    // The width is counted in Shift-JIS bytes, one column each, not in characters. With 80
    // columns, two bytes at column 79 give 78 + 2 = 80 and fit; three do not.
    if (c.col - 1 + c.bytes.size() > static_cast<std::size_t>(platform::textColumns)) l.p.fail("TEXT runs past column 80");
}

void existingFile(Command& c, const Line& l, const Token& token) {
    c.path = resolvePath(l.folder, token.text);
    // A path the host cannot look at (too long, a loop of links) is as unusable as a missing one.
    std::error_code error;
    // The form with an error code does not throw. A missing file may set the code as well, so that
    // case is let through to the plainer message below. A directory is not a regular file and ends
    // there too.
    bool regular = std::filesystem::is_regular_file(c.path, error);
    if (error && error != std::errc::no_such_file_or_directory) l.p.fail("cannot use " + c.path + ": " + error.message());
    if (!regular) l.p.fail("no such file: " + c.path);
}

int page(const Line& l, const Token& token) { return static_cast<int>(l.p.integer(token, "PAGE", 0, 1)); }
int colour(const Line& l, const Token& token) { return static_cast<int>(l.p.integer(token, "COLOUR", 0, 7)); }

// Reads the first argument, so the number of arguments must have been checked before. The
// comparison is exact: "ON" is not "on".
bool choice(const Line& l, const char* yes, const char* no, const char* usage) {
    const std::string& word = l.t[1].text;
    if (word != yes && word != no) l.p.fail(std::string("usage: ") + usage);
    return word == yes;
}

// Presses are appended in the order written: `key "AB" RETURN` makes three, A, B and Return.
void parseKey(Command& c, const Line& l) {
    for (std::size_t i = 1; i < l.t.size(); ++i)
        for (const auto& press : keyPresses(l.p, l.t[i])) c.keys.push_back(press);
}

// The line end is added here, and send-raw leaves it out. Both commands have the kind Send, so
// once parsed they differ in their bytes alone.
void parseSend(Command& c, const Line& l) { c.bytes = l.p.quoted(l.t[1], "the line").bytes + "\r\n"; }
void parseSendRaw(Command& c, const Line& l) { c.bytes = l.p.quoted(l.t[1], "the line").bytes; }
void parseOnePath(Command& c, const Line& l) { existingFile(c, l, l.t[1]); }
void parseReceiver(Command& c, const Line& l) { c.on = choice(l, "on", "off", "receiver on|off"); }

void parseClock(Command& c, const Line& l) {
    if (!parseDateTime(l.p.quoted(l.t[1], "the time").text, c.clock))
        l.p.fail("not a valid date and time: '" + l.t[1].text + "' (YYYY-MM-DD hh:mm:ss)");
}

// Serves both `run` and `serve-web`; the kind in the table tells them apart.
void parseRun(Command& c, const Line& l) { c.seconds = l.p.seconds(l.t[1]); }

void parseRunUntilFix(Command& c, const Line& l) {
    // Both arguments may be left out: one fix and 60 seconds are the defaults. SECONDS can only be
    // given together with N, since the arguments go by position.
    c.count = l.t.size() > 1 ? l.p.integer(l.t[1], "N", 0, 1000000) : 1;
    c.seconds = l.t.size() > 2 ? l.p.seconds(l.t[2]) : 60;
}

void parseRunUntilText(Command& c, const Line& l) {
    textAt(c, l, l.t[1], l.t[2], l.t[3]);
    c.seconds = l.t.size() > 4 ? l.p.seconds(l.t[4]) : 60;
}

void parseExpectText(Command& c, const Line& l) { textAt(c, l, l.t[1], l.t[2], l.t[3]); }

void parseExpectRow(Command& c, const Line& l) {
    // A made-up column argument of 1 sends the row through the same checks as expect-text, so TEXT
    // may fill the whole row.
    Token one;
    one.text = "1";
    textAt(c, l, l.t[1], one, l.t[2]);
}

void parseExpectPixel(Command& c, const Line& l) {
    c.page = page(l, l.t[1]);
    // Pixels count from 0, unlike text rows and columns, hence the upper bound of one less than
    // the width.
    c.x0 = static_cast<int>(l.p.integer(l.t[2], "X", 0, platform::screenWidth - 1));
    c.y0 = static_cast<int>(l.p.integer(l.t[3], "Y", 0, platform::screenHeight - 1));
    c.colour = colour(l, l.t[4]);
}

void parseExpectCount(Command& c, const Line& l) {
    c.page = page(l, l.t[1]);
    c.x0 = static_cast<int>(l.p.integer(l.t[2], "X0", 0, platform::screenWidth - 1));
    c.y0 = static_cast<int>(l.p.integer(l.t[3], "Y0", 0, platform::screenHeight - 1));
    // The first corner is the lower bound of the second, so X0 and Y0 must be read before X1 and
    // Y1. Equal corners are allowed and name a single pixel; a corner left of or above the first
    // is out of range.
    c.x1 = static_cast<int>(l.p.integer(l.t[4], "X1", c.x0, platform::screenWidth - 1));
    c.y1 = static_cast<int>(l.p.integer(l.t[5], "Y1", c.y0, platform::screenHeight - 1));
    c.colour = colour(l, l.t[6]);
    c.count = l.p.integer(l.t[7], "N", 0, static_cast<long>(platform::screenWidth) * platform::screenHeight);
}

void parseExpectKeys(Command& c, const Line& l) {
    // Tokens 1 to 10 go to captions 0 to 9. They are there because the table demands exactly ten
    // arguments.
    for (int i = 0; i < 10; ++i) c.captions[i] = l.p.quoted(l.t[i + 1], "a caption").bytes;
}

// "disk-free A: 0" fills the drive's disk from now on; "disk-free A: unlimited" frees it again.
void parseDiskFree(Command& c, const Line& l) {
    const std::string& drive = l.t[1].text;
    if (drive.size() != 2 || drive[1] != ':' || platform::driveOfLetter(drive[0]) == 0)
        l.p.fail("DRIVE must be A: or B:, not '" + drive + "'");
    c.drive = platform::driveOfLetter(drive[0]);
    // -1 stands for unlimited. It cannot be mistaken for a size, because BYTES is refused below 0.
    c.count = l.t[2].text == "unlimited" ? -1 : l.p.integer(l.t[2], "BYTES", 0, 1L << 40);
}

void parseExpectKeysShown(Command& c, const Line& l) { c.on = choice(l, "yes", "no", "expect-keys-shown yes|no"); }
void parseExpectBells(Command& c, const Line& l) { c.count = l.p.integer(l.t[1], "N", 0, 1000000000); }

void parseExpectFile(Command& c, const Line& l) {
    c.dosName = dosName(l.p, l.t[1]);
    // The file on the host to compare with must already exist when the script is read, while the
    // DOS file is checked in its name only.
    existingFile(c, l, l.t[2]);
}

void parseExpectNoFile(Command& c, const Line& l) { c.dosName = dosName(l.p, l.t[1]); }
// Gives commands without arguments something to call, so that parseLine need not test for a null
// pointer.
void parseNothing(Command&, const Line&) {}
// Unlike existingFile, this does not ask whether the file is there: the path names an output.
void parseOutputPath(Command& c, const Line& l) { c.path = resolvePath(l.folder, l.t[1].text); }

void parseDumpPage(Command& c, const Line& l) {
    c.page = page(l, l.t[1]);
    c.path = resolvePath(l.folder, l.t[2].text);
}

// A command of the scripts: its name, how many arguments it takes and how it is written, and
// how its arguments are read.
struct CommandSyntax {
    const char* name;
    CommandKind kind;
    std::size_t fewest, most;
    const char* usage;
    void (*parse)(Command&, const Line&);
};

// The largest size_t, so the upper test in `arity` can never fail.
constexpr std::size_t anyNumber = ~std::size_t{0};

// The single list of commands that parseLine searches; a new command needs a row here and a parse
// function. The counts are checked before the function is called, so it may use that many tokens
// untested and must test for optional ones. `include`, `repeat` and `end` are missing because
// parseSourceLines handles them before the search.
constexpr CommandSyntax commandTable[] = {
    {"key", CommandKind::Key, 1, anyNumber, "key K ...", parseKey},
    {"send", CommandKind::Send, 1, 1, "send \"LINE\"", parseSend},
    {"send-raw", CommandKind::Send, 1, 1, "send-raw \"BYTES\"", parseSendRaw},
    {"send-file", CommandKind::SendFile, 1, 1, "send-file PATH", parseOnePath},
    {"receiver", CommandKind::Receiver, 1, 1, "receiver on|off", parseReceiver},
    {"clock", CommandKind::Clock, 1, 1, "clock \"YYYY-MM-DD hh:mm:ss\"", parseClock},
    {"run", CommandKind::Run, 1, 1, "run SECONDS", parseRun},
    {"run-until-fix", CommandKind::RunUntilFix, 0, 2, "run-until-fix [N] [SECONDS]", parseRunUntilFix},
    {"run-until-text", CommandKind::RunUntilText, 3, 4, "run-until-text ROW COL \"TEXT\" [SECONDS]", parseRunUntilText},
    {"serve-web", CommandKind::ServeWeb, 1, 1, "serve-web SECONDS", parseRun},
    {"expect-text", CommandKind::ExpectText, 3, 3, "expect-text ROW COL \"TEXT\"", parseExpectText},
    {"expect-row", CommandKind::ExpectRow, 2, 2, "expect-row ROW \"TEXT\"", parseExpectRow},
    {"expect-pixel", CommandKind::ExpectPixel, 4, 4, "expect-pixel PAGE X Y COLOUR", parseExpectPixel},
    {"expect-count", CommandKind::ExpectCount, 7, 7, "expect-count PAGE X0 Y0 X1 Y1 COLOUR N", parseExpectCount},
    {"expect-keys", CommandKind::ExpectKeys, 10, 10, "expect-keys \"CAPTION1\" ... \"CAPTION10\" (all ten)", parseExpectKeys},
    {"expect-keys-shown", CommandKind::ExpectKeysShown, 1, 1, "expect-keys-shown yes|no", parseExpectKeysShown},
    {"expect-bells", CommandKind::ExpectBells, 1, 1, "expect-bells N", parseExpectBells},
    {"expect-file", CommandKind::ExpectFile, 2, 2, "expect-file DRIVE:NAME PATH", parseExpectFile},
    {"expect-no-file", CommandKind::ExpectNoFile, 1, 1, "expect-no-file DRIVE:NAME", parseExpectNoFile},
    {"expect-ended", CommandKind::ExpectEnded, 0, 0, "expect-ended", parseNothing},
    {"screenshot", CommandKind::Screenshot, 1, 1, "screenshot PATH", parseOutputPath},
    {"dump-text", CommandKind::DumpText, 1, 1, "dump-text PATH", parseOutputPath},
    {"dump-state", CommandKind::DumpState, 1, 1, "dump-state PATH", parseOutputPath},
    {"dump-page", CommandKind::DumpPage, 2, 2, "dump-page PAGE PATH.png", parseDumpPage},
    {"disk-free", CommandKind::DiskFree, 2, 2, "disk-free DRIVE: BYTES|unlimited", parseDiskFree},
};

// Makes different spellings of a path comparable, by resolving links and ".." as far as the path
// exists. If the file system reports an error, the path is only tidied as text.
std::string canonicalPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return (error ? std::filesystem::path(path).lexically_normal() : canonical).string();
}

// Declared ahead because includeScript and parseLines call each other.
void parseLines(Script& script, const std::string& text, const std::string& file, const std::string& folder,
                std::vector<std::string>& open);

// `include PATH`: the lines of another script, read here as if they stood in this one, with their
// relative paths taken from their own folder. `open` holds the scripts being read, outermost
// first: including one of them again would never end.
void includeScript(Script& script, const Line& l, std::vector<std::string>& open) {
    const std::string path = resolvePath(l.folder, l.t[1].text);
    const std::string canonical = canonicalPath(path);
    // Only scripts still being read are in `open`. Including the same script twice, one after the
    // other, is therefore allowed.
    if (std::find(open.begin(), open.end(), canonical) != open.end())
        l.p.fail("'" + l.t[1].text + "' includes itself, directly or through others");
    std::error_code error;
    std::ifstream in(path, std::ios::binary);
    // A directory is tested for by itself, since on some systems opening one as a stream succeeds.
    if (std::filesystem::is_directory(path, error) || !in) l.p.fail("cannot read the included script '" + l.t[1].text + "'");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) l.p.fail("cannot read the included script '" + l.t[1].text + "'");
    open.push_back(canonical);
    // The included script's own folder becomes the base for its lines: "tests/../common/a.txt"
    // becomes "common/a.txt" with the folder "common".
    const std::filesystem::path included = std::filesystem::path(path).lexically_normal();
    parseLines(script, text.str(), included.string(), included.parent_path().string(), open);
    open.pop_back();
}

Command parseLine(const std::string& folder, int lineNumber, const std::vector<Token>& t, const LineParser& p) {
    const std::string& name = t[0].text;
    for (const CommandSyntax& syntax : commandTable) {
        if (name != syntax.name) continue;
        // Must come before the parse function, which takes tokens by index without looking at
        // their number.
        p.arity(t, syntax.fewest, syntax.most, syntax.usage);
        Command c;
        c.line = lineNumber;
        c.kind = syntax.kind;
        syntax.parse(c, Line{t, p, folder});
        return c;
    }
    p.fail("unknown command '" + name + "'");
}

// A line of a script as it stands in its file, before a repetition's counter is put into it.
struct SourceLine {
    // The number stays that of the file when the line is copied for a repetition, so a message
    // points to the line the user can edit.
    int number = 0;
    std::string text;
};

// A repetition may not make a script larger than this: a slip in a count (or repetitions within
// repetitions) fails as a malformed script instead of filling the memory.
constexpr std::size_t mostRepeatedLines = 100'000;

// `{NAME}` and `{NAME:WIDTH}` in a repeated line: the counter's value, the second right-aligned
// in WIDTH places.
std::string withCounter(const std::string& line, const std::string& name, long value) {
    // What is not this counter's placeholder is copied unchanged. In nested repetitions the inner
    // counter's {NAME} thus survives the outer pass and is filled in by its own.
    std::string out;
    const std::string number = std::to_string(value);
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == '{' && line.compare(i + 1, name.size(), name) == 0) {
            const std::size_t after = i + 1 + name.size();
            if (after < line.size() && line[after] == '}') {
                out += number;
                i = after + 1;
                continue;
            }
            // The width is a single digit. With the value 7, {N:3} gives two blanks and a 7.
            if (after + 2 < line.size() && line[after] == ':' && std::isdigit(static_cast<unsigned char>(line[after + 1])) &&
                line[after + 2] == '}') {
                const std::size_t width = static_cast<std::size_t>(line[after + 1] - '0');
                // A number wider than WIDTH is written in full, not cut: 1234 in two places stays
                // 1234.
                out += std::string(number.size() < width ? width - number.size() : 0, ' ') + number;
                i = after + 3;
                continue;
            }
        }
        out += line[i++];
    }
    return out;
}

bool startsWithWord(const std::string& line, const char* word) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const std::size_t length = std::strlen(word);
    // The word must end at a blank or at the end of the line, so "ending" is not `end`. On a line
    // too short for the word, compare uses what is there and finds it different.
    return line.compare(first, length, word) == 0 &&
           (first + length == line.size() || std::isspace(static_cast<unsigned char>(line[first + length])));
}

// Where the `end` of the repetition opened at `begin` stands, counting the repetitions within it.
std::size_t endOfRepetition(const std::vector<SourceLine>& lines, std::size_t begin, const std::string& file) {
    // The line at `begin` is itself a `repeat` and raises the depth to 1 in the first round. For
    // repeat, repeat, end, end the depth goes 1, 2, 1, 0, and the last line is the answer.
    int depth = 0;
    for (std::size_t i = begin; i < lines.size(); ++i) {
        if (startsWithWord(lines[i].text, "repeat")) ++depth;
        else if (startsWithWord(lines[i].text, "end") && --depth == 0) return i;
    }
    LineParser(file, lines[begin].number).fail("'repeat' without its 'end'");
}

// Appends the commands of lines `begin` up to but not including `end` to the script. It calls
// itself for the body of a repetition, and goes through includeScript for an include, so commands
// land in the order in which they will run.
void parseSourceLines(Script& script, const std::vector<SourceLine>& lines, std::size_t begin, std::size_t end,
                      const std::string& file, const std::string& folder, std::vector<std::string>& open) {
    for (std::size_t i = begin; i < end; ++i) {
        const std::string& line = lines[i].text;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        LineParser parser(file, lines[i].number);
        std::vector<Token> tokens = parser.tokenize(line);
        // Only a form feed, a vertical tab or a stray carriage return: no blank line, and most
        // likely a file that is not a script.
        if (tokens.empty()) parser.fail("a line of control characters only (a form feed, a vertical tab or a CR)");
        if (tokens[0].quoted) parser.fail("a line must start with a command");
        if (tokens[0].text == "include") {
            parser.arity(tokens, 1, 1, "include PATH");
            includeScript(script, Line{tokens, parser, folder}, open);
            continue;
        }
        // The `end` of a proper repetition is never seen here, because the loop jumps over it and
        // the body leaves it out.
        if (tokens[0].text == "end") parser.fail("'end' without a 'repeat'");
        if (tokens[0].text == "repeat") {
            // repeat COUNT [NAME FROM]: the lines up to the matching `end`, COUNT times over, with
            // {NAME} in them standing for FROM, FROM + 1, ...
            if (tokens.size() != 2 && tokens.size() != 4) parser.fail("usage: repeat COUNT [NAME FROM]");
            const long count = parser.integer(tokens[1], "COUNT", 1, 100'000);
            std::string name;
            long from = 0;
            if (tokens.size() == 4) {
                name = tokens[2].text;
                // Letters only, so a name cannot contain the brace or colon by which withCounter
                // finds the end of a placeholder.
                if (tokens[2].quoted || name.empty() ||
                    !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalpha(c); }))
                    parser.fail("NAME must be a word of letters, not '" + name + "'");
                from = parser.integer(tokens[3], "FROM", -1'000'000, 1'000'000);
            }
            const std::size_t close = endOfRepetition(lines, i, file);
            for (long n = 0; n < count; ++n) {
                // A fresh copy for every round, since the counter is written into the text. The
                // `repeat` and `end` lines themselves are not in it.
                std::vector<SourceLine> body(lines.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                             lines.begin() + static_cast<std::ptrdiff_t>(close));
                // `repeat 3 N 5` puts in 5, 6 and 7. The lines of inner repetitions are changed as
                // well before they are parsed, so their COUNT and FROM may use the outer counter.
                if (!name.empty())
                    for (SourceLine& repeated : body) repeated.text = withCounter(repeated.text, name, from + n);
                parseSourceLines(script, body, 0, body.size(), file, folder, open);
                // Tested after each round and against the whole script so far, not this repetition
                // alone, so nested repetitions stop early instead of after the full product of
                // their counts.
                if (script.commands.size() > mostRepeatedLines)
                    parser.fail("the repetition makes more than " + std::to_string(mostRepeatedLines) + " lines");
            }
            // The loop's own ++i then steps past the `end`.
            i = close;
            continue;
        }
        Command command = parseLine(folder, lines[i].number, tokens, parser);
        // parseLine does not know the file. A command from an included script carries that
        // script's name, to go with its line number.
        command.file = file;
        script.commands.push_back(std::move(command));
    }
}

void parseLines(Script& script, const std::string& text, const std::string& file, const std::string& folder,
                std::vector<std::string>& open) {
    std::istringstream in(text);
    std::vector<SourceLine> lines;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // The text is read in binary, so a file with CR LF line ends still has its CR here. Only
        // one is removed.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back({lineNumber, std::move(line)});
    }
    parseSourceLines(script, lines, 0, lines.size(), file, folder, open);
}

}  // namespace

// `out` is written only when everything is valid; on false it keeps its old value.
bool parseDateTime(const std::string& text, DateTime& out) {
    DateTime d;
    char dash1 = 0, dash2 = 0, colon1 = 0, colon2 = 0;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    // The stream below skips blanks and accepts short numbers, so the fixed length and the blank
    // at position 10 hold the text to its form: "2024-2-29 12:00:00" has 18 characters and fails.
    if (text.size() != 19 || text[10] != ' ') return false;
    if (!(in >> d.year >> dash1 >> d.month >> dash2 >> d.day >> d.hour >> colon1 >> d.minute >> colon2 >> d.second))
        return false;
    char rest = 0;
    if (in >> rest) return false;
    if (dash1 != '-' || dash2 != '-' || colon1 != ':' || colon2 != ':') return false;
    // February has 29 days here; the leap year rule takes the last one away below. So 2024-02-29
    // is accepted and 2023-02-29 is not.
    static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    // The month must be checked before the next line uses it as an index.
    if (d.year < 1980 || d.year > 2099 || d.month < 1 || d.month > 12 || d.day < 1) return false;
    if (d.day > monthDays[d.month - 1] || (d.month == 2 && !leap && d.day > 28)) return false;
    if (d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59) return false;
    out = d;
    return true;
}

Script parseScript(const std::string& text, const std::string& file, const std::string& folder) {
    Script script;
    script.file = file;
    // The script itself is the first one open, so a script that includes itself is caught at once.
    // Only the file name is joined to the folder, because `file` may already contain folders.
    std::vector<std::string> open{canonicalPath(resolvePath(folder, std::filesystem::path(file).filename().string()))};
    parseLines(script, text, file, folder, open);
    return script;
}

// The demo without a window: Return on the title screen after two seconds, f9 (the coastline) once
// the simulated receiver has given its first fixes, then the rest of the time, then the picture.
Script demoScript(double seconds, const std::string& screenshot) {
    Script script;
    script.file = "demo";
    int line = 0;
    double left = seconds;
    auto wait = [&](double wanted) {
        Command command;
        command.kind = CommandKind::Run;
        command.line = ++line;
        // Each wait takes no more than what is left, so the waits add up to `seconds`: 30 gives 2,
        // 10 and 18, while 5 gives 2, 3 and 0. The keys are pressed even when no time is left.
        command.seconds = std::min(wanted, left);
        left -= command.seconds;
        script.commands.push_back(command);
    };
    auto press = [&](platform::KeyPress key) {
        Command command;
        command.kind = CommandKind::Key;
        command.line = ++line;
        command.keys.push_back(key);
        script.commands.push_back(command);
    };
    wait(2);
    press(platform::KeyPress{false, platform::EventKey::F1, std::string(1, platform::keyReturn)});
    wait(10);
    press(platform::KeyPress{true, platform::EventKey::F9, ""});
    wait(left);
    Command picture;
    picture.kind = CommandKind::Screenshot;
    picture.line = ++line;
    picture.path = screenshot;
    script.commands.push_back(picture);
    return script;
}

Script loadScript(const std::string& file) {
    std::error_code error;
    // Checked first so that a directory gets its own message.
    if (std::filesystem::is_directory(file, error)) throw ScriptError(file + ": cannot read the script: it is a directory");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ScriptError(file + ": cannot read the script");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw ScriptError(file + ": cannot read the script");
    // An absolute folder keeps the script's relative paths fixed if the working directory changes
    // later. Messages still use `file` as the user gave it.
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(file), error);
    std::string folder = (error ? std::filesystem::path(file) : absolute).parent_path().string();
    return parseScript(text.str(), file, folder);
}

}  // namespace headless
