// The web view on the program's side: the address and the token, the server loaded from its module
// (webserver.h) only now that it is asked for, the feed of the screen opened for it, and the keys
// of its page let into the key queue.
#include "webview.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "../common/keyqueue.h"
#include "../screen/palette.h"
#include "screenfeed.h"
#include "webaccess.h"
#include "webserver.h"

namespace platform::web {

namespace {

std::atomic<bool> serving{false};

// The keys of the page of the view that serves (there is one at most): its token, set before the
// server starts and kept until it has stopped, and the allowance of all its pages together.
struct PageKeys {
    std::string token;
    std::mutex allowanceLock;
    PressAllowance allowance;
};
PageKeys pageKeys;

bool tokenAccepted(const std::string& authorization) { return tokenMatches(bearerToken(authorization), pageKeys.token); }

PressAnswer pressKey(const std::string& authorization, const std::string& name) {
    if (!tokenAccepted(authorization)) return PressAnswer::WrongToken;
    const std::optional<KeyPress> press = keyPressNamed(name);
    if (!press) return PressAnswer::NoSuchKey;
    {
        std::lock_guard<std::mutex> guard(pageKeys.allowanceLock);
        if (!takePress(pageKeys.allowance, std::chrono::steady_clock::now())) return PressAnswer::TooFast;
    }
    pushKeyPressFromAnotherThread(*press);
    return PressAnswer::Taken;
}

constexpr WebServerHost serverHost{pressKey, tokenAccepted, waitForPicture, nextEvent};

// The server's module, loaded at the first view and kept to the end of the run: beside the program
// (as it is built), or where an installation puts it, found from the program's own folder. Throws
// std::runtime_error with a message for the user when there is none that can be used.
const WebServerModule& serverModule() {
    static const WebServerModule* loaded = nullptr;
    if (loaded) return *loaded;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path programFolder = fs::read_symlink("/proc/self/exe", error).parent_path();
    const fs::path places[] = {programFolder / webServerModuleFile,
                               programFolder / NAVIGATOR_INSTALLED_WEB_MODULE_DIR / webServerModuleFile};
    for (const fs::path& place : places) {
        if (!fs::exists(place, error)) continue;
        void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) throw std::runtime_error(std::string("--web: cannot load the web view's server: ") + dlerror());
        using Entry = const WebServerModule* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(handle, webServerModuleEntry));
        const WebServerModule* module = entry ? entry() : nullptr;
        if (!module || module->version != webServerModuleVersion) {
            dlclose(handle);
            throw std::runtime_error("--web: " + place.string() +
                                     " is not the web view's server of this navigator (build or install the two together)");
        }
        loaded = module;
        return *loaded;
    }
    throw std::runtime_error("--web: the web view's server " + std::string(webServerModuleFile) + " is missing beside " +
                             (programFolder / "navigator").string() + " (build or install the two together)");
}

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

}  // namespace

WebView::WebView(const std::string& addressText, const std::string& givenToken, const std::vector<std::string>& names) {
    const WebAddress address = parseWebAddress(addressText);
    std::string token;
    if (givenToken.empty()) {
        token = randomToken();
    } else if (std::optional<std::string> problem = tokenProblem(givenToken)) {
        throw std::runtime_error("--web-token: " + *problem);
    } else {
        token = givenToken;
    }
    module_ = &serverModule();
    pageKeys.token = token;
    pageKeys.allowance = PressAllowance{};
    openFeed();
    port_ = address.port;
    int error = 0;
    server_ = module_->startServer(serverHost, WebServerSettings{address.host, names}, port_, error);
    if (!server_) {
        closeFeed();
        throw std::runtime_error("--web " + addressText + ": cannot listen on " + addressForUrl(address.host) + ":" +
                                 std::to_string(address.port) + (error ? std::string(": ") + std::strerror(error) : "") +
                                 " (another program may have the port, or the address is not this machine's)");
    }
    serving = true;
    for (const std::string& host : readyHosts(address.host))
        std::fprintf(stderr, "navigator: the screen on a phone: http://%s:%d/?token=%s\n", host.c_str(), port_,
                     token.c_str());
}

WebView::~WebView() {
    serving = false;
    closeFeed();
    module_->stopServer(server_);
}

int WebView::port() const { return port_; }

bool webViewServing() { return serving.load(std::memory_order_relaxed); }

void showAlarmsOnWebPage(const std::string& json) {
    if (webViewServing()) publishAlarms(json);
}

void showHelmOnWebPage(const std::string& json) {
    if (webViewServing()) publishHelm(json);
}

void showOnWebPage(const ScreenUpdate& update) {
    if (webViewServing()) publishScreen(update.colours->data(), paletteColours(shownPalette()));
}

}  // namespace platform::web
