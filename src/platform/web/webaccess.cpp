// The web view's address, token, key names and pace of key presses.
#include "webaccess.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

#include <cstring>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../backends.h"
#include "../keyboard.h"
#include "../net/netnames.h"
#include "webrequest.h"

namespace platform::web {

WebAddress parseWebAddress(const std::string& text) {
    const std::string& source = text;
    WebAddress address{"127.0.0.1", 0};
    // An empty text does not count as digits, so it goes on to the search for a colon and is
    // refused there as naming no port.
    const bool digitsOnly = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    std::string port = text;
    if (!digitsOnly) {
        // The port stands after the last colon (or after the brackets of an IPv6 address).
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos || colon + 1 == text.size())
            throw std::runtime_error("'" + text + "' names no port: give PORT or ADDRESS:PORT, as 8080 or 0.0.0.0:8080");
        port = text.substr(colon + 1);
        // Without brackets, "::1:80" could be an address with a port or an address alone, so a
        // second colon is refused.
        if (text[0] != '[' && text.find(':') != colon)
            throw std::runtime_error("'" + text + "': write an IPv6 address in brackets, as [::]:8080");
        // The port is already cut off, so only the host is wanted from the split.
        int ignored = 0;
        splitHostPort(text.substr(0, colon), source, address.host, ignored);
        if (address.host.empty())
            throw std::runtime_error("'" + text + "' names no address before its port: give PORT or ADDRESS:PORT");
    }
    // "0" asks for any free port and is let through here, apart from the check of ordinary port
    // numbers.
    address.port = port == "0" ? 0 : portNumber(port, source);
    return address;
}

std::string randomToken() {
    std::array<unsigned char, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // The call may give fewer bytes than asked for or be interrupted by a signal, so the loop
        // goes on from `filled` until all 16 are there.
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw std::runtime_error("the kernel gives no random bytes for the web view's token");
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        // The high half comes first: byte 0x3F gives "3f". The 32 digits pass tokenProblem too.
        token += digits[byte >> 4];
        token += digits[byte & 15];
    }
    return token;
}

// Returns the message instead of throwing; checkWebToken and tokenOfFileText turn it into an
// exception.
std::optional<std::string> tokenProblem(std::string_view token) {
    if (token.size() < 16 || token.size() > 128) return "a token takes 16 to 128 characters, not " + std::to_string(token.size());
    for (char c : token) {
        const bool fit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '.' || c == '_' || c == '~';
        if (!fit) return "a token takes letters, digits and - . _ ~ only (it stands in the page's address)";
    }
    return std::nullopt;
}

bool tokenMatches(std::string_view given, std::string_view token) {
    // Without this an empty `given` would match an empty token, and a page with no token set would
    // take keys from anyone.
    if (token.empty()) return false;
    // Every byte of the token is looked at whatever `given` holds, so the time tells nothing of
    // how much of a guess was right.
    unsigned difference = given.size() == token.size() ? 0 : 1;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const unsigned char guess = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference |= guess ^ static_cast<unsigned char>(token[i]);
    }
    return difference == 0;
}

// The scheme must stand exactly so, with one blank after it; "Bearer " with nothing behind it
// gives an empty view. The result points into `header` and must not outlive it.
std::string_view bearerToken(std::string_view header) {
    constexpr std::string_view scheme = "Bearer ";
    if (header.size() <= scheme.size() || header.substr(0, scheme.size()) != scheme) return {};
    return header.substr(scheme.size());
}

std::optional<KeyPress> keyPressNamed(std::string_view name) {
    // A key given by its bytes carries F1 only to fill the field; the false before it marks the
    // press as no event key.
    auto code = [](std::string bytes) { return KeyPress{false, EventKey::F1, std::move(bytes)}; };
    // Cursor keys are two bytes, a NUL and then the key's code. The braces build the string from
    // both characters, where a C string would end at the NUL.
    auto cursor = [&](int second) { return code(std::string{'\0', static_cast<char>(second)}); };
    if (name == "RETURN") return code(std::string(1, keyReturn));
    if (name == "ESC") return code(std::string(1, keyEscape));
    if (name == "SPACE") return code(std::string(1, keySpace));
    if (name == "BS") return code(std::string(1, keyBackspace));
    if (name == "UP") return cursor(keyUp);
    if (name == "DOWN") return cursor(keyDown);
    if (name == "LEFT") return cursor(keyLeft);
    if (name == "RIGHT") return cursor(keyRight);
    if (name == "STOP") return KeyPress{true, EventKey::Stop, ""};
    // The man-overboard key, which only --mob binds (the page's red button).
    if (name == "F12") return KeyPress{true, EventKey::F12, ""};
    // The anchor button: the anchor watch's A.
    if (name == "A") return code("A");
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        const std::string_view number = name.substr(1);
        // The leading zero is refused so that each key has one name: "F1" is taken, "F01" is not.
        // At most two digits are left, so stoi cannot overflow.
        if (number.find_first_not_of("0123456789") != std::string_view::npos || number[0] == '0') return std::nullopt;
        const int key = std::stoi(std::string(number));
        // "F11" gets this far and is refused by the range. The cast needs EventKey's F1 to F10 to
        // have the values 1 to 10.
        if (key >= 1 && key <= 10) return KeyPress{true, static_cast<EventKey>(key), ""};
    }
    return std::nullopt;
}

// `taken` is a ring. After ten presses from 0.0 to 0.9 s, one at 0.95 s is refused, because the
// oldest is less than a second old; one at 1.0 s is taken. A refused press is not recorded, so it
// does not lengthen the wait. No lock is taken here: threads that share an allowance must take
// turns.
bool takePress(PressAllowance& allowance, std::chrono::steady_clock::time_point now) {
    if (allowance.count == PressAllowance::perSecond && now - allowance.taken[allowance.next] < std::chrono::seconds(1))
        return false;
    allowance.taken[allowance.next] = now;
    allowance.next = (allowance.next + 1) % PressAllowance::perSecond;
    allowance.count = std::min(allowance.count + 1, PressAllowance::perSecond);
    return true;
}

std::string tokenOfFileText(std::string_view text) {
    const std::size_t end = text.find('\n');
    // Without a line break `end` is npos and the whole text is the line. Blanks at its start are
    // not cut, so tokenProblem refuses them.
    std::string_view line = text.substr(0, end);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (std::optional<std::string> problem = tokenProblem(line)) throw std::runtime_error(*problem);
    return std::string(line);
}

}  // namespace platform::web

namespace platform {

// The parsed address is dropped; the call is made for the exception that a bad one throws.
void checkWebAddress(const std::string& address) { web::parseWebAddress(address); }

void checkWebToken(const std::string& token) {
    if (std::optional<std::string> problem = web::tokenProblem(token)) throw std::runtime_error(*problem);
}

std::string webTokenOfFile(const std::string& path) {
    // A regular file only, and only its first bytes: a FIFO or a device would hold the start.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    struct stat status {};
    // One byte more than allowed: a read of 1025 bytes shows that the file is too large without
    // reading the rest.
    std::string text(web::maximumTokenFileBytes + 1, '\0');
    ssize_t got = -1;
    // The open file is examined, not the path, so what is checked is also what is read.
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
        do got = read(file, text.data(), text.size());
        while (got < 0 && errno == EINTR);
    } else {
        errno = 0;
    }
    // Kept before close, which may set errno itself.
    const int error = errno;
    close(file);
    // `status` starts zeroed, so a failed fstat ends here as well.
    if (!S_ISREG(status.st_mode)) throw std::runtime_error(path + " is not a regular file");
    if (got < 0) throw std::runtime_error("cannot read " + path + ": " + std::strerror(error));
    if (static_cast<std::size_t>(got) > web::maximumTokenFileBytes)
        throw std::runtime_error(path + " is larger than a token's file (" + std::to_string(web::maximumTokenFileBytes) + " bytes)");
    // Cuts off the unused NULs, which would otherwise count as part of a line without a line break
    // and be refused.
    text.resize(static_cast<std::size_t>(got));
    try {
        return web::tokenOfFileText(text);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(path + ": " + error.what());
    }
}

std::vector<std::string> webHostsOf(const std::string& names) { return web::parseWebHosts(names); }

}  // namespace platform
