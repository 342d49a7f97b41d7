// The steering output's TCP server: clients are taken in as they come, each hears every sentence
// from then on, and none of them can hold the navigator up or keep another client out.
#include <arpa/inet.h>
#include <linux/tcp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

#include "../net/netnames.h"
#include "sinks.h"

namespace platform {

namespace {

// A client's socket keeps this much for it in the kernel; what it leaves unread beyond that waits
// in the client's own buffer, where its limit is seen.
constexpr int clientSendBufferBytes = 16 * 1024;

std::string addressText(const sockaddr_storage& address) {
    char host[NI_MAXHOST] = "?", port[NI_MAXSERV] = "?";
    ::getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host, port, sizeof port,
                  NI_NUMERICHOST | NI_NUMERICSERV);
    return std::string(host) + " port " + port;
}

using Clock = std::chrono::steady_clock;

struct Client {
    int fd = -1;
    std::string name;     // "ADDRESS port PORT"
    std::string host;     // ADDRESS
    std::string pending;  // what the kernel did not take yet
    Clock::time_point connected;
    // The last time the client was seen keeping up with what it was sent; none before that.
    std::optional<Clock::time_point> keptUp;
    // Since when output has waited for it, unread.
    std::optional<Clock::time_point> waitingSince;
    std::uint32_t largestWindow = 0;
};

// What TCP tells of a client's reading. The kernel hands the sentences to the client's own
// kernel, which takes them whether the program there reads them or not, until its buffer is full:
// only then do they wait on this side (not sent, for want of the client's window). A window below
// the largest the client has offered says its buffer holds what it has not read.
struct Reading {
    bool waiting = false;  // output waits on this side, unread
    bool behind = false;   // the client's buffer holds output it has not read
};

Reading readingOf(Client& client) {
    Reading reading;
    reading.waiting = !client.pending.empty();
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(client.fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return reading;
    // An older kernel fills fewer of the fields: what it leaves out is not known.
    auto known = [&](std::size_t offset, std::size_t size) { return length >= offset + size; };
    if (known(offsetof(tcp_info, tcpi_notsent_bytes), sizeof info.tcpi_notsent_bytes) && info.tcpi_notsent_bytes > 0)
        reading.waiting = true;
    if (known(offsetof(tcp_info, tcpi_snd_wnd), sizeof info.tcpi_snd_wnd)) {
        client.largestWindow = std::max(client.largestWindow, info.tcpi_snd_wnd);
        reading.behind = info.tcpi_snd_wnd < client.largestWindow;
    }
    reading.behind = reading.behind || reading.waiting;
    return reading;
}

class TcpServer final : public OutputSink {
public:
    TcpServer(const std::string& address, int port, double staleSeconds)
        : stale_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(staleSeconds))) {
        socklen_t length = 0;
        const sockaddr_storage local = resolved(address, port, SOCK_STREAM, AI_PASSIVE, length);
        listener_ = ::socket(local.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int on = 1;
        if (listener_ < 0 || ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
            ::bind(listener_, reinterpret_cast<const sockaddr*>(&local), length) != 0 ||
            ::listen(listener_, SOMAXCONN) != 0) {
            const std::string reason = std::strerror(errno);
            if (listener_ >= 0) ::close(listener_);
            throw std::runtime_error("cannot serve TCP on " + address + " port " + std::to_string(port) + ": " + reason);
        }
    }

    ~TcpServer() override {
        for (Client& client : clients_) ::close(client.fd);
        ::close(listener_);
    }

    void send(const std::vector<std::string>& sentences) override {
        const Clock::time_point now = Clock::now();
        dropStaleClients(now);
        takeNewClients(now);
        const std::string bytes = sentenceLines(sentences);
        for (std::size_t i = 0; i < clients_.size();) {
            switch (deliver(clients_[i], bytes, now)) {
            case Delivery::Kept: ++i; break;
            case Delivery::Gone: drop(i, false); break;
            case Delivery::TooSlow: drop(i); break;
            }
        }
    }

private:
    // A client that does not read is reset rather than closed: a close would leave its unread
    // output to the kernel, which would keep trying to hand it over long after.
    void drop(std::size_t i, bool reset = true) {
        if (reset) {
            const linger abort{1, 0};
            ::setsockopt(clients_[i].fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        ::close(clients_[i].fd);
        clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // A client for which output has waited unread since before the stale limit goes; the others
    // note whether they keep up.
    void dropStaleClients(Clock::time_point now) {
        for (std::size_t i = 0; i < clients_.size();) {
            Client& client = clients_[i];
            const Reading reading = readingOf(client);
            if (!reading.behind) client.keptUp = now;
            if (!reading.waiting) {
                client.waitingSince.reset();
            } else if (!client.waitingSince) {
                client.waitingSince = now;
            } else if (now - *client.waitingSince >= stale_) {
                tell(client.name + " dropped, it has read nothing of what waits for it for " +
                     std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now - *client.waitingSince).count()) +
                     " s");
                drop(i);
                continue;
            }
            ++i;
        }
    }

    // The client whose place a new one takes. TCP shows a client's reading only once its own
    // kernel holds all it will take (tens of kilobytes, minutes of sentences), so until then
    // clients that do not read look like the others. The place is taken from the address that
    // holds the most places (a stranger's host that opens hundreds of connections loses its own
    // first); of its clients, from the one that has read least recently: one never seen keeping
    // up before one that was, and of those alike the one connected longest.
    std::size_t placeForNewClient() const {
        std::map<std::string, int> places;
        for (const Client& client : clients_) ++places[client.host];
        int most = 0;
        for (const auto& [host, count] : places) most = std::max(most, count);
        std::optional<std::size_t> chosen;
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            const Client& client = clients_[i];
            if (places[client.host] != most) continue;
            if (!chosen || readLessRecently(client, clients_[*chosen])) chosen = i;
        }
        return *chosen;
    }

    static bool readLessRecently(const Client& a, const Client& b) {
        if (a.keptUp != b.keptUp) return !a.keptUp || (b.keptUp && *a.keptUp < *b.keptUp);
        return a.connected < b.connected;
    }

    void takeNewClients(Clock::time_point now) {
        for (;;) {
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                // EAGAIN: nobody else is waiting. Out of files or memory: the others wait for the next fix.
                return;
            }
            // Clients that connect and never read must not keep the autopilot out: a new client
            // takes the place of the one that has read least recently.
            if (clients_.size() >= static_cast<std::size_t>(maxTcpClients)) {
                const std::size_t least = placeForNewClient();
                tell(clients_[least].name + " dropped to make room for " + addressText(peer) + " (" +
                     std::to_string(maxTcpClients) + " clients at most)");
                drop(least);
            }
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &clientSendBufferBytes, sizeof clientSendBufferBytes);
            Client client;
            client.fd = fd;
            client.name = addressText(peer);
            client.host = client.name.substr(0, client.name.find(' '));
            client.connected = now;
            clients_.push_back(std::move(client));
        }
    }

    // A notice on standard error, once a minute at most: clients that come and go by the hundred
    // must not fill the program's log.
    void tell(const std::string& notice) {
        const Clock::time_point now = Clock::now();
        if (lastNotice_ && now - *lastNotice_ < std::chrono::duration<double>(tcpNoticeSeconds)) {
            ++untold_;
            return;
        }
        std::string more = untold_ ? " (and " + std::to_string(untold_) + " more since the last notice)" : "";
        std::fprintf(stderr, "navigator: steering output: %s%s\n", notice.c_str(), more.c_str());
        lastNotice_ = now;
        untold_ = 0;
    }

    enum class Delivery { Kept, Gone, TooSlow };

    // Whether the client stays, has disconnected or reads too slowly.
    Delivery deliver(Client& client, const std::string& bytes, Clock::time_point now) {
        if (client.pending.size() + bytes.size() > maxPendingBytes) {
            tell(client.name + " dropped, it has not read the last " + std::to_string(client.pending.size()) +
                 " bytes sent to it");
            return Delivery::TooSlow;
        }
        client.pending += bytes;
        while (!client.pending.empty()) {
            const ssize_t sent = ::send(client.fd, client.pending.data(), client.pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                client.pending.erase(0, static_cast<std::size_t>(sent));
                continue;
            }
            if (sent < 0 && errno == EINTR) continue;
            // Full for now: the rest waits, whole, for the next fix.
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!client.waitingSince) client.waitingSince = now;
                return Delivery::Kept;
            }
            // A client that has gone (EPIPE, ECONNRESET) goes without a word: that is what clients do.
            return Delivery::Gone;
        }
        return Delivery::Kept;
    }

    Clock::duration stale_;
    int listener_ = -1;
    std::vector<Client> clients_;
    std::optional<Clock::time_point> lastNotice_;
    int untold_ = 0;
};

}  // namespace

std::unique_ptr<OutputSink> makeTcpServer(const std::string& address, int port, double staleSeconds) {
    return std::make_unique<TcpServer>(address, port, staleSeconds);
}

}  // namespace platform
