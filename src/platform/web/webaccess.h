// Who may do what on the web page: anyone who reaches the address may watch the screen; a key
// press needs the token that the navigator made (or was given) at start, and the presses of all
// the pages together are held to a human's pace: ten a second.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "../common/keyqueue.h"

namespace platform::web {

// Where the web view listens: "PORT" (on 127.0.0.1 alone), "ADDRESS:PORT" or "[IPV6]:PORT". Port 0
// takes any free port (the address printed at start names it). Throws std::runtime_error with a
// message for the user.
struct WebAddress {
    std::string host;
    int port = 0;
};
WebAddress parseWebAddress(const std::string& text);

// A new token: 128 bits from the kernel's random source, as 32 hexadecimal digits. Throws
// std::runtime_error when the kernel gives none.
std::string randomToken();
// Why a token chosen by the user cannot be used, or nothing when it can: it stands in the address
// of the page, so it takes 16 to 128 letters, digits and "-._~".
std::optional<std::string> tokenProblem(std::string_view token);
// Whether `given` is the token, in a time that does not depend on where the two first differ.
bool tokenMatches(std::string_view given, std::string_view token);
// The token of an Authorization header ("Bearer TOKEN"); empty when it holds none.
std::string_view bearerToken(std::string_view header);

// The token of a token file's text: its first line, without the blanks and CR at its end. Throws
// std::runtime_error with the token's problem when it cannot be used.
constexpr std::size_t maximumTokenFileBytes = 1024;
std::string tokenOfFileText(std::string_view text);

// The keys of the page's buttons by the names the harness's scripts give them: F1 to F10, STOP,
// RETURN, ESC, SPACE, BS, UP, DOWN, LEFT and RIGHT. Nothing for another name.
std::optional<KeyPress> keyPressNamed(std::string_view name);

// The presses allowed: at most `perSecond` in any one second (the times of the last ones taken).
struct PressAllowance {
    static constexpr int perSecond = 10;
    std::array<std::chrono::steady_clock::time_point, perSecond> taken{};
    int next = 0;  // the oldest of `taken`, which the next press taken replaces
    int count = 0;
};
// Takes one press from the allowance at `now`; false when none is left (the press is refused).
bool takePress(PressAllowance& allowance, std::chrono::steady_clock::time_point now);

}  // namespace platform::web
