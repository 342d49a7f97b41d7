// The web view's server (cpp-httplib): the page, the stream of the screen and the keys.
//
//   GET /          the page (page/index.html), and /page.js and /page.css that it loads
//   GET /screen    the screen as Server-Sent Events (screenfeed.h), to at most eight viewers
//   POST /key      a key press: the body names the key, the header "Authorization: Bearer TOKEN"
//                  carries the token (never the address, which servers and browsers keep in logs)
//
// Nothing is logged, no cookie is set, and every answer tells the browser to keep nothing.
#include "webview.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <httplib.h>

#include "../common/keyqueue.h"
#include "page.h"
#include "screenfeed.h"
#include "webaccess.h"

namespace platform::web {

namespace {

constexpr int maximumViewers = 8;
// A request's body (a key's name) is a few bytes.
constexpr std::size_t maximumBodyBytes = 64;
// A viewer whose screen has not changed for this long is sent a word, so that a page that went
// away is noticed and its place freed, and a page knows its connection still stands.
constexpr std::chrono::milliseconds quietStreamTime{5000};
// The socket's send buffer: small, so that a viewer on a slow link is never more than a picture or
// two behind in what is already on its way; what changes meanwhile waits for it here, coalesced.
constexpr int sendBufferBytes = 64 * 1024;
// Seconds a socket may stay unreadable (a request that never comes whole) or unwritable (a viewer
// that takes nothing), after which its connection is closed and its thread freed.
constexpr int socketTimeoutSeconds = 5;

std::atomic<bool> serving{false};

std::string addressForUrl(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

// The addresses a page can be opened at: the one listened on, or for every address (0.0.0.0, ::)
// each IPv4 address of the machine's interfaces that are up, loopback last.
std::vector<std::string> readyHosts(const std::string& host) {
    if (host != "0.0.0.0" && host != "::") return {addressForUrl(host)};
    std::vector<std::string> hosts;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) == 0) {
        for (ifaddrs* at = interfaces; at; at = at->ifa_next) {
            if (!at->ifa_addr || at->ifa_addr->sa_family != AF_INET || !(at->ifa_flags & IFF_UP) ||
                (at->ifa_flags & IFF_LOOPBACK))
                continue;
            char text[INET_ADDRSTRLEN];
            if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(at->ifa_addr)->sin_addr, text, sizeof text))
                hosts.push_back(text);
        }
        freeifaddrs(interfaces);
    }
    hosts.push_back("127.0.0.1");
    return hosts;
}

void setText(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_content(text + "\n", "text/plain; charset=utf-8");
}

}  // namespace

struct WebView::Server {
    httplib::Server http;
    std::thread thread;
    WebAddress address;
    std::string token;
    std::atomic<int> viewers{0};
    std::mutex allowanceLock;
    PressAllowance allowance;

    void route();
    void takeKey(const httplib::Request& request, httplib::Response& response);
    void streamScreen(httplib::Response& response);
};

void WebView::Server::route() {
    http.set_default_headers({
        {"Cache-Control", "no-store"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Frame-Options", "DENY"},
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
         "base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
    });
    http.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(pageHtml.data(), pageHtml.size(), "text/html; charset=utf-8");
    });
    http.Get("/page.js", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(pageScript.data(), pageScript.size(), "text/javascript; charset=utf-8");
    });
    http.Get("/page.css", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(pageStyle.data(), pageStyle.size(), "text/css; charset=utf-8");
    });
    // Browsers ask for an icon by themselves; there is none.
    http.Get("/favicon.ico", [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
    http.Get("/screen", [this](const httplib::Request&, httplib::Response& response) { streamScreen(response); });
    http.Post("/key", [this](const httplib::Request& request, httplib::Response& response) { takeKey(request, response); });
    http.Get("/key", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Allow", "POST");
        setText(response, 405, "a key is pressed with POST");
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        const int status = response.status;
        setText(response, status, status == 404 ? "no such page"
                                  : status == 413 ? "the request is too large"
                                  : status == 414 ? "the address is too long"
                                                  : "the request cannot be answered (" + std::to_string(status) + ")");
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        setText(response, 500, "the navigator could not answer");
    });
}

void WebView::Server::takeKey(const httplib::Request& request, httplib::Response& response) {
    if (!tokenMatches(bearerToken(request.get_header_value("Authorization")), token))
        return setText(response, 403, "keys need the token of the address the navigator told at its start");
    std::string name = request.body;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ')) name.pop_back();
    const std::optional<KeyPress> press = keyPressNamed(name);
    if (!press) return setText(response, 400, "no such key (F1-F10, STOP, RETURN, ESC, SPACE, BS, UP, DOWN, LEFT, RIGHT)");
    {
        std::lock_guard<std::mutex> guard(allowanceLock);
        if (!takePress(allowance, std::chrono::steady_clock::now()))
            return setText(response, 429, "too many key presses; slower, please");
    }
    pushKeyPressFromAnotherThread(*press);
    response.status = 204;
}

void WebView::Server::streamScreen(httplib::Response& response) {
    if (viewers.fetch_add(1) >= maximumViewers) {
        viewers.fetch_sub(1);
        response.set_header("Retry-After", "5");
        return setText(response, 503, "eight pages watch the screen already");
    }
    auto seen = std::make_shared<Generation>(0);
    response.set_chunked_content_provider(
        "text/event-stream",
        [seen](std::size_t, httplib::DataSink& sink) {
            if (*seen == 0) {
                static constexpr char retry[] = "retry: 1000\n\n";
                if (!sink.write(retry, sizeof retry - 1)) return false;
            }
            switch (waitForPicture(*seen, quietStreamTime)) {
            case FeedWait::Closed: return false;
            case FeedWait::Quiet: {
                static constexpr char alive[] = "event: alive\ndata: 1\n\n";
                return sink.write(alive, sizeof alive - 1);
            }
            case FeedWait::Changed: break;
            }
            const std::shared_ptr<const std::string> event = nextEvent(*seen);
            return sink.write(event->data(), event->size());
        },
        [this](bool) { viewers.fetch_sub(1); });
}

WebView::WebView(const std::string& addressText, const std::string& givenToken) : server_(new Server) {
    std::unique_ptr<Server> server(server_);
    server->address = parseWebAddress(addressText);
    if (givenToken.empty()) {
        server->token = randomToken();
    } else if (std::optional<std::string> problem = tokenProblem(givenToken)) {
        throw std::runtime_error("--web-token: " + *problem);
    } else {
        server->token = givenToken;
    }
    httplib::Server& http = server->http;
    http.new_task_queue = [] { return new httplib::ThreadPool(maximumViewers + 8); };
    // Not the library's own options: with SO_REUSEPORT a second navigator could listen on the
    // same port beside the first and take half its pages.
    http.set_socket_options([](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendBufferBytes, sizeof sendBufferBytes);
    });
    http.set_tcp_nodelay(true);
    http.set_payload_max_length(maximumBodyBytes);
    http.set_read_timeout(socketTimeoutSeconds);
    http.set_write_timeout(socketTimeoutSeconds);
    http.set_keep_alive_timeout(socketTimeoutSeconds);
    server->route();
    const WebAddress& address = server->address;
    errno = 0;
    const bool bound = address.port == 0 ? (server->address.port = http.bind_to_any_port(address.host)) > 0
                                         : http.bind_to_port(address.host, address.port);
    if (!bound) {
        const int error = errno;
        throw std::runtime_error("--web " + addressText + ": cannot listen on " + addressForUrl(address.host) + ":" +
                                 std::to_string(address.port) + (error ? std::string(": ") + std::strerror(error) : "") +
                                 " (another program may have the port, or the address is not this machine's)");
    }
    openFeed();
    server->thread = std::thread([&http] { http.listen_after_bind(); });
    // stop() does nothing before the server runs, so the start is waited for.
    for (int i = 0; i < 5000 && !http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    serving = true;
    for (const std::string& host : readyHosts(address.host))
        std::fprintf(stderr, "navigator: the screen on a phone: http://%s:%d/?token=%s\n", host.c_str(), address.port,
                     server->token.c_str());
    server.release();
}

WebView::~WebView() {
    serving = false;
    closeFeed();
    server_->http.stop();
    if (server_->thread.joinable()) server_->thread.join();
    delete server_;
}

int WebView::port() const { return server_->address.port; }

bool webViewServing() { return serving.load(std::memory_order_relaxed); }

}  // namespace platform::web
