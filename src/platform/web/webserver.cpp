// The web view's server (cpp-httplib), built as the module navigator-web.so (webserver.h): the
// page, the stream of the screen and the keys.
//
//   GET /          the page (page/index.html), and /page.js and /page.css that it loads
//   GET /screen    the screen as Server-Sent Events (screenfeed.h), to at most eight viewers
//   POST /key      a key press: the body names the key, the header "Authorization: Bearer TOKEN"
//                  carries the token (never the address, which servers and browsers keep in logs)
//
// Nothing is logged, no cookie is set, and every answer tells the browser to keep nothing.
#include "webserver.h"

#include <atomic>
#include <cerrno>
#include <thread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <httplib.h>

#include "page.h"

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

void setText(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_content(text + "\n", "text/plain; charset=utf-8");
}

}  // namespace

struct WebServer {
    WebServerHost host;
    httplib::Server http;
    std::thread thread;
    std::atomic<int> viewers{0};

    void route();
    void takeKey(const httplib::Request& request, httplib::Response& response);
    void streamScreen(httplib::Response& response);
};

void WebServer::route() {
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

void WebServer::takeKey(const httplib::Request& request, httplib::Response& response) {
    std::string name = request.body;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ')) name.pop_back();
    switch (host.pressKey(request.get_header_value("Authorization"), name)) {
    case PressAnswer::Taken: response.status = 204; return;
    case PressAnswer::WrongToken:
        return setText(response, 403, "keys need the token of the address the navigator told at its start");
    case PressAnswer::NoSuchKey:
        return setText(response, 400, "no such key (F1-F10, STOP, RETURN, ESC, SPACE, BS, UP, DOWN, LEFT, RIGHT)");
    case PressAnswer::TooFast: return setText(response, 429, "too many key presses; slower, please");
    }
}

void WebServer::streamScreen(httplib::Response& response) {
    if (viewers.fetch_add(1) >= maximumViewers) {
        viewers.fetch_sub(1);
        response.set_header("Retry-After", "5");
        return setText(response, 503, "eight pages watch the screen already");
    }
    auto seen = std::make_shared<Generation>(0);
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, seen](std::size_t, httplib::DataSink& sink) {
            if (*seen == 0) {
                static constexpr char retry[] = "retry: 1000\n\n";
                if (!sink.write(retry, sizeof retry - 1)) return false;
            }
            switch (host.waitForPicture(*seen, quietStreamTime)) {
            case FeedWait::Closed: return false;
            case FeedWait::Quiet: {
                static constexpr char alive[] = "event: alive\ndata: 1\n\n";
                return sink.write(alive, sizeof alive - 1);
            }
            case FeedWait::Changed: break;
            }
            const std::shared_ptr<const std::string> event = host.nextEvent(*seen);
            return sink.write(event->data(), event->size());
        },
        [this](bool) { viewers.fetch_sub(1); });
}

namespace {

WebServer* startServer(const WebServerHost& host, const std::string& address, int& port, int& error) {
    auto server = std::make_unique<WebServer>();
    server->host = host;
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
    errno = 0;
    const bool bound = port == 0 ? (port = http.bind_to_any_port(address)) > 0 : http.bind_to_port(address, port);
    if (!bound) {
        error = errno;
        return nullptr;
    }
    server->thread = std::thread([&http] { http.listen_after_bind(); });
    // stop() does nothing before the server runs, so the start is waited for.
    for (int i = 0; i < 5000 && !http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return server.release();
}

void stopServer(WebServer* server) {
    server->http.stop();
    if (server->thread.joinable()) server->thread.join();
    delete server;
}

constexpr WebServerModule module{webServerModuleVersion, startServer, stopServer};

}  // namespace

}  // namespace platform::web

const platform::web::WebServerModule* navigatorWebServerModule() { return &platform::web::module; }
