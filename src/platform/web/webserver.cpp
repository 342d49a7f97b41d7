// The web view's server (libmicrohttpd), built as the module navigator-web.so (webserver.h): the
// page, the stream of the screen and the keys.
//
//   GET /          the page (page/index.html), and /page.js and /page.css that it loads
//   GET /screen    the screen as Server-Sent Events (screenfeed.h), to at most eight viewers
//   POST /key      a key press: the body names the key, the header "Authorization: Bearer TOKEN"
//                  carries the token (never the address, which servers and browsers keep in logs)
//
// Whoever reaches the address can send anything, so everything is bounded before the library
// reads it: the door (webfront.h) accepts the connections, holds their number, in all and per
// client address, and their time to ask to the guard's bounds (webguard.h), and hands the library
// only a whole request of a few kilobytes in the strict form (webrequest.h), one a connection. A
// key's body is a few bytes whose length is said, taken only with the right token. Nothing is
// logged, no cookie is set, and every answer tells the browser to keep nothing.
#include "webserver.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <microhttpd.h>

#include "page.h"
#include "webfront.h"
#include "webguard.h"
#include "webrequest.h"

namespace platform::web {

namespace {

// A viewer whose screen has not changed for this long is sent a word, so that a page that went
// away is noticed and its place freed, and a page knows its connection still stands.
constexpr std::chrono::milliseconds quietStreamTime{5000};
// How often a quiet viewer's socket is looked at for its end.
constexpr std::chrono::milliseconds peerCheckTime{1000};
// The socket's send buffer: small, so that a viewer on a slow link is never more than a picture or
// two behind in what is already on its way; what changes meanwhile waits for it here, coalesced.
constexpr int sendBufferBytes = 64 * 1024;
// Seconds a connection may stay without a byte read or written (a viewer that takes nothing),
// after which the library closes it. Longer than the quiet stream's word, which a viewer is sent
// at the least.
constexpr unsigned idleSeconds = 8;
// The memory of one connection of the library, in which the request that the door let through
// fits with room to spare.
constexpr std::size_t connectionMemoryBytes = 32 * 1024;
// A connection's thread needs little of a stack: it runs the library's loop and these answers.
constexpr std::size_t threadStackBytes = 256 * 1024;
constexpr int libraryConnectionLimit = 1000;

constexpr char retryEvent[] = "retry: 1000\n\n";
constexpr char aliveEvent[] = "event: alive\ndata: 1\n\n";

std::string addressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (!address) return text;
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

int socketOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    return info ? info->connect_fd : -1;
}

// The door's number of a connection, kept in the library's context of its socket.
ConnectionId idOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info && info->socket_context ? *static_cast<ConnectionId*>(info->socket_context) : 0;
}

// What one request has asked so far.
struct Asking {
    bool forKey = false;
    std::string body;
};

}  // namespace

struct WebServer {
    WebServerHost host;
    WebServerSettings settings;
    int listener = -1;
    MHD_Daemon* daemon = nullptr;
    ConnectionGuard guard;
    std::unique_ptr<WebFront> front;
    // The numbers of the sockets being handed to the library, until it tells it has them.
    std::mutex handingLock;
    std::vector<std::pair<int, ConnectionId>> handing;

    MHD_Result answer(MHD_Connection* connection, const char* url, const char* method, const char* data,
                      std::size_t* size, void** state);
    MHD_Result send(MHD_Connection* connection, int status, MHD_Response* response);
    MHD_Result sendText(MHD_Connection* connection, int status, const std::string& text);
    MHD_Result sendPage(MHD_Connection* connection, std::string_view page, const char* type);
    MHD_Result streamScreen(MHD_Connection* connection);
    MHD_Result takeKey(MHD_Connection* connection, const std::string& body);
};

namespace {

// A viewer's stream: what it has been sent, and the rest of the event on its way.
struct Stream {
    WebServer* server;
    ConnectionId id;
    int socket;
    Generation seen = 0;
    std::shared_ptr<const std::string> event;
    std::string_view rest;
    bool started = false;
};

ssize_t readStream(void* context, std::uint64_t, char* buffer, std::size_t room) {
    Stream& stream = *static_cast<Stream*>(context);
    if (stream.rest.empty()) {
        if (stream.server->guard.viewerEnded(stream.id)) return MHD_CONTENT_READER_END_WITH_ERROR;
        if (!stream.started) {
            stream.started = true;
            stream.rest = retryEvent;
        } else {
            // The wait is cut in slices, so that a viewer that went away (a viewer sends nothing
            // after its request, so its socket is readable only at its end) frees its place soon.
            for (auto waited = std::chrono::milliseconds(0); stream.rest.empty(); waited += peerCheckTime) {
                if (waited >= quietStreamTime) {
                    stream.rest = aliveEvent;
                    break;
                }
                switch (stream.server->host.waitForPicture(stream.seen, peerCheckTime)) {
                case FeedWait::Closed: return MHD_CONTENT_READER_END_OF_STREAM;
                case FeedWait::Quiet: {
                    pollfd peer{stream.socket, POLLIN | POLLRDHUP, 0};
                    if (poll(&peer, 1, 0) != 0 || stream.server->guard.viewerEnded(stream.id))
                        return MHD_CONTENT_READER_END_WITH_ERROR;
                    break;
                }
                case FeedWait::Changed:
                    stream.event = stream.server->host.nextEvent(stream.seen);
                    stream.rest = *stream.event;
                    break;
                }
            }
        }
    }
    const std::size_t length = std::min(room, stream.rest.size());
    std::memcpy(buffer, stream.rest.data(), length);
    stream.rest.remove_prefix(length);
    return static_cast<ssize_t>(length);
}

void endStream(void* context) {
    auto* stream = static_cast<Stream*>(context);
    stream->server->guard.endViewer(stream->id);
    delete stream;
}

}  // namespace

MHD_Result WebServer::send(MHD_Connection* connection, int status, MHD_Response* response) {
    // One request a connection: the door has looked at this one, and would not see the next.
    MHD_add_response_header(response, "Connection", "close");
    MHD_add_response_header(response, "Cache-Control", "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
    MHD_add_response_header(response, "X-Frame-Options", "DENY");
    MHD_add_response_header(response, "Content-Security-Policy",
                            "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
                            "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result WebServer::sendText(MHD_Connection* connection, int status, const std::string& text) {
    const std::string body = text + "\n";
    MHD_Response* response = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(response, "Content-Type", "text/plain; charset=utf-8");
    if (status == 405) MHD_add_response_header(response, "Allow", "POST");
    if (status == 503) MHD_add_response_header(response, "Retry-After", "5");
    return send(connection, status, response);
}

MHD_Result WebServer::sendPage(MHD_Connection* connection, std::string_view page, const char* type) {
    MHD_Response* response =
        MHD_create_response_from_buffer(page.size(), const_cast<char*>(page.data()), MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(response, "Content-Type", type);
    return send(connection, 200, response);
}

MHD_Result WebServer::streamScreen(MHD_Connection* connection) {
    const ConnectionId id = idOf(connection);
    // A stream given up for this one ends at its next event, when it finds it is.
    std::optional<ConnectionId> given;
    if (!guard.startViewer(id, given)) return sendText(connection, 503, "eight pages watch the screen already");
    auto* stream = new Stream{this, id, socketOf(connection), 0, nullptr, {}, false};
    MHD_Response* response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, readStream, stream, endStream);
    MHD_add_response_header(response, "Content-Type", "text/event-stream");
    return send(connection, 200, response);
}

MHD_Result WebServer::takeKey(MHD_Connection* connection, const std::string& body) {
    std::string name = body;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ')) name.pop_back();
    const char* authorization = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Authorization");
    switch (host.pressKey(authorization ? authorization : "", name)) {
    case PressAnswer::Taken: return send(connection, 204, MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT));
    case PressAnswer::WrongToken:
        return sendText(connection, 403, "keys need the token of the address the navigator told at its start");
    case PressAnswer::NoSuchKey:
        return sendText(connection, 400, "no such key (F1-F10, F12, STOP, RETURN, ESC, SPACE, BS, UP, DOWN, LEFT, RIGHT, A)");
    case PressAnswer::TooFast: return sendText(connection, 429, "too many key presses; slower, please");
    }
    return MHD_NO;
}

MHD_Result WebServer::answer(MHD_Connection* connection, const char* url, const char* method, const char* data,
                             std::size_t* size, void** state) {
    auto* asking = static_cast<Asking*>(*state);
    if (asking) {
        // The body of a key, whose length was said and is within bounds.
        if (*size) {
            if (asking->body.size() + *size > maximumBodyBytes) return MHD_NO;
            asking->body.append(data, *size);
            *size = 0;
            return MHD_YES;
        }
        return takeKey(connection, asking->body);
    }
    *state = asking = new Asking;
    // The door has let through only a request in the strict form with a Host of this server and a
    // body of a few bytes whose length is said.
    const std::string_view path = url, verb = method;
    const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
    if (verb == "POST" && path == "/key") {
        const char* authorization = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Authorization");
        if (!host.tokenAccepted(authorization ? authorization : ""))
            return sendText(connection, 403, "keys need the token of the address the navigator told at its start");
        asking->forKey = true;
        return MHD_YES;
    }
    // Nothing but a key has a body.
    if (length && std::string_view(length) != "0") return sendText(connection, 413, "the request is too large");
    const bool get = verb == "GET" || verb == "HEAD";
    if (get && path == "/") return sendPage(connection, pageHtml, "text/html; charset=utf-8");
    if (get && path == "/page.js") return sendPage(connection, pageScript, "text/javascript; charset=utf-8");
    if (get && path == "/page.css") return sendPage(connection, pageStyle, "text/css; charset=utf-8");
    // Browsers ask for an icon by themselves; there is none.
    if (get && path == "/favicon.ico") return send(connection, 204, MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT));
    if (verb == "GET" && path == "/screen") return streamScreen(connection);
    if (path == "/key") return sendText(connection, 405, "a key is pressed with POST");
    return sendText(connection, 404, "no such page");
}

namespace {

MHD_Result answerRequest(void* context, MHD_Connection* connection, const char* url, const char* method, const char*,
                         const char* data, std::size_t* size, void** state) {
    return static_cast<WebServer*>(context)->answer(connection, url, method, data, size, state);
}

void requestEnded(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Asking*>(*state);
    *state = nullptr;
}

void connectionChanged(void* context, MHD_Connection* connection, void** socketContext, MHD_ConnectionNotificationCode code) {
    auto* server = static_cast<WebServer*>(context);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const int socket = socketOf(connection);
        const int yes = 1;
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendBufferBytes, sizeof sendBufferBytes);
        std::lock_guard<std::mutex> hold(server->handingLock);
        auto found = std::find_if(server->handing.begin(), server->handing.end(), [&](const auto& h) { return h.first == socket; });
        if (found != server->handing.end()) {
            *socketContext = new ConnectionId(found->second);
            server->handing.erase(found);
        }
    } else if (auto* id = static_cast<ConnectionId*>(*socketContext)) {
        server->guard.closed(*id);
        delete id;
        *socketContext = nullptr;
    }
}

// The listening socket, made here rather than by the library: without SO_REUSEPORT, so that a
// second navigator cannot listen on the same port beside the first and take half its pages, and
// with the errno of a failure for the message. -1 on failure.
int listenOn(const std::string& host, int& port, bool& wildcard, int& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        error = EADDRNOTAVAIL;
        return -1;
    }
    const int family = found->ai_family;
    const int listener = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int yes = 1;
    bool done = listener >= 0;
    if (done) {
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (family == AF_INET6) setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
        // A long queue: connections waiting there cost the program nothing, and a page's among a
        // flood of them is accepted in its turn instead of being dropped (and tried again a second
        // later by its browser).
        done = bind(listener, found->ai_addr, found->ai_addrlen) == 0 && listen(listener, SOMAXCONN) == 0;
    }
    error = done ? 0 : errno;
    if (done) {
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length);
        port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                        : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        const std::string address = addressText(found->ai_addr);
        wildcard = address == "0.0.0.0" || address == "::";
    }
    freeaddrinfo(found);
    if (!done && listener >= 0) close(listener);
    return done ? listener : -1;
}

WebServer* start(const WebServerHost& host, const WebServerSettings& settings, int& port, int& error, bool listen) {
    auto server = std::make_unique<WebServer>();
    server->host = host;
    server->settings = settings;
    bool wildcard = false;
    if (listen && (server->listener = listenOn(settings.host, port, wildcard, error)) < 0) return nullptr;
    server->daemon = MHD_start_daemon(
        MHD_USE_NO_LISTEN_SOCKET | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL |
            MHD_USE_ITC,
        0, nullptr, nullptr, answerRequest, server.get(),
        // The guard bounds the connections; the library counts a connection until it has tidied
        // away its ended thread, so its own bound stands far above, never to turn one away.
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(libraryConnectionLimit),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, connectionMemoryBytes,
        MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds,
        MHD_OPTION_THREAD_STACK_SIZE, threadStackBytes,
        MHD_OPTION_NOTIFY_COMPLETED, requestEnded, server.get(),
        MHD_OPTION_NOTIFY_CONNECTION, connectionChanged, server.get(),
        MHD_OPTION_END);
    if (!server->daemon) {
        error = errno;
        if (server->listener >= 0) close(server->listener);
        return nullptr;
    }
    WebServer* raw = server.get();
    server->front = std::make_unique<WebFront>(
        FrontSettings{server->listener, settings.host, wildcard, port, settings.names}, server->guard,
        [raw](ConnectionId id, int socket, const sockaddr* address, socklen_t length) {
            {
                // The library tells of the connection on the connection's own thread, maybe after
                // this returns: the number waits for it there (a stale one of the same socket,
                // whose connection was never told of, is replaced).
                std::lock_guard<std::mutex> hold(raw->handingLock);
                auto stale = std::find_if(raw->handing.begin(), raw->handing.end(), [&](const auto& h) { return h.first == socket; });
                if (stale != raw->handing.end()) raw->handing.erase(stale);
                raw->handing.emplace_back(socket, id);
            }
            const bool taken = MHD_add_connection(raw->daemon, socket, address, length) == MHD_YES;
            if (!taken) {
                std::lock_guard<std::mutex> hold(raw->handingLock);
                auto left = std::find_if(raw->handing.begin(), raw->handing.end(), [&](const auto& h) { return h.second == id; });
                if (left != raw->handing.end()) raw->handing.erase(left);
            }
            return taken;
        });
    return server.release();
}

WebServer* startServer(const WebServerHost& host, const WebServerSettings& settings, int& port, int& error) {
    return start(host, settings, port, error, true);
}

void stopServer(WebServer* server) {
    server->front.reset();
    MHD_stop_daemon(server->daemon);
    if (server->listener >= 0) close(server->listener);
    delete server;
}

constexpr WebServerModule module{webServerModuleVersion, startServer, stopServer};

}  // namespace

WebServer* startServerWithoutListening(const WebServerHost& host, const WebServerSettings& settings, int port) {
    int error = 0;
    return start(host, settings, port, error, false);
}

void serveSocket(WebServer* server, int socket, const sockaddr* address, unsigned length) {
    server->front->takeSocket(socket, address, length);
}

void stopServerOf(WebServer* server) { stopServer(server); }

}  // namespace platform::web

const platform::web::WebServerModule* navigatorWebServerModule() { return &platform::web::module; }
