// The web view's request handling as the program runs it: any bytes, sent by a client that then
// says no more, go through the door (its bounds and its strict reading) to libmicrohttpd and the
// server's answers, with the page's token and keys. Every connection must end with an answer of a
// known status, or none where the request never came whole, and never with a crash; the server
// must never keep connections (its descriptors stay few).
#include <poll.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/web/webaccess.h"
#include "platform/web/webserver.h"

namespace {

using namespace platform::web;

constexpr char token[] = "fuzz-token-0123456789";
constexpr int port = 8080;

bool tokenAccepted(const std::string& authorization) { return tokenMatches(bearerToken(authorization), token); }

PressAnswer pressKey(const std::string& authorization, const std::string& name) {
    if (!tokenAccepted(authorization)) return PressAnswer::WrongToken;
    if (!keyPressNamed(name)) return PressAnswer::NoSuchKey;
    static PressAllowance allowance;
    return takePress(allowance, std::chrono::steady_clock::now()) ? PressAnswer::Taken : PressAnswer::TooFast;
}

// A screen that has one picture: a viewer is sent it, then the stream ends.
FeedWait waitForPicture(Generation seen, std::chrono::milliseconds) {
    return seen == 0 ? FeedWait::Changed : FeedWait::Closed;
}

std::shared_ptr<const std::string> nextEvent(Generation& seen) {
    seen = 1;
    static const auto event = std::make_shared<const std::string>("event: screen\ndata: {}\n\n");
    return event;
}

constexpr WebServerHost host{pressKey, tokenAccepted, waitForPicture, nextEvent};

WebServer* server() {
    static WebServer* started = startServerWithoutListening(host, WebServerSettings{"127.0.0.1", {"boat.local"}}, port);
    return started;
}

std::size_t descriptorsOpen() {
    std::size_t open = 0;
    for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) ++open;
    return open;
}

bool knownStatus(const std::string& answer) {
    static const char* const statuses[] = {"200", "204", "400", "403", "404", "405", "411", "413",
                                           "414", "421", "429", "431", "501", "503", "505"};
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return false;
    for (const char* status : statuses)
        if (answer.compare(9, 3, status) == 0) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * 1024) return 0;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t put = write(ends[0], data + written, size - written);
        if (put <= 0) std::abort();
        written += static_cast<std::size_t>(put);
    }
    shutdown(ends[0], SHUT_WR);
    sockaddr_in client{};
    client.sin_family = AF_INET;
    client.sin_port = htons(40000);
    client.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    serveSocket(server(), ends[1], reinterpret_cast<const sockaddr*>(&client), sizeof client);
    // The answer, to the end of the connection. Whatever the input, the server must not keep
    // connections: the descriptors of the process stay few.
    std::string answer;
    char buffer[65536];
    for (;;) {
        pollfd end{ends[0], POLLIN, 0};
        if (poll(&end, 1, 3000) != 1) break;
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got <= 0) break;
        if (answer.size() < 1 << 20) answer.append(buffer, static_cast<std::size_t>(got));
    }
    if (descriptorsOpen() > 200) {
        std::fprintf(stderr, "%zu descriptors open: the server keeps connections\n", descriptorsOpen());
        std::abort();
    }
    close(ends[0]);
    if (!answer.empty() && !knownStatus(answer)) {
        std::fprintf(stderr, "an answer of no known status: %.40s\n", answer.c_str());
        std::abort();
    }
    return 0;
}
