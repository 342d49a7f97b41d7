// The web view's small readers: its address, its token (of the command line's options, a token
// file and a key's Authorization header), the names of its keys and of its hosts, the Host header,
// a request's bytes before the library sees them, and the pace of the keys. The first byte chooses
// the reader; each must refuse with an exception of its own kind or give what it promises.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/web/webaccess.h"
#include "platform/web/webrequest.h"

namespace {

using namespace platform::web;

void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const ServedNames served = servedNamesFor("192.168.1.20", 8080, {"boat.local"});
    switch (data[0] % 8) {
    case 0: {
        const std::string_view given = bearerToken(text);
        check(given.empty() || text.rfind("Bearer ", 0) == 0, "a token of no bearer header");
        check(tokenMatches(given, "fuzz-token-0123456789") == (given == "fuzz-token-0123456789"), "a token matched wrongly");
        break;
    }
    case 1: {
        const bool named = keyPressNamed(text).has_value();
        static const char* const names[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F12", "STOP",
                                            "RETURN", "ESC", "SPACE", "BS", "UP", "DOWN", "LEFT", "RIGHT", "A"};
        bool listed = false;
        for (const char* name : names) listed = listed || text == name;
        check(named == listed, "a key name taken or refused wrongly");
        break;
    }
    case 2:
        try {
            const std::string token = tokenOfFileText(text);
            check(!tokenProblem(token), "a token file gave a token that cannot be used");
            check(text.rfind(token, 0) == 0, "a token file gave what its first line does not begin with");
        } catch (const std::runtime_error&) {
        }
        break;
    case 3:
        try {
            const WebAddress address = parseWebAddress(text);
            check(address.port >= 0 && address.port <= 65535 && !address.host.empty(), "an address of no host or port");
        } catch (const std::runtime_error&) {
        }
        break;
    case 4:
        try {
            for (const std::string& name : parseWebHosts(text)) {
                check(!name.empty(), "an empty host name");
                check(hostNamesServer(name + ":8080", servedNamesFor("", 8080, {name})), "a host name given is not answered");
            }
        } catch (const std::runtime_error&) {
        }
        break;
    case 5:
        // Port 8080 is served: a Host without it names port 80.
        if (hostNamesServer(text, served)) check(text.size() > 5 && text.substr(text.size() - 5) == ":8080", "a Host of another port answered");
        break;
    case 6: {
        const RequestReading reading = readRequest(text, served);
        if (reading.state == RequestReading::State::Whole) {
            check(reading.length <= text.size(), "a request longer than its bytes");
            check(text.find('\0') == std::string::npos || text.find('\0') >= text.find("\r\n\r\n"),
                  "a request with a NUL in its head was taken");
        }
        if (reading.state == RequestReading::State::Refused) {
            check(reading.refusal.status >= 400 && reading.refusal.status < 600, "a refusal of no 4xx or 5xx");
        }
        check(reading.state != RequestReading::State::Incomplete || text.size() < maximumHeadBytes + maximumBodyBytes + 4,
              "a request left incomplete past its bounds");
        break;
    }
    case 7: {
        // Presses at the times the bytes give (milliseconds apart): never more than ten in a second.
        PressAllowance allowance;
        const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        std::vector<std::chrono::steady_clock::time_point> taken;
        auto at = start;
        for (unsigned char step : text) {
            at += std::chrono::milliseconds(step);
            if (takePress(allowance, at)) taken.push_back(at);
        }
        for (std::size_t i = 10; i < taken.size(); ++i)
            check(taken[i] - taken[i - 10] >= std::chrono::seconds(1), "more than ten presses in a second");
        break;
    }
    }
    return 0;
}
