// The door of the web view's server (webserver.cpp): its own thread accepts the connections, holds
// them to the guard's bounds (webguard.h) and looks at what each sends, without taking it, until its
// request has come whole; a request in the strict form (webrequest.h) is then handed with its socket
// to the HTTP library, which reads it again and answers it, and any other is answered here with its
// 4xx and closed. Each connection carries one request (every answer says "Connection: close"), so
// the library never reads a request that has not been looked at first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>

#include "webguard.h"

namespace platform::web {

struct FrontSettings {
    int listener = -1;        // listening already; -1 for none (sockets come by takeSocket only)
    std::string host;         // the address listened on
    bool wildcard = false;    // every address of the machine: a connection names the one it came in on
    int port = 0;
    std::vector<std::string> names;  // besides the address, lower case (--web-host)
};

class WebFront {
public:
    // `handOver(id, socket, address, length)` gives the connection `id` with a whole request to the
    // library; false when it could not take it (the library has then closed the socket).
    using HandOver = std::function<bool(ConnectionId id, int socket, const sockaddr* address, socklen_t length)>;
    WebFront(FrontSettings settings, ConnectionGuard& guard, HandOver handOver);
    ~WebFront();  // stops the thread and closes every connection not handed over
    WebFront(const WebFront&) = delete;
    WebFront& operator=(const WebFront&) = delete;

    // A connected socket taken as if accepted from `address`, whose peer has sent all it will send
    // (the fuzz targets' way in).
    void takeSocket(int socket, const sockaddr* address, socklen_t length);

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace platform::web
