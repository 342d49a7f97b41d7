// The web view's HTTP server (webserver.cpp, on libmicrohttpd) is a module of its own,
// navigator-web.so, which the program loads only when --web asks for the page (webview.cpp): the
// library is built with GnuTLS, whose pages the loader dirties as it relocates them, so loading it
// at every start would cost each run without --web memory for nothing.
//
// The program and the module meet only in this table, reached through one symbol of C linkage.
// They are built together, by the same compiler, so the table may carry C++ types; its version
// turns away a module left behind by another build.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "screenfeed.h"

struct sockaddr;

namespace platform::web {

// What became of a key press of the page; the server answers each in words of its own.
enum class PressAnswer { Taken, WrongToken, NoSuchKey, TooFast };

// What the program lends the server, called on the server's threads.
struct WebServerHost {
    // A press of the key named `name`, sent with the Authorization header `authorization`.
    PressAnswer (*pressKey)(const std::string& authorization, const std::string& name);
    // Whether the Authorization header `authorization` carries the token (asked before a key's
    // body is read, so that without it nothing more is taken).
    bool (*tokenAccepted)(const std::string& authorization);
    FeedWait (*waitForPicture)(Generation seen, std::chrono::milliseconds quiet);
    std::shared_ptr<const std::string> (*nextEvent)(Generation& seen);
};

struct WebServer;

// Where the server listens, and the names besides that address that a browser may give it (Host).
struct WebServerSettings {
    std::string host;
    std::vector<std::string> names;
};

struct WebServerModule {
    int version;
    // Listens on `settings.host`:`port` (port 0 takes any free one, which `port` is then set to) and serves
    // the page on threads of its own until stopServer. On failure it returns null and sets
    // `error` to the errno of the failure (0 when there is none).
    WebServer* (*startServer)(const WebServerHost& services, const WebServerSettings& settings, int& port, int& error);
    void (*stopServer)(WebServer* server);
};

constexpr int webServerModuleVersion = 2;
constexpr char webServerModuleFile[] = "navigator-web.so";
constexpr char webServerModuleEntry[] = "navigatorWebServerModule";

// The server without its listening socket, for the fuzz targets, which link it in: connections come
// only by serveSocket, whose peer has sent all it will send, as if accepted from `address`.
WebServer* startServerWithoutListening(const WebServerHost& host, const WebServerSettings& settings, int port);
void serveSocket(WebServer* server, int socket, const ::sockaddr* address, unsigned length);
void stopServerOf(WebServer* server);

}  // namespace platform::web

// The module's one entry (its name is webServerModuleEntry).
extern "C" const platform::web::WebServerModule* navigatorWebServerModule();
