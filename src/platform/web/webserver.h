// The web view's HTTP server (webserver.cpp, on cpp-httplib) is a module of its own,
// navigator-web.so, which the program loads only when --web asks for the page (webview.cpp): the
// library is built with OpenSSL and brotli, whose pages the loader dirties as it relocates them, so
// loading it at every start would cost each run without --web some 4 MB of memory for nothing.
//
// The program and the module meet only in this table, reached through one symbol of C linkage.
// They are built together, by the same compiler, so the table may carry C++ types; its version
// turns away a module left behind by another build.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "screenfeed.h"

namespace platform::web {

// What became of a key press of the page; the server answers each in words of its own.
enum class PressAnswer { Taken, WrongToken, NoSuchKey, TooFast };

// What the program lends the server, called on the server's threads.
struct WebServerHost {
    // A press of the key named `name`, sent with the Authorization header `authorization`.
    PressAnswer (*pressKey)(const std::string& authorization, const std::string& name);
    FeedWait (*waitForPicture)(Generation seen, std::chrono::milliseconds quiet);
    std::shared_ptr<const std::string> (*nextEvent)(Generation& seen);
};

struct WebServer;

struct WebServerModule {
    int version;
    // Listens on `host`:`port` (port 0 takes any free one, which `port` is then set to) and serves
    // the page on threads of its own until stopServer. On failure it returns null and sets
    // `error` to the errno of the failure (0 when there is none).
    WebServer* (*startServer)(const WebServerHost& services, const std::string& host, int& port, int& error);
    void (*stopServer)(WebServer* server);
};

constexpr int webServerModuleVersion = 1;
constexpr char webServerModuleFile[] = "navigator-web.so";
constexpr char webServerModuleEntry[] = "navigatorWebServerModule";

}  // namespace platform::web

// The module's one entry (its name is webServerModuleEntry).
extern "C" const platform::web::WebServerModule* navigatorWebServerModule();
