// The door of the web view's server: the connections accepted, bounded, looked at and handed on.
#include "webfront.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "webrequest.h"

namespace platform::web {

namespace {

// A refused connection is given this long to take its answer before its socket is closed, and no
// more than this of what it still sends is read away meanwhile.
constexpr std::chrono::milliseconds leavingTime{1000};
// Counted after each read of at most 4096 bytes in drain, so the sixteenth full read reaches 65536
// and ends the connection before its time is up.
constexpr std::size_t leavingBytes = 64 * 1024;
// A connection whose bytes were looked at without any having come since is not looked at again
// for this long (the kernel wakes the door only for more bytes, so this is a bound only).
constexpr std::chrono::milliseconds stillTime{20};
// Connections accepted at one wake at most, so that a flood cannot hold the door from the others,
// and a newcomer's request is looked at before many more come in whose room it could be taken for.
constexpr int acceptsAtOnce = 4;

// A null address or one of another family leaves the text empty. The guard tells clients apart by
// this text, and served uses it to learn the local address a connection came in on.
std::string addressOf(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address && address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address && address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

// Has a phrase for each status that readRequest and judgeHeaders refuse with. A new status there
// falls to "Refused" until it is added here; clients go by the number, not the phrase.
const char* reasonOf(int status) {
    switch (status) {
    case 400: return "Bad Request";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 421: return "Misdirected Request";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 505: return "HTTP Version Not Supported";
    default: return "Refused";
    }
}

// Makes poll report the socket readable only once this many bytes are queued. Since look leaves
// the bytes in the socket, a mark of 1 would wake the thread again at once for bytes it has
// already seen.
void lowWater(int socket, int bytes) { setsockopt(socket, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes); }

// A connection whose request has not yet come whole. Its socket belongs to the front until it is
// closed, handed over or moved to the leaving list.
struct Waiting {
    ConnectionId id;
    int socket;
    sockaddr_storage address;
    socklen_t length;
    std::size_t looked = 0;  // bytes seen at the last look
    bool allSent = false;    // the peer sends nothing more (takeSocket)
    // Starts at the clock's epoch, which is already past, so a new connection is polled from the
    // first turn on.
    GuardClock::time_point stillUntil{};
};

// A connection that has been sent its refusal and is only being read empty. It goes at the end of
// its time, at the limit of bytes, or when the peer closes.
struct Leaving {
    ConnectionId id;
    int socket;
    GuardClock::time_point until;
    std::size_t read = 0;
};

}  // namespace

// The waiting and leaving lists, the pause and the last id belong to the door's thread alone while
// it runs, so they have no lock. Other threads may touch only incoming (under its lock), stopping
// and wake. The guard is held by reference and must outlive the front.
struct WebFront::State {
    FrontSettings settings;
    ConnectionGuard& guard;
    HandOver handOver;
    int wake = -1;
    std::atomic<bool> stopping{false};
    std::thread thread;
    std::mutex incomingLock;
    std::vector<Waiting> incoming;
    std::vector<Waiting> waiting;
    std::vector<Leaving> leaving;
    GuardClock::time_point listenerPausedUntil{};
    // Ids count up from 1 and are never given twice, whereas the kernel gives a closed socket's
    // number to the next connection.
    ConnectionId lastId = 0;

    State(FrontSettings s, ConnectionGuard& g, HandOver h) : settings(std::move(s)), guard(g), handOver(std::move(h)) {}
    void run();
    void acceptAll(GuardClock::time_point now);
    void admit(Waiting connection, GuardClock::time_point now);
    void closeWaiting(ConnectionId id);
    void look(int socket, bool hungUp, GuardClock::time_point now);
    void refuse(Waiting& connection, const Refusal& refusal, GuardClock::time_point now);
    void drain(int socket);
    ServedNames served(int socket) const;
};

// With a wildcard listener the address differs from one connection to the next, so it is asked of
// the socket itself. If that fails the address is empty, and only the configured names are then
// served.
ServedNames WebFront::State::served(int socket) const {
    std::string local = settings.host;
    if (settings.wildcard) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        local = getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0
                    ? addressOf(reinterpret_cast<sockaddr*>(&address))
                    : "";
    }
    return servedNamesFor(local, settings.port, settings.names);
}

// Runs on the door's thread only, for accepted and for taken sockets alike. The guard first
// decides, then the connection it gave up is closed, and only then is the newcomer entered in the
// guard and in the waiting list.
void WebFront::State::admit(Waiting connection, GuardClock::time_point now) {
    const std::string address = addressOf(reinterpret_cast<const sockaddr*>(&connection.address));
    const ConnectionGuard::Admission admission = guard.admit(address);
    if (!admission.admitted) {
        // No answer is sent here, and the guard has made no entry for this connection, so there is
        // nothing to take back from it.
        close(connection.socket);
        return;
    }
    if (admission.close) closeWaiting(*admission.close);
    connection.id = ++lastId;
    guard.opened(connection.id, address, now);
    waiting.push_back(connection);
}

// Removes the connection from the guard and the list together, so the two stay in step. An id that
// is no longer waiting is ignored. Iterators and references into the waiting list are invalid
// afterwards.
void WebFront::State::closeWaiting(ConnectionId id) {
    auto found = std::find_if(waiting.begin(), waiting.end(), [&](const Waiting& w) { return w.id == id; });
    if (found == waiting.end()) return;
    guard.closed(id);
    close(found->socket);
    waiting.erase(found);
}

// Stops early once accept4 fails, which on an empty queue needs a non-blocking listener; a
// blocking one would hold up the whole thread. Connections beyond the fourth stay in the kernel's
// queue, and poll reports the listener again at the next turn.
void WebFront::State::acceptAll(GuardClock::time_point now) {
    for (int i = 0; i < acceptsAtOnce; ++i) {
        Waiting connection{};
        connection.length = sizeof connection.address;
        connection.socket = accept4(settings.listener, reinterpret_cast<sockaddr*>(&connection.address),
                                    &connection.length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection.socket < 0) {
            // Out of descriptors: the listener is left alone a moment instead of waking at once again.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                listenerPausedUntil = now + std::chrono::milliseconds(200);
            return;
        }
        admit(connection, now);
    }
}

// The caller must have taken the connection out of the waiting list first, because it is added to
// the leaving list here and its socket may stand in only one of them.
void WebFront::State::refuse(Waiting& connection, const Refusal& refusal, GuardClock::time_point now) {
    // The added newline counts in the Content-Length: "a line ends without its CR" has 26
    // characters, so 27 is sent.
    const std::string body = refusal.text + "\n";
    const std::string answer = "HTTP/1.1 " + std::to_string(refusal.status) + " " + reasonOf(refusal.status) +
                               "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                               std::to_string(body.size()) +
                               "\r\nConnection: close\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n\r\n" +
                               body;
    // A few hundred bytes, which the socket's buffer takes at once; what it does not take is lost.
    [[maybe_unused]] const ssize_t sent = send(connection.socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // Ends the sending side only, so the client sees the end of the answer while its bytes are
    // still read. The request was only peeked at and is still unread; closing now would make TCP
    // send a reset, which can destroy the answer before the client reads it.
    shutdown(connection.socket, SHUT_WR);
    // look may have raised the mark beyond what is queued, and drain has to be woken for any byte.
    lowWater(connection.socket, 1);
    guard.refused(connection.id);
    leaving.push_back({connection.id, connection.socket, now + leavingTime});
}

// Reads the request from its first byte at every call, as nothing is taken from the socket and
// readRequest keeps nothing between calls. The outcome is one of four: handed over, refused,
// closed, or left waiting for more.
void WebFront::State::look(int socket, bool hungUp, GuardClock::time_point now) {
    auto found = std::find_if(waiting.begin(), waiting.end(), [&](const Waiting& w) { return w.socket == socket; });
    if (found == waiting.end()) return;
    Waiting& connection = *found;
    // One byte more than the largest head and body together, so a request of the greatest
    // permitted size is seen whole in one look.
    char bytes[maximumHeadBytes + maximumBodyBytes + 1];
    const ssize_t got = recv(socket, bytes, sizeof bytes, MSG_PEEK | MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // Zero means the peer closed with nothing left to read, and a negative result here is a real
    // error. The id is passed by value, since the connection it is read from is erased in the
    // call.
    if (got <= 0) return closeWaiting(connection.id);
    const RequestReading reading = readRequest({bytes, static_cast<std::size_t>(got)}, served(socket));
    switch (reading.state) {
    case RequestReading::State::Whole: {
        // Copied because the erase destroys the element that connection refers to, while its id
        // and address are still needed below.
        const Waiting handed = connection;
        waiting.erase(found);
        // The mark goes back to 1, or the library could be left waiting for bytes that a complete
        // request will never bring.
        lowWater(socket, 1);
        // From here on the guard neither reports the connection as late nor gives its place to a
        // newcomer, since both choose among Waiting entries only.
        guard.answering(handed.id);
        // On false the library has already closed the socket, so only the guard's entry is
        // removed. A second close could hit another connection that has since been given the same
        // number.
        if (!handOver(handed.id, socket, reinterpret_cast<const sockaddr*>(&handed.address), handed.length))
            guard.closed(handed.id);
        return;
    }
    case RequestReading::State::Refused: {
        Waiting refused = connection;
        waiting.erase(found);
        refuse(refused, reading.refusal, now);
        return;
    }
    case RequestReading::State::Incomplete:
        // A request cut short by its sender never comes whole.
        if (hungUp || connection.allSent) return closeWaiting(connection.id);
        // The same count as last time means a wake without news, for example 100 bytes seen and
        // again 100. Leaving the socket out of poll for a moment keeps the loop from spinning on
        // it.
        if (static_cast<std::size_t>(got) == connection.looked) connection.stillUntil = now + stillTime;
        connection.looked = static_cast<std::size_t>(got);
        // After 100 bytes the mark is 101, so the next wake comes with the first new byte.
        lowWater(socket, static_cast<int>(got) + 1);
        return;
    }
}

// Throws away what a refused client still sends, one read at each wake, so that no single
// connection holds the thread. End of stream, an error or the limit of bytes closes it.
void WebFront::State::drain(int socket) {
    auto found = std::find_if(leaving.begin(), leaving.end(), [&](const Leaving& l) { return l.socket == socket; });
    if (found == leaving.end()) return;
    char scrap[4096];
    const ssize_t got = recv(socket, scrap, sizeof scrap, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (got > 0 && (found->read += static_cast<std::size_t>(got)) < leavingBytes) return;
    guard.closed(found->id);
    close(socket);
    leaving.erase(found);
}

// Each turn first closes what is overdue, then builds the poll set anew from the lists, sleeps
// until the nearest deadline and serves what is ready. Nothing below may block, as every
// connection shares this thread.
void WebFront::State::run() {
    std::vector<pollfd> polled;
    while (!stopping.load()) {
        GuardClock::time_point now = GuardClock::now();
        GuardClock::time_point next;
        // late also sets next to its nearest deadline, and the steps below can only bring it
        // closer. It returns a list of its own and has released its lock by then, so closeWaiting
        // can call the guard again.
        for (ConnectionId id : guard.late(now, next)) closeWaiting(id);
        // The index moves on only when an entry stays; after an erase the following entry has slid
        // into the same place.
        for (std::size_t i = 0; i < leaving.size();) {
            if (leaving[i].until <= now) {
                guard.closed(leaving[i].id);
                close(leaving[i].socket);
                leaving.erase(leaving.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                next = std::min(next, leaving[i++].until);
            }
        }
        polled.clear();
        polled.push_back({wake, POLLIN, 0});
        if (settings.listener >= 0) {
            if (listenerPausedUntil <= now)
                polled.push_back({settings.listener, POLLIN, 0});
            else
                next = std::min(next, listenerPausedUntil);
        }
        for (const Waiting& connection : waiting) {
            if (connection.stillUntil > now) {
                next = std::min(next, connection.stillUntil);
                continue;
            }
            // POLLRDHUP tells that the peer has finished sending, which look needs to give up on a
            // request that is cut short.
            polled.push_back({connection.socket, POLLIN | POLLRDHUP, 0});
        }
        for (const Leaving& connection : leaving) polled.push_back({connection.socket, POLLIN, 0});
        // Rounded up, because rounding 0.4 ms down to 0 would make poll return at once, over and
        // over, until the deadline is reached.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
        // A deadline already past gives 0, and a wait of 3000 ms is cut to 1000.
        const int ready = poll(polled.data(), polled.size(), static_cast<int>(std::clamp<long long>(wait, 0, 1000)));
        // A timeout or an interrupted poll starts the next turn, where the overdue connections are
        // found.
        if (ready <= 0) continue;
        now = GuardClock::now();
        // The entries are a picture taken before poll, and serving one may close the socket of a
        // later one. look and drain therefore search their lists by socket and pass over one that
        // is no longer there.
        for (const pollfd& entry : polled) {
            if (!entry.revents) continue;
            if (entry.fd == wake) {
                std::uint64_t count;
                // The read sets the counter back to zero, else the wake would stay readable. It
                // comes before the swap, so a socket added after the swap raises the counter again
                // and is not overlooked.
                [[maybe_unused]] const ssize_t got = read(wake, &count, sizeof count);
                std::vector<Waiting> taken;
                {
                    std::lock_guard<std::mutex> hold(incomingLock);
                    // Only the swap is done under the lock, so takeSocket never waits while
                    // connections are admitted.
                    taken.swap(incoming);
                }
                for (Waiting& connection : taken) admit(connection, now);
            } else if (entry.fd == settings.listener) {
                acceptAll(now);
            } else if (std::any_of(leaving.begin(), leaving.end(), [&](const Leaving& l) { return l.socket == entry.fd; })) {
                drain(entry.fd);
            } else {
                look(entry.fd, (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0, now);
            }
        }
    }
}

WebFront::WebFront(FrontSettings settings, ConnectionGuard& guard, HandOver handOver)
    : state_(std::make_unique<State>(std::move(settings), guard, std::move(handOver))) {
    // Made before the thread starts, since run polls it in its first turn.
    state_->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The thread holds a plain pointer to the State, which lives on the heap and stays in place
    // until the destructor has joined the thread.
    state_->thread = std::thread([state = state_.get()] { state->run(); });
}

WebFront::~WebFront() {
    // Set before the write below, so the thread finds it when it wakes. Without that write the
    // thread could sleep on for up to a second.
    state_->stopping = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t put = write(state_->wake, &one, sizeof one);
    state_->thread.join();
    // The thread has ended, so its lists can be read here without a lock. Connections handed over
    // are in none of them and stay with the library.
    for (const Waiting& connection : state_->waiting) {
        state_->guard.closed(connection.id);
        close(connection.socket);
    }
    for (const Leaving& connection : state_->leaving) {
        state_->guard.closed(connection.id);
        close(connection.socket);
    }
    // These were never admitted, so the guard knows nothing of them.
    for (const Waiting& connection : state_->incoming) close(connection.socket);
    close(state_->wake);
}

// May be called from another thread. The front owns the socket from here on and closes it itself
// if the guard turns it away.
void WebFront::takeSocket(int socket, const sockaddr* address, socklen_t length) {
    Waiting connection{};
    connection.socket = socket;
    connection.length = std::min<socklen_t>(length, sizeof connection.address);
    std::memcpy(&connection.address, address, connection.length);
    // Makes look close an incomplete request at once, instead of keeping it until its asking time
    // runs out.
    connection.allSent = true;
    {
        std::lock_guard<std::mutex> hold(state_->incomingLock);
        state_->incoming.push_back(connection);
    }
    // Written after the socket is in the list, so that the woken thread finds it there.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t put = write(state_->wake, &one, sizeof one);
}

}  // namespace platform::web
