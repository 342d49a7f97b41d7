// Parsing of scenario scripts. Every line is checked before the program starts, so a typing
// mistake in the last line of a script does not cost a whole run.
#include "script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "../graphics.h"
#include "../keyboard.h"
#include "../text.h"

namespace headless {

namespace {

struct Token {
    bool quoted = false;
    std::string text;   // as written (UTF-8), escapes resolved
    std::string bytes;  // what the program sees: Shift-JIS
};

class LineParser {
public:
    LineParser(const Script& script, int line) : script_(script), line_(line) {}

    [[noreturn]] void fail(const std::string& message) const {
        throw ScriptError(script_.file + ":" + std::to_string(line_) + ": " + message);
    }

    // Splits a line into words and double-quoted strings. Inside strings \" \\ \r \n stand for
    // themselves, and \xHH for one raw byte that is not converted (for receivers that send
    // garbage).
    std::vector<Token> tokenize(const std::string& line) const {
        std::vector<Token> tokens;
        std::size_t i = 0;
        while (i < line.size()) {
            unsigned char c = line[i];
            if (std::isspace(c)) {
                ++i;
                continue;
            }
            Token token;
            if (c != '"') {
                while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
                    if (line[i] == '"') fail("a quote inside a word: put blanks around strings");
                    token.text += line[i++];
                }
                token.bytes = token.text;
                tokens.push_back(token);
                continue;
            }
            token.quoted = true;
            ++i;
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
                if (i >= line.size()) break;
                char escape = line[i++];
                char resolved = 0;
                switch (escape) {
                case '"': resolved = '"'; break;
                case '\\': resolved = '\\'; break;
                case 'r': resolved = '\r'; break;
                case 'n': resolved = '\n'; break;
                case 'x': {
                    int value = 0;
                    if (i + 2 > line.size() || !hexDigits(line.substr(i, 2), value))
                        fail("\\x needs two hexadecimal digits");
                    i += 2;
                    token.bytes += platform::sjis(pending);
                    pending.clear();
                    token.bytes += static_cast<char>(value);
                    token.text += static_cast<char>(value);
                    continue;
                }
                default: fail(std::string("unknown escape \\") + escape + " (use \\\" \\\\ \\r \\n \\xHH)");
                }
                pending += resolved;
                token.text += resolved;
            }
            if (!closed) fail("string without its closing quote");
            if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                fail("a string must be followed by a blank");
            token.bytes += platform::sjis(pending);
            tokens.push_back(token);
        }
        return tokens;
    }

    long integer(const Token& token, const char* what, long low, long high) const {
        long value = 0;
        const char* begin = token.text.data();
        const char* end = begin + token.text.size();
        auto [ptr, error] = std::from_chars(begin, end, value);
        if (token.quoted || token.text.empty() || error != std::errc() || ptr != end)
            fail(std::string(what) + " must be a whole number, not '" + token.text + "'");
        if (value < low || value > high)
            fail(std::string(what) + " " + token.text + " is out of range " + std::to_string(low) + "-" +
                 std::to_string(high));
        return value;
    }

    double seconds(const Token& token) const {
        std::istringstream in(token.text);
        in.imbue(std::locale::classic());
        double value = 0;
        char rest = 0;
        if (token.quoted || !(in >> value) || (in >> rest) || !std::isfinite(value) || value < 0 || value > 1e7)
            fail("SECONDS must be a number of seconds from 0, not '" + token.text + "'");
        return value;
    }

    const Token& quoted(const Token& token, const char* what) const {
        if (!token.quoted) fail(std::string(what) + " must be a string in double quotes");
        return token;
    }

    void arity(const std::vector<Token>& tokens, std::size_t low, std::size_t high, const char* usage) const {
        std::size_t given = tokens.size() - 1;
        if (given < low || given > high) fail(std::string("usage: ") + usage);
    }

private:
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

    const Script& script_;
    int line_;
};

std::vector<platform::KeyPress> keyPresses(const LineParser& parser, const Token& token) {
    using platform::EventKey;
    using platform::KeyPress;
    std::vector<KeyPress> presses;
    if (token.quoted) {
        for (char byte : token.bytes) presses.push_back(KeyPress{false, EventKey::F1, std::string(1, byte)});
        return presses;
    }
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
        };
        for (int f = 1; f <= 10; ++f) keys["F" + std::to_string(f)] = KeyPress{true, static_cast<EventKey>(f), ""};
        return keys;
    }();
    std::string name;
    for (char c : token.text) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = named.find(name);
    if (it == named.end())
        parser.fail("unknown key '" + token.text +
                    "' (RETURN ESC SPACE BS UP DOWN LEFT RIGHT F1-F10 STOP, or a quoted string)");
    presses.push_back(it->second);
    return presses;
}

std::string resolvePath(const std::string& folder, const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_absolute() || folder.empty()) return path;
    return (std::filesystem::path(folder) / p).string();
}

std::string dosName(const LineParser& parser, const Token& token) {
    const std::string& text = token.text;
    if (text.size() < 3 || text[1] != ':' || (std::toupper(static_cast<unsigned char>(text[0])) != 'A' &&
                                              std::toupper(static_cast<unsigned char>(text[0])) != 'B'))
        parser.fail("DRIVE:NAME must name drive A: or B:, as A:KANKYO.DAT, not '" + text + "'");
    if (text.find_first_of("/\\", 2) != std::string::npos) parser.fail("a DOS file name has no folders: '" + text + "'");
    return text;
}

Command parseLine(const Script& script, const std::string& folder, int lineNumber, const std::vector<Token>& t,
                  const LineParser& p) {
    Command c;
    c.line = lineNumber;
    const std::string& name = t[0].text;
    auto textAt = [&](const Token& row, const Token& col, const Token& text) {
        c.row = static_cast<int>(p.integer(row, "ROW", 1, platform::textRows));
        c.col = static_cast<int>(p.integer(col, "COL", 1, platform::textColumns));
        c.bytes = p.quoted(text, "TEXT").bytes;
        if (c.col - 1 + c.bytes.size() > static_cast<std::size_t>(platform::textColumns))
            p.fail("TEXT runs past column 80");
    };
    auto existingFile = [&](const Token& token) {
        c.path = resolvePath(folder, token.text);
        if (!std::filesystem::is_regular_file(c.path)) p.fail("no such file: " + c.path);
    };
    (void)script;
    if (name == "key") {
        c.kind = CommandKind::Key;
        if (t.size() < 2) p.fail("usage: key K ...");
        for (std::size_t i = 1; i < t.size(); ++i)
            for (const auto& press : keyPresses(p, t[i])) c.keys.push_back(press);
    } else if (name == "send" || name == "send-raw") {
        p.arity(t, 1, 1, name == "send" ? "send \"LINE\"" : "send-raw \"BYTES\"");
        c.kind = CommandKind::Send;
        c.bytes = p.quoted(t[1], "the line").bytes;
        if (name == "send") c.bytes += "\r\n";
    } else if (name == "send-file") {
        p.arity(t, 1, 1, "send-file PATH");
        c.kind = CommandKind::SendFile;
        existingFile(t[1]);
    } else if (name == "receiver") {
        p.arity(t, 1, 1, "receiver on|off");
        c.kind = CommandKind::Receiver;
        if (t[1].text != "on" && t[1].text != "off") p.fail("usage: receiver on|off");
        c.on = t[1].text == "on";
    } else if (name == "clock") {
        p.arity(t, 1, 1, "clock \"YYYY-MM-DD hh:mm:ss\"");
        c.kind = CommandKind::Clock;
        if (!parseDateTime(p.quoted(t[1], "the time").text, c.clock))
            p.fail("not a valid date and time: '" + t[1].text + "' (YYYY-MM-DD hh:mm:ss)");
    } else if (name == "run") {
        p.arity(t, 1, 1, "run SECONDS");
        c.kind = CommandKind::Run;
        c.seconds = p.seconds(t[1]);
    } else if (name == "run-until-fix") {
        p.arity(t, 0, 2, "run-until-fix [N] [SECONDS]");
        c.kind = CommandKind::RunUntilFix;
        c.count = t.size() > 1 ? p.integer(t[1], "N", 0, 1000000) : 1;
        c.seconds = t.size() > 2 ? p.seconds(t[2]) : 60;
    } else if (name == "run-until-text") {
        p.arity(t, 3, 4, "run-until-text ROW COL \"TEXT\" [SECONDS]");
        c.kind = CommandKind::RunUntilText;
        textAt(t[1], t[2], t[3]);
        c.seconds = t.size() > 4 ? p.seconds(t[4]) : 60;
    } else if (name == "expect-text") {
        p.arity(t, 3, 3, "expect-text ROW COL \"TEXT\"");
        c.kind = CommandKind::ExpectText;
        textAt(t[1], t[2], t[3]);
    } else if (name == "expect-row") {
        p.arity(t, 2, 2, "expect-row ROW \"TEXT\"");
        c.kind = CommandKind::ExpectRow;
        Token one;
        one.text = "1";
        textAt(t[1], one, t[2]);
    } else if (name == "expect-pixel") {
        p.arity(t, 4, 4, "expect-pixel PAGE X Y COLOUR");
        c.kind = CommandKind::ExpectPixel;
        c.page = static_cast<int>(p.integer(t[1], "PAGE", 0, 1));
        c.x0 = static_cast<int>(p.integer(t[2], "X", 0, platform::screenWidth - 1));
        c.y0 = static_cast<int>(p.integer(t[3], "Y", 0, platform::screenHeight - 1));
        c.colour = static_cast<int>(p.integer(t[4], "COLOUR", 0, 7));
    } else if (name == "expect-count") {
        p.arity(t, 7, 7, "expect-count PAGE X0 Y0 X1 Y1 COLOUR N");
        c.kind = CommandKind::ExpectCount;
        c.page = static_cast<int>(p.integer(t[1], "PAGE", 0, 1));
        c.x0 = static_cast<int>(p.integer(t[2], "X0", 0, platform::screenWidth - 1));
        c.y0 = static_cast<int>(p.integer(t[3], "Y0", 0, platform::screenHeight - 1));
        c.x1 = static_cast<int>(p.integer(t[4], "X1", c.x0, platform::screenWidth - 1));
        c.y1 = static_cast<int>(p.integer(t[5], "Y1", c.y0, platform::screenHeight - 1));
        c.colour = static_cast<int>(p.integer(t[6], "COLOUR", 0, 7));
        c.count = p.integer(t[7], "N", 0, static_cast<long>(platform::screenWidth) * platform::screenHeight);
    } else if (name == "expect-keys") {
        p.arity(t, 10, 10, "expect-keys \"CAPTION1\" ... \"CAPTION10\" (all ten)");
        c.kind = CommandKind::ExpectKeys;
        for (int i = 0; i < 10; ++i) c.captions[i] = p.quoted(t[i + 1], "a caption").bytes;
    } else if (name == "expect-keys-shown") {
        p.arity(t, 1, 1, "expect-keys-shown yes|no");
        c.kind = CommandKind::ExpectKeysShown;
        if (t[1].text != "yes" && t[1].text != "no") p.fail("usage: expect-keys-shown yes|no");
        c.on = t[1].text == "yes";
    } else if (name == "expect-bells") {
        p.arity(t, 1, 1, "expect-bells N");
        c.kind = CommandKind::ExpectBells;
        c.count = p.integer(t[1], "N", 0, 1000000000);
    } else if (name == "expect-file") {
        p.arity(t, 2, 2, "expect-file DRIVE:NAME PATH");
        c.kind = CommandKind::ExpectFile;
        c.dosName = dosName(p, t[1]);
        existingFile(t[2]);
    } else if (name == "expect-no-file") {
        p.arity(t, 1, 1, "expect-no-file DRIVE:NAME");
        c.kind = CommandKind::ExpectNoFile;
        c.dosName = dosName(p, t[1]);
    } else if (name == "expect-ended") {
        p.arity(t, 0, 0, "expect-ended");
        c.kind = CommandKind::ExpectEnded;
    } else if (name == "screenshot" || name == "dump-text" || name == "dump-state") {
        p.arity(t, 1, 1, (name + " PATH").c_str());
        c.kind = name == "screenshot" ? CommandKind::Screenshot
                 : name == "dump-text" ? CommandKind::DumpText
                                       : CommandKind::DumpState;
        c.path = resolvePath(folder, t[1].text);
    } else if (name == "dump-page") {
        p.arity(t, 2, 2, "dump-page PAGE PATH.png");
        c.kind = CommandKind::DumpPage;
        c.page = static_cast<int>(p.integer(t[1], "PAGE", 0, 1));
        c.path = resolvePath(folder, t[2].text);
    } else {
        p.fail("unknown command '" + name + "'");
    }
    return c;
}

}  // namespace

bool parseDateTime(const std::string& text, DateTime& out) {
    DateTime d;
    char dash1 = 0, dash2 = 0, colon1 = 0, colon2 = 0;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    if (text.size() != 19 || text[10] != ' ') return false;
    if (!(in >> d.year >> dash1 >> d.month >> dash2 >> d.day >> d.hour >> colon1 >> d.minute >> colon2 >> d.second))
        return false;
    char rest = 0;
    if (in >> rest) return false;
    if (dash1 != '-' || dash2 != '-' || colon1 != ':' || colon2 != ':') return false;
    static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    if (d.year < 1980 || d.year > 2099 || d.month < 1 || d.month > 12 || d.day < 1) return false;
    if (d.day > monthDays[d.month - 1] || (d.month == 2 && !leap && d.day > 28)) return false;
    if (d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59) return false;
    out = d;
    return true;
}

Script parseScript(const std::string& text, const std::string& file, const std::string& folder) {
    Script script;
    script.file = file;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        LineParser parser(script, lineNumber);
        std::vector<Token> tokens = parser.tokenize(line);
        if (tokens[0].quoted) parser.fail("a line must start with a command");
        script.commands.push_back(parseLine(script, folder, lineNumber, tokens, parser));
    }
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
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ScriptError(file + ": cannot read the script");
    std::ostringstream text;
    text << in.rdbuf();
    std::string folder = std::filesystem::absolute(std::filesystem::path(file)).parent_path().string();
    return parseScript(text.str(), file, folder);
}

}  // namespace headless
