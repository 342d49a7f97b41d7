// The headless harness: the script parser, the receiver's timing, and runs of small programs that
// show how waits, expectations and exit statuses work together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/drives/drives.h"
#include "platform/common/keyqueue.h"
#include "platform/headless/checks.h"
#include "platform/headless/receiver.h"
#include "platform/headless/runner.h"
#include "platform/headless/script.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/serial.h"
#include "platform/text.h"

namespace {

using headless::CommandKind;
using headless::Receiver;
using headless::Script;

// The name t.nav heads the parser's error messages, and the tests below look for it there. The
// folder for relative paths is left empty.
Script parse(const std::string& text) { return headless::parseScript(text, "t.nav", ""); }

// Gives the parser's message, or "(no error)" when the text parses. None of the expected messages
// occurs in "(no error)", so a line that is wrongly accepted fails the caller's checks. Only
// ScriptError is caught: an exception of another type leaves here and fails the test.
std::string parseError(const std::string& text) {
    try {
        parse(text);
    } catch (const headless::ScriptError& error) {
        return error.what();
    }
    return "(no error)";
}

// Parses one line for each case and compares the bytes to send or to look for, or the key presses.
// The bytes are compared after escapes are resolved and text is converted to Shift-JIS, so a kanji
// counts as two.
TEST(ScriptParser, StringsEscapesAndKeys) {
    struct Case {
        const char* name;
        const char* line;
        CommandKind kind;
        std::string bytes;               // Send, text checks
        std::vector<std::string> codes;  // Key: the ordinary codes, "event N" for events
    };
    const std::vector<Case> cases = {
        {"send adds CR LF", R"(send "$GPRMB,A")", CommandKind::Send, "$GPRMB,A\r\n", {}},
        {"escapes in a string", R"(send-raw "a\"b\\c\r\n")", CommandKind::Send, "a\"b\\c\r\n", {}},
        {"a raw byte", R"(send-raw "\x00\xFFz")", CommandKind::Send, std::string("\0\xFFz", 3), {}},
        {"UTF-8 becomes Shift-JIS", R"(expect-text 1 1 "ｴﾗ-漢")", CommandKind::ExpectText, "\xB4\xD7-\x8A\xBF", {}},
        {"named keys", "key RETURN ESC SPACE BS", CommandKind::Key, "", {"\r", "\x1B", " ", "\b"}},
        {"arrows are two-byte codes", "key UP DOWN LEFT RIGHT", CommandKind::Key, "",
         {std::string("\0H", 2), std::string("\0P", 2), std::string("\0K", 2), std::string("\0M", 2)}},
        {"function keys and STOP are events", "key F1 F10 STOP", CommandKind::Key, "",
         {"event 1", "event 10", "event 11"}},
        {"a typed string is one key a byte", R"(key "A1" "ｱ" RETURN)", CommandKind::Key, "", {"A", "1", "\xB1", "\r"}},
        {"a double-byte character is two keys", R"(key "漢")", CommandKind::Key, "", {"\x8A", "\xBF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script script = parse(std::string("# comment\n\n") + c.line + "\n");
        ASSERT_EQ(script.commands.size(), 1u);
        const auto& command = script.commands[0];
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.line, 3);
        // A key command carries its presses in keys, so bytes is compared only for the other
        // kinds. The codes are compared for every kind, which also shows that a send or a text
        // check has no presses.
        if (c.kind != CommandKind::Key) {
            EXPECT_EQ(command.bytes, c.bytes);
        }
        // Events have no code, so each is written as "event N" with its enum number and both sorts
        // fit in one list in the order pressed. F1 gives "event 1", F10 "event 10" and STOP "event
        // 11".
        std::vector<std::string> codes;
        for (const auto& press : command.keys)
            codes.push_back(press.isEvent ? "event " + std::to_string(static_cast<int>(press.event)) : press.code);
        EXPECT_EQ(codes, c.codes);
    }
}

// Reads the numeric arguments back from the parsed commands. A bare run-until-fix means one fix
// within 60 seconds, and run-until-text without its last number also gets 60 seconds.
TEST(ScriptParser, NumbersAndDefaults) {
    Script script = parse("run 1.5\nrun-until-fix\nrun-until-fix 3 10\nrun-until-text 2 5 \"x\"\n"
                          "expect-count 1 0 0 639 399 7 10\nclock \"2027-02-28 23:59:30\"\n");
    ASSERT_EQ(script.commands.size(), 6u);
    EXPECT_DOUBLE_EQ(script.commands[0].seconds, 1.5);
    EXPECT_EQ(script.commands[1].count, 1);
    EXPECT_DOUBLE_EQ(script.commands[1].seconds, 60);
    EXPECT_EQ(script.commands[2].count, 3);
    EXPECT_DOUBLE_EQ(script.commands[2].seconds, 10);
    EXPECT_EQ(script.commands[3].row, 2);
    EXPECT_EQ(script.commands[3].col, 5);
    EXPECT_DOUBLE_EQ(script.commands[3].seconds, 60);
    // The arguments of expect-count are the page, the two corners, the colour and then the count,
    // so 639 is X1 and the final 10 is the number of pixels wanted.
    EXPECT_EQ(script.commands[4].x1, 639);
    EXPECT_EQ(script.commands[4].count, 10);
    EXPECT_EQ(script.commands[5].clock.day, 28);
    EXPECT_EQ(script.commands[5].clock.second, 30);

    // The drive letter is stored as a capital whichever way it is typed, and a count of -1 means
    // unlimited. Zero stays an ordinary count, so it cannot serve as that mark.
    Script disks = parse("disk-free a: 12\ndisk-free B: unlimited\n");
    ASSERT_EQ(disks.commands.size(), 2u);
    EXPECT_EQ(disks.commands[0].drive, 'A');
    EXPECT_EQ(disks.commands[0].count, 12);
    EXPECT_EQ(disks.commands[1].drive, 'B');
    EXPECT_EQ(disks.commands[1].count, -1);
}

// Puts each bad line third in a script and checks two things: that the message begins with the
// file and line, and that it names the fault.
TEST(ScriptParser, MalformedLinesNameFileAndLine) {
    struct Case {
        std::string line;
        const char* message;
    };
    // Several cases sit just past a limit: "ab" from column 80 would need column 81, and X1 5 lies
    // left of X0 10. The very long paths are more than common file systems take, and must still
    // come out as an error of their line and not as a file system exception.
    const std::vector<Case> cases = {
        {"bogus 1", "unknown command 'bogus'"},
        {"key", "usage: key"},
        {"key ENTER", "unknown key 'ENTER'"},
        {"send \"open", "without its closing quote"},
        {"send \"a\\qb\"", "unknown escape \\q"},
        {"send-raw \"\\x4\"", "two hexadecimal digits"},
        {"send $GPRMB", "double quotes"},
        {"send \"a\"b", "followed by a blank"},
        {"run -1", "SECONDS"},
        {"run soon", "SECONDS"},
        {"run", "usage: run SECONDS"},
        {"run-until-fix 1 2 3", "usage: run-until-fix"},
        {"expect-text 26 1 \"x\"", "ROW 26 is out of range 1-25"},
        {"expect-text 1 0 \"x\"", "COL 0 is out of range"},
        {"expect-text 1 80 \"ab\"", "runs past column 80"},
        {"expect-row 1 \"" + std::string(81, 'x') + "\"", "runs past column 80"},
        {"expect-pixel 2 0 0 0", "PAGE 2 is out of range"},
        {"expect-pixel 0 640 0 0", "X 640 is out of range"},
        {"expect-pixel 0 0 0 8", "COLOUR 8 is out of range"},
        {"expect-count 0 10 0 5 0 1 0", "X1 5 is out of range"},
        {"expect-keys \"a\"", "all ten"},
        {"expect-keys-shown maybe", "yes|no"},
        {"receiver maybe", "receiver on|off"},
        {"disk-free C: 0", "DRIVE must be A: or B:"},
        {"disk-free A: lots", "BYTES must be a whole number"},
        {"disk-free A:", "usage: disk-free DRIVE: BYTES|unlimited"},
        {"clock \"2026-02-30 00:00:00\"", "not a valid date"},
        {"clock \"2026-12-20 9:00:00\"", "not a valid date"},
        {"expect-file C:X.DAT x", "drive A: or B:"},
        {"expect-file A:X.DAT no-such-file", "no such file"},
        {"send-file no-such-file", "no such file"},
        {"\"key\"", "must start with a command"},
        {"\f", "control characters only"},
        {"\v", "control characters only"},
        {"\r\r", "control characters only"},
        {"send-file " + std::string(5000, 'x'), "cannot use"},
        {"expect-file A:X.DAT " + std::string(300, 'y') + "/z", "cannot use"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error = parseError("run 1\n# note\n" + c.line + "\n");
        EXPECT_EQ(error.rfind("t.nav:3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// A path that loops through links cannot be read, and says so on its line.
TEST(ScriptParser, ALoopOfLinksIsAMalformedLine) {
    auto folder = std::filesystem::temp_directory_path() /
                  ("harness-loop-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    // The link's target is its own name, taken from the link's folder, so following it leads back
    // to the link without end.
    std::filesystem::create_symlink("loop", folder / "loop");
    std::string error;
    try {
        // The folder is given here because send-file takes its relative path from it. With the
        // empty folder of parse() the link would not be found.
        headless::parseScript("send-file loop\n", "t.nav", folder.string());
    } catch (const headless::ScriptError& e) {
        error = e.what();
    }
    EXPECT_EQ(error.rfind("t.nav:1: cannot use ", 0), 0u) << error;
    // remove_all deletes a link itself and does not follow it, so the loop does no harm here.
    std::filesystem::remove_all(folder);
}

// `include PATH` reads another script in its place, its paths taken from its own folder; a script
// that includes itself, directly or through others, or one that cannot be read, is malformed, and
// a line of an included script is named by that script's own path and line.
TEST(ScriptParser, IncludeReadsAnotherScriptInItsPlace) {
    auto folder = std::filesystem::temp_directory_path() /
                  ("harness-include-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder / "pieces");
    // The stream is a temporary that closes at the end of the statement, so each file is complete
    // on disk before a script that includes it is parsed.
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; };
    // Builds a chain two deep: cue.nav includes more.nav, which names data.txt. All three lie in
    // pieces, so the plain names resolve only if each script's paths start from its own folder.
    write("pieces/cue.nav", "# the cue\nsend \"a\"\ninclude more.nav\n");
    write("pieces/more.nav", "send-file data.txt\n");
    write("pieces/data.txt", "bytes");
    write("pieces/self.nav", "run 1\ninclude self.nav\n");
    write("pieces/there.nav", "include back.nav\n");
    write("pieces/back.nav", "include there.nav\n");
    write("pieces/bad.nav", "run 1\nbogus\n");
    auto parseIn = [&](const std::string& text) { return headless::parseScript(text, "t.nav", folder.string()); };
    // Does the work of parseError() for scripts that need the temporary folder for their includes.
    auto errorOf = [&](const std::string& text) {
        try {
            parseIn(text);
        } catch (const headless::ScriptError& error) {
            return std::string(error.what());
        }
        return std::string("(no error)");
    };

    // The include line leaves no command of its own: run 1, then send and send-file from the two
    // included scripts, then run 2 make four.
    const Script script = parseIn("run 1\ninclude pieces/cue.nav\nrun 2\n");
    ASSERT_EQ(script.commands.size(), 4u);
    EXPECT_EQ(script.commands[1].kind, CommandKind::Send);
    EXPECT_EQ(script.commands[1].bytes, "a\r\n");
    EXPECT_EQ(script.commands[2].kind, CommandKind::SendFile);
    // Comparing as paths and not as strings keeps a difference such as a doubled separator from
    // failing the check.
    EXPECT_EQ(std::filesystem::path(script.commands[2].path), folder / "pieces" / "data.txt");
    EXPECT_EQ(script.commands[3].seconds, 2);
    EXPECT_EQ(script.commands[0].file, "t.nav");
    EXPECT_EQ(std::filesystem::path(script.commands[1].file), folder / "pieces" / "cue.nav");
    EXPECT_EQ(script.commands[1].line, 2);
    EXPECT_EQ(script.commands[2].line, 1);

    // No t.nav exists in the folder, yet a script that includes it is told that it includes itself
    // and not that the file cannot be read. The circle is therefore found by the name, before the
    // file is opened.
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"a script that includes itself", "include pieces/self.nav\n", "self.nav:2: 'self.nav' includes itself"},
        {"two that include each other", "include pieces/there.nav\n", "back.nav:1: 'there.nav' includes itself"},
        {"the including script itself", "include t.nav\n", "t.nav:1: 't.nav' includes itself"},
        {"a script that is not there", "run 1\ninclude pieces/none.nav\n", "t.nav:2: cannot read the included script"},
        {"a folder", "include pieces\n", "t.nav:1: cannot read the included script"},
        {"a malformed line of an included script", "include pieces/bad.nav\n", "bad.nav:2: unknown command 'bogus'"},
        {"include without its path", "include\n", "t.nav:1: usage: include PATH"},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.text);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
    std::filesystem::remove_all(folder);
}

// A repetition is unrolled while parsing: the command list holds a copy of the lines for each
// pass, with the counter's value already put in the text.
TEST(ScriptParser, RepeatCarriesOutItsLinesWithTheCounter) {
    auto parse = [](const std::string& text) { return headless::parseScript(text, "t.nav", "."); };
    // The counter starts at 8 and takes 8, 9 and 10. {second:2} pads to two places and {second}
    // does not, which gives " 8" and "8", then " 9" and "9", then "10" and "10". Three passes of
    // two commands and the final run make seven, with the text checks at indexes 1, 3 and 5.
    const Script script = parse("repeat 3 second 8\nrun-until-fix 1 1.1\nexpect-text 7 74 \"{second:2}{second}\"\nend\nrun 2\n");
    ASSERT_EQ(script.commands.size(), 7u);
    EXPECT_EQ(script.commands[1].bytes, " 88");
    EXPECT_EQ(script.commands[3].bytes, " 99");
    EXPECT_EQ(script.commands[5].bytes, "1010");
    EXPECT_EQ(script.commands[5].line, 3) << "a repeated line keeps its place in the file";
    EXPECT_EQ(script.commands[6].kind, CommandKind::Run);

    // The inner counter starts again from 1 on each outer pass, so the sixth and last command is
    // run 3. The outer repeat shows that the counter may be left out.
    const Script nested = parse("repeat 2\nrepeat 3 n 1\nrun {n}\nend\nend\n");
    ASSERT_EQ(nested.commands.size(), 6u);
    EXPECT_EQ(nested.commands[5].seconds, 3);

    // The last case would unroll to 100000 times 100000 commands, so the limit has to stop it
    // during parsing. The other cases check that an error is put on the line that caused it: an
    // unclosed repeat on the repeat itself, a bad repeated line on its own line.
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"a repetition without its end", "run 1\nrepeat 2\nrun 1\n", "t.nav:2: 'repeat' without its 'end'"},
        {"an end without a repetition", "end\n", "t.nav:1: 'end' without a 'repeat'"},
        {"a count of none", "repeat 0\nend\n", "t.nav:1: COUNT 0 is out of range"},
        {"a counter without its start", "repeat 2 n\nend\n", "t.nav:1: usage: repeat COUNT [NAME FROM]"},
        {"a counter that is no word", "repeat 2 \"n\" 1\nend\n", "t.nav:1: NAME must be a word of letters"},
        {"a malformed repeated line", "repeat 2\nbogus\nend\n", "t.nav:2: unknown command 'bogus'"},
        {"repetitions that would fill the memory", "repeat 100000\nrepeat 100000\nrun 1\nend\nend\n",
         "makes more than 100000 lines"},
    };
    for (const auto& c : cases) {
        std::string error = "(no error)";
        try {
            parse(c.text);
        } catch (const headless::ScriptError& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

// Copies what has arrived and still waits in the port. It takes nothing out, so a test can look
// more than once.
std::string portBytes(const Receiver& receiver) { return std::string(receiver.port.begin(), receiver.port.end()); }

// Stands in for the simulated receiver's source of sentences. It returns two bytes for each
// second, "a\n" for second 0 and "b\n" for second 1, so the letters show which seconds were sent.
std::string simulatedTwoBytes(long second, long, long) { return std::string(1, 'a' + second) + "\n"; }

// At normal speed one byte takes one tick, and byte n arrives at the start tick plus n. With the
// start at 100 the first is there at 101, and half of the 960 are there one second after the
// start.
TEST(HeadlessReceiver, SendsAtWireSpeed) {
    Receiver r;
    headless::openPort(r);
    headless::queueBytes(r, std::string(960, 'x'));
    headless::startSending(r, 100);
    headless::advanceReceiver(r, 100, nullptr);
    EXPECT_EQ(r.port.size(), 0u) << "nothing arrives at the start tick";
    headless::advanceReceiver(r, 101, nullptr);
    EXPECT_EQ(r.port.size(), 1u) << "the first byte takes one byte time";
    headless::advanceReceiver(r, 100 + headless::ticksPerSecond, nullptr);
    EXPECT_EQ(r.port.size(), 480u) << "480 bytes a second";
    EXPECT_EQ(headless::nextArrival(r), 100 + headless::ticksPerSecond + 1);
    // The 960 bytes need two seconds. Going on to ten shows that the transmitter stops by itself
    // once the queue is empty, and that there is then no next arrival.
    headless::advanceReceiver(r, 100 + 10 * headless::ticksPerSecond, nullptr);
    EXPECT_EQ(r.port.size(), 960u);
    EXPECT_FALSE(r.sending) << "the transmitter falls silent when the queue is empty";
    EXPECT_EQ(headless::nextArrival(r), headless::never);
}

// A recorded log is read from its file in pieces as it goes out: longer than a piece, it still
// arrives whole, in order and at wire speed, and bytes the script gives meanwhile follow its end.
TEST(HeadlessReceiver, SendsALogFromItsFileAndWhatIsQueuedAfterIt) {
    std::string log;
    for (int i = 0; log.size() < 200000; ++i) log += "$GPTXT,01,01,02,line " + std::to_string(i) + "*00\r\n";
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(log.data(), 1, log.size(), file);
    // C requires a repositioning between writing to a stream and reading from it, and the log has
    // to be read from its first byte.
    std::rewind(file);
    Receiver r;
    headless::openPort(r);
    headless::queueLog(r, file);
    // Starting at tick 0 makes the tick number equal to the number of bytes arrived, which the
    // check in the loop relies on.
    headless::startSending(r, 0);
    headless::queueBytes(r, "after");
    std::string arrived;
    // The 5 is the length of "after", which is queued while the log is already going out.
    const auto total = static_cast<headless::Tick>(log.size() + 5);
    // 997 is a prime, so the steps end at shifting places within pieces of any round size, and a
    // byte lost or doubled where two pieces meet shows in the count.
    for (headless::Tick tick = 0; tick <= total; tick += 997) {
        headless::advanceReceiver(r, tick, nullptr);
        EXPECT_EQ(arrived.size() + r.port.size(), static_cast<std::size_t>(tick)) << "one byte a tick, at tick " << tick;
        arrived += portBytes(r);
        // Emptying the port plays the part of a program's read. The text gathered so far and the
        // port together must then hold every byte sent.
        r.port.clear();
    }
    // The loop ends at the last multiple of 997 within the total, so one more step brings the
    // remaining bytes.
    headless::advanceReceiver(r, total, nullptr);
    arrived += portBytes(r);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 200000 bytes.
    EXPECT_TRUE(arrived == log + "after") << "the log in order, then what was queued behind it";
    EXPECT_FALSE(r.sending);
    EXPECT_EQ(r.bytesLost, 0);
}

// Faster than the wire (a replay at a factor) bytes still arrive at the ticks of their own times,
// however far one step of time goes.
TEST(HeadlessReceiver, ArrivalTimesAtASpeedFactorDoNotDependOnTheStep) {
    // Two receivers get the same bytes and start. One is advanced tick by tick, the other in jumps
    // of up to 333 ticks, and both must hold the same number of bytes wherever they meet.
    for (double factor : {0.5, 1.0, 3.0, 7.5}) {
        Receiver stepped, jumped;
        for (Receiver* r : {&stepped, &jumped}) {
            r->speedFactor = factor;
            headless::openPort(*r);
            headless::queueBytes(*r, std::string(5000, 'x'));
            headless::startSending(*r, 10);
        }
        for (headless::Tick tick = 10; tick <= 2000; ++tick) {
            headless::advanceReceiver(stepped, tick, nullptr);
            if (tick % 333 == 0 || tick == 2000) {
                headless::advanceReceiver(jumped, tick, nullptr);
                EXPECT_EQ(jumped.port.size(), stepped.port.size()) << "factor " << factor << " at tick " << tick;
            }
        }
        // From tick 10 to 2000 is 1990 ticks: a factor of 0.5 gives 995 bytes and 1.0 gives 1990,
        // while 3.0 would give 5970 and is capped at the 5000 queued. The small addition keeps a
        // product just under a whole number from being cut down by one.
        EXPECT_EQ(stepped.port.size(), std::min<std::size_t>(5000, static_cast<std::size_t>(1990 * factor + 1e-9)))
            << "factor " << factor;
    }
}

// A burst taken at once ends as byte-by-byte takes would: before a line's end (left for the
// next read), at the time let pass, at a gap longer than the wait, and with the clock at the
// last byte's arrival.
TEST(HeadlessReceiver, BurstTakenAtOnceStopsBeforeTheLineEnd) {
    // wait is the longest gap allowed before a byte, latest the last tick that may be reached, and
    // maxBytes the most to take. now is the tick at which the clock must stand afterwards.
    struct Case {
        const char* name;
        headless::Tick wait, latest;
        std::size_t maxBytes;
        const char* taken;
        headless::Tick now;
    };
    // Sending starts at 100, so the first byte comes at 101. The eight bytes before the CR end at
    // 108, a limit of 104 lets four through, and three wanted bytes end at 103. In the last case
    // the first byte is due at 61, which is 11 ticks after 50 and more than the wait of 1, so
    // nothing is taken and the clock stays.
    const std::vector<Case> cases = {
        {"line end", 48, 1000, 4096, "$GPRMC,1", 108},
        {"time let pass", 48, 104, 4096, "$GPR", 104},
        {"bytes wanted", 48, 1000, 3, "$GP", 103},
        {"first byte later than the wait", 1, 1000, 4096, "", 50},
    };
    for (const Case& c : cases) {
        Receiver r;
        headless::openPort(r);
        headless::queueBytes(r, "$GPRMC,1\r\n$GP");
        // An expected clock of 50 marks the case whose receiver starts late, at 60 and not at 100.
        headless::startSending(r, c.now == 50 ? 60 : 100);
        headless::Tick now = c.now == 50 ? 50 : 100;
        std::string bytes;
        headless::takeArrivalsBeforeLineEnd(r, now, c.wait, c.latest, bytes, c.maxBytes);
        EXPECT_EQ(bytes, c.taken) << c.name;
        EXPECT_EQ(now, c.now) << c.name;
        // What was not taken, the CR included, must still be in the queue, so that the next read
        // finds the line end there.
        EXPECT_EQ(std::string(r.queue.begin(), r.queue.end()), std::string("$GPRMC,1\r\n$GP").substr(bytes.size()))
            << c.name << ": the rest waits, in order";
    }
}

// An empty read at 1000 starts the transmitter, and 0 to 3 have arrived by 1004. While the port is
// closed 4 to 6 go by until 1007 and are counted as lost. After it is opened again 7 to 9 arrive
// by 1010, and the unread 0 to 3 are gone.
TEST(HeadlessReceiver, StartsWhenTheProgramListensAndGoesOnRegardless) {
    Receiver r;
    headless::openPort(r);
    headless::queueBytes(r, "0123456789");
    headless::advanceReceiver(r, 1000, nullptr);
    EXPECT_EQ(portBytes(r), "") << "queued bytes wait for a read";
    headless::noteEmptyRead(r, 1000);
    headless::advanceReceiver(r, 1004, nullptr);
    EXPECT_EQ(portBytes(r), "0123");
    headless::closePort(r);
    headless::advanceReceiver(r, 1007, nullptr);
    headless::openPort(r);
    headless::advanceReceiver(r, 1010, nullptr);
    EXPECT_EQ(portBytes(r), "789") << "bytes that arrive while the port is closed are lost";
    EXPECT_EQ(r.bytesLost, 3);
}

// Opening empties the port but leaves the transmitter alone: a to c, there by tick 3, are dropped,
// and d to f still arrive on time by tick 6.
TEST(HeadlessReceiver, OpeningClearsWhatArrivedBefore) {
    Receiver r;
    headless::openPort(r);
    headless::queueBytes(r, "abcdef");
    headless::noteEmptyRead(r, 0);
    headless::advanceReceiver(r, 3, nullptr);
    headless::openPort(r);
    EXPECT_EQ(portBytes(r), "");
    headless::advanceReceiver(r, 6, nullptr);
    EXPECT_EQ(portBytes(r), "def");
}

// Switching off keeps the queue and remembers whether sending had begun. The first receiver was
// sending, so it goes on from tick 100 without a new read. The second had not begun, and the empty
// read made while it was off does not count, so it waits for one at 60.
TEST(HeadlessReceiver, OffAndOn) {
    Receiver r;
    headless::openPort(r);
    headless::queueBytes(r, "abcdef");
    headless::noteEmptyRead(r, 0);
    headless::advanceReceiver(r, 2, nullptr);
    headless::setAnswering(r, false, 2);
    headless::noteEmptyRead(r, 2);
    headless::advanceReceiver(r, 100, nullptr);
    EXPECT_EQ(portBytes(r), "ab") << "a silent receiver sends nothing";
    headless::setAnswering(r, true, 100);
    headless::advanceReceiver(r, 102, nullptr);
    EXPECT_EQ(portBytes(r), "abcd") << "a transmitter cut off mid-way goes on at once";

    Receiver idle;
    headless::openPort(idle);
    headless::setAnswering(idle, false, 0);
    headless::queueBytes(idle, "xy");
    headless::noteEmptyRead(idle, 0);
    headless::setAnswering(idle, true, 50);
    headless::advanceReceiver(idle, 60, nullptr);
    EXPECT_EQ(portBytes(idle), "") << "an idle transmitter still waits for the next read";
    headless::noteEmptyRead(idle, 60);
    headless::advanceReceiver(idle, 62, nullptr);
    EXPECT_EQ(portBytes(idle), "xy");
}

// No bytes are queued and no read is noted: a simulated receiver sends by the clock. Seconds 0, 1
// and 2 each begin a pair of bytes, and two ticks into second 2 the third pair has just arrived.
TEST(HeadlessReceiver, SimulatedReceiverSendsEverySecond) {
    Receiver r;
    r.simulated = true;
    headless::openPort(r);
    headless::advanceReceiver(r, 2 * headless::ticksPerSecond + 2, simulatedTwoBytes);
    EXPECT_EQ(portBytes(r), "a\nb\nc\n");
}

// Small programs run by the harness in place of the navigator.
int writeThenPoll() {
    platform::textClear();
    platform::textWrite(1, 1, "hello");
    for (;;) {
        std::string key = platform::inkey();
        if (key == "q") return 0;
        if (!key.empty()) platform::textWrite(2, 1, key);
    }
}

// Reads one line from the receiver and puts it in row 1, with the time at which the read ended in
// row 2. A failure of the read is shown as its number, so a script can check a timeout on the
// screen like any other result.
void showOneLine() {
    platform::serialOpen();
    std::string line;
    try {
        line = platform::serialReadLine();
    } catch (const platform::Failure& failure) {
        line = "failure " + std::to_string(failure.number);
    }
    char when[32];
    std::snprintf(when, sizeof when, "%.2f", platform::secondsSinceMidnight());
    platform::textWrite(1, 1, line);
    platform::textWrite(2, 1, when);
    platform::serialClose();
}

// The endless polling keeps the program running, and its screen in place, while the script carries
// out its remaining commands.
int readOneLine() {
    platform::textClear();
    showOneLine();
    for (;;) platform::inkey();
}

// Spends a second before opening the port, so bytes the script sends at the start find nobody
// listening yet.
int pauseThenReadOneLine() {
    platform::textClear();
    platform::pauseSeconds(1);
    showOneLine();
    for (;;) platform::inkey();
}

// Rings before and after a pause of two seconds and shows the time and whether a key ended the
// pause. The fix is noted after the text is written, so a script that waits for the fix finds the
// text already on the screen.
int pauseAndCount() {
    platform::textClear();
    platform::bell();
    bool byKey = platform::pauseSeconds(2);
    platform::bell();
    char when[32];
    std::snprintf(when, sizeof when, "%.2f %d", platform::secondsSinceMidnight(), byKey ? 1 : 0);
    platform::textWrite(1, 1, when);
    platform::noteFixReturned();
    for (;;) platform::inkey();
}

// Fails before its first poll. Nothing in the program catches the failure, so it reaches the
// harness.
int failAtOnce() {
    platform::textClear();
    throw platform::Failure{platform::failureFileNotFound, "A:KANKYO.DAT"};
}

// Waits for RETURN and then ends through endProgram(), which is what expect-ended accepts. A plain
// return from the entry does not satisfy it.
int endThroughClosingSequence() {
    platform::textClear();
    while (platform::inkey() != "\r") {
    }
    platform::endProgram(0);
}

int returnAtOnce() { return 0; }

struct Outcome {
    int status;
    std::string errors;
};

// Parses first and starts the capture afterwards, so a malformed script throws without leaving a
// capture open. Taking the captured text also ends the capture, so the next run can begin its own.
Outcome runScript(const std::string& text, platform::Entry entry) {
    platform::Options options;
    Script script = parse(text);
    testing::internal::CaptureStderr();
    int status = headless::runScript(options, script, entry);
    return {status, testing::internal::GetCapturedStderr()};
}

// Statuses are 0 for success, 1 for a failed expectation, 2 for a bound that was passed and 3 for
// an unhandled failure. They do not rank by number: 2 wins over 3, and 3 wins over 1.
TEST(HeadlessRun, ExitStatusesAndMessages) {
    struct Case {
        const char* name;
        const char* script;
        platform::Entry entry;
        int status;
        const char* error;  // a part of standard error ("" for none)
    };
    // A text check reads as many cells as the expected text has, so "bye" is compared with "hel"
    // of "hello". A failed expectation lets the script go on, but a passed bound stops it, which
    // is why the later check for "x" in that case does not change the status of 2.
    const std::vector<Case> cases = {
        {"the script ends while the program waits", "run 1\nexpect-text 1 1 \"hello\"\n", writeThenPoll, 0, ""},
        {"a failed expectation goes on to the end", "expect-text 1 1 \"bye\"\nexpect-text 1 1 \"hello\"\nexpect-row 2 \"\"\n",
         writeThenPoll, 1, "t.nav:1: expected \"bye\" at (1, 1) got \"hel\""},
        {"keys reach the program", "key \"x\"\nrun 0.1\nexpect-text 2 1 \"x\"\n", writeThenPoll, 0, ""},
        {"run-until-text that is met", "key \"z\"\nrun-until-text 2 1 \"z\" 1\n", writeThenPoll, 0, ""},
        {"a run-until-text bound stops the run", "run-until-text 5 1 \"never\" 2\nexpect-text 1 1 \"x\"\n",
         writeThenPoll, 2, "t.nav:1: run-until-text: expected \"never\" at (5, 1) within 2 seconds"},
        {"an unhandled failure", "run 1\n", failAtOnce, 3, "failure 53 (file not found): A:KANKYO.DAT"},
        {"a bound passed outranks a failure", "run-until-fix\n", failAtOnce, 2, "but the program has ended"},
        {"a failure outranks a failed expectation", "expect-text 1 1 \"x\"\n", failAtOnce, 3, "expected \"x\""},
        {"after the end run passes no time", "run 100\nexpect-ended\n", endThroughClosingSequence, 1,
         "expected the program to have ended got it still running"},
        {"the closing sequence ends the program", "key RETURN\nrun 100\nexpect-ended\n", endThroughClosingSequence,
         0, ""},
        {"a return without the closing sequence", "expect-ended\n", returnAtOnce, 1,
         "stopped without its closing sequence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = runScript(c.script, c.entry);
        EXPECT_EQ(run.status, c.status) << run.errors;
        // With no expected message the run must have written nothing at all to standard error.
        // Otherwise a part of the text is enough.
        if (*c.error) {
            EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
        } else {
            EXPECT_EQ(run.errors, "");
        }
    }
}

// Each bad source must give status 2 and name the trouble. The first case has both a speed factor
// of 0 and a file that does not exist, and the message is about the factor, so that is checked
// before the file is opened.
TEST(HeadlessRun, ReceiverSourcesThatCannotBeUsedStopBeforeTheRun) {
    struct Case {
        std::string gps;
        const char* error;
    } cases[] = {
        {"file:/nonexistent/log.nmea@0", "the speed factor in 'file:/nonexistent/log.nmea@0' must be a number above 0"},
        {"file:@2", "names no file"},
        {"file:/nonexistent/log.nmea", "cannot read the NMEA log /nonexistent/log.nmea"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gps);
        platform::Options options;
        options.gps = c.gps;
        Script script = parse("run 1\n");
        testing::internal::CaptureStderr();
        int status = headless::runScript(options, script, writeThenPoll);
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2);
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    }
}

// The clock starts at 32400 seconds, nine in the morning, and moves only in virtual time, so the
// times on the screen can be compared exactly to two decimals.
TEST(HeadlessRun, VirtualTimeOfReceiverAndPauses) {
    struct Case {
        const char* name;
        std::string script;
        platform::Entry entry;
        const char* row1;
        const char* row2;
    };
    // With the CR these lines are 480 and 48 bytes long, which at 480 bytes a second take 1 second
    // and 0.1 second.
    const std::string line479(479, 'N');
    const std::string line47(47, 'B');
    // The short line goes out only after the pause of one second, so it ends at 32401.10. The
    // silent receiver fails after 5 seconds, at 32405.00. "A" and its CR take 2 ticks, about 0.004
    // seconds, which two decimals show as 86399.00. A null row is not checked; the line of 479
    // characters would not fit in one.
    const std::vector<Case> cases = {
        {"a line of 480 bytes up to its CR takes one second", "send \"" + line479 + "\"\nrun 5\n", readOneLine,
         nullptr, "32401.00"},
        {"sent while the program is busy, it goes out once the program listens",
         "send \"" + line47 + "\"\nrun 3\n", pauseThenReadOneLine, line47.c_str(), "32401.10"},
        {"a silent receiver times out", "receiver off\nsend \"ABC\"\nrun 10\n", readOneLine, "failure 24",
         "32405.00"},
        {"the clock can be set", "clock \"2026-12-20 23:59:59\"\nsend \"A\"\nrun 3\n", readOneLine, "A", "86399.00"},
        {"a pause runs its time", "run 5\nexpect-bells 2\n", pauseAndCount, "32402.00 0", nullptr},
        {"a key ends a pause", "run 0.5\nkey \"k\"\nrun 5\n", pauseAndCount, "32400.50 1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = c.script;
        // The expected rows become commands at the end of the script. They are pasted between
        // quotes unchanged, so a case's text must not contain a quote or a backslash.
        if (c.row1) script += "expect-text 1 1 \"" + std::string(c.row1) + "\"\n";
        if (c.row2) script += "expect-text 2 1 \"" + std::string(c.row2) + "\"\n";
        Outcome run = runScript(script, c.entry);
        EXPECT_EQ(run.status, 0) << run.errors;
    }
}

// The program notes its fix after a pause of two seconds, well within the bound of five. Only the
// eight characters of the time are compared, so the flag behind it does not matter.
TEST(HeadlessRun, RunUntilFixCountsFixesFromItsStart) {
    Outcome run = runScript("run-until-fix 1 5\nexpect-text 1 1 \"32402.00\"\n", pauseAndCount);
    EXPECT_EQ(run.status, 0) << run.errors;
}

// Each dumped line is a full row of 80 columns with its blanks kept, so "hello" is followed by 75
// spaces.
TEST(HeadlessRun, DumpTextWritesTwentyFiveLines) {
    auto folder = std::filesystem::temp_directory_path() / ("harness-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    std::string path = (folder / "text.txt").string();
    Outcome run = runScript("run 0.1\ndump-text " + path + "\n", writeThenPoll);
    EXPECT_EQ(run.status, 0) << run.errors;
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "hello" + std::string(75, ' '));
    std::filesystem::remove_all(folder);
}

// The file on the host has a name in small letters and the scripts ask for it in capitals or mixed
// case. Drive A is set to a folder of its own, while the files to compare with lie outside it and
// are named by host paths.
TEST(HeadlessRun, FilesOnTheDrivesAreFoundByTheirDosNames) {
    auto folder = std::filesystem::temp_directory_path() /
                  ("harness-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder / "A");
    std::ofstream(folder / "A" / "kankyo.dat", std::ios::binary) << "OSAKA\r\n";
    std::ofstream(folder / "same.txt", std::ios::binary) << "OSAKA\r\n";
    // Differs from the drive's file only in the fifth letter. The message counts bytes from 0, so
    // it must say byte 4.
    std::ofstream(folder / "other.txt", std::ios::binary) << "OSAKI\r\n";
    platform::setDriveDirectory('A', (folder / "A").string());
    struct Case {
        const char* name;
        std::string line;
        int status;
        const char* error;
    };
    const std::string same = (folder / "same.txt").string(), other = (folder / "other.txt").string();
    const std::vector<Case> cases = {
        {"equal bytes, the host name in another case", "expect-file A:KANKYO.DAT " + same, 0, ""},
        {"other bytes", "expect-file a:kankyo.dat " + other, 1, "first difference at byte 4"},
        {"a missing file", "expect-file A:NONE.DAT " + same, 1, "got no such file"},
        {"no file where none is expected", "expect-no-file A:NONE.DAT", 0, ""},
        {"a file where none is expected", "expect-no-file A:Kankyo.Dat", 1, "expected no file A:Kankyo.Dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = runScript(c.line + "\n", writeThenPoll);
        EXPECT_EQ(run.status, c.status) << run.errors;
        // An empty expected message is found in any text, so for those cases the status alone
        // decides.
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// The dump reads like the screen: a cell holding one half of a double-byte character whose other
// half was written over is no character, and the dump says so instead of pairing unrelated bytes.
TEST(HeadlessChecks, DumpTextShowsALoneHalfAsReplacementCharacter) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> writes;  // column, Shift-JIS bytes
        const char* row;                                  // the start of the dumped row 1
    };
    using platform::sjis;
    // What is left of a broken pair may look like half of another. The second byte of "＝" is 0x81,
    // also a valid first byte, and "A" is a valid second byte after 0x8A. Decoding the row's bytes
    // alone would join such neighbours, so these cases check that each cell's own half is
    // respected.
    const std::vector<Case> cases = {
        {"whole characters", {{1, sjis("漢字ｱA")}}, "漢字ｱA "},
        {"the right half written over", {{1, sjis("漢字")}, {2, "A"}}, "\uFFFDA字 "},
        {"the left half written over", {{1, sjis("＝宦")}, {1, "B"}}, "B\uFFFD宦 "},
        {"a lone lead byte", {{1, "\x8A"}, {2, "A"}}, "\uFFFDA "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::textClear();
        for (const auto& [column, bytes] : c.writes) platform::textWrite(1, column, bytes);
        std::string dump = headless::textDump();
        // The length is in UTF-8 bytes, in which the replacement character takes three. The blank
        // that ends each expected row checks that no stray character follows.
        EXPECT_EQ(dump.substr(0, std::string(c.row).size()), c.row);
        EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
    }
    platform::textClear();
}

}  // namespace
