// The screen on a web page, for a phone or a tablet on the boat's network: served on threads of
// its own from a copy of the screen (screenfeed.h), with buttons whose presses join the key queue
// as the window's do. Started by main.cpp with --web beside whichever backend runs, never without
// it, and fed by that backend as one of the screen's viewers (screen/viewers.h); its server is a
// module that only then is loaded (webserver.h).
#pragma once

#include <string>
#include <vector>

#include "../screen/render.h"

namespace platform::web {

struct WebServerModule;
struct WebServer;

// Serves the web view from construction to destruction: listens on `address` ("[ADDRESS:]PORT",
// webaccess.h), takes `token` for the keys or makes one when it is empty, answers a browser that
// names it by its address or by one of `names` (--web-host), and tells the ready address (with the
// token) once on standard error. Throws std::runtime_error with a message for
// the user when it cannot listen, the token cannot be used or the server's module is missing.
class WebView {
public:
    WebView(const std::string& address, const std::string& token, const std::vector<std::string>& names = {});
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // The port listened on (the one given, or the one taken for port 0).
    int port() const;

private:
    const WebServerModule* module_ = nullptr;
    WebServer* server_ = nullptr;
    int port_ = 0;
};

// Whether a web view is serving: only then is the screen handed over (screenfeed.h).
bool webViewServing();
// A picture of the screen for the page, in the palette shown: the viewer that main.cpp adds
// beside the backend while a web view serves.
void showOnWebPage(const ScreenUpdate& update);
// The standing alarms for the page (program.h's alarm viewer while a web view serves).
void showAlarmsOnWebPage(const std::string& json);
// The helm view's figures for the page (program.h's helm viewer while a web view serves).
void showHelmOnWebPage(const std::string& json);

}  // namespace platform::web
