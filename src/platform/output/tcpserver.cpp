// The steering output's TCP server: clients are taken in as they come, each hears every sentence
// from then on, and none of them can hold the navigator up.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

struct Client {
    int fd = -1;
    std::string name;
    std::string pending;
};

class TcpServer final : public OutputSink {
public:
    TcpServer(const std::string& address, int port) {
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
        takeNewClients();
        const std::string bytes = sentenceLines(sentences);
        for (std::size_t i = 0; i < clients_.size();) {
            if (deliver(clients_[i], bytes)) {
                ++i;
            } else {
                ::close(clients_[i].fd);
                clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }

private:
    void takeNewClients() {
        for (;;) {
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                // EAGAIN: nobody else is waiting. Out of files or memory: the others wait for the next fix.
                return;
            }
            if (clients_.size() >= static_cast<std::size_t>(maxTcpClients)) {
                std::fprintf(stderr, "navigator: steering output: %s refused, %d clients are already connected\n",
                             addressText(peer).c_str(), maxTcpClients);
                ::close(fd);
                continue;
            }
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &clientSendBufferBytes, sizeof clientSendBufferBytes);
            clients_.push_back({fd, addressText(peer), {}});
        }
    }

    // False when the client is to go: it has disconnected, or it reads too slowly.
    bool deliver(Client& client, const std::string& bytes) {
        if (client.pending.size() + bytes.size() > maxPendingBytes) {
            std::fprintf(stderr, "navigator: steering output: %s dropped, it has not read the last %zu bytes sent to it\n",
                         client.name.c_str(), client.pending.size());
            return false;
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
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            // A client that has gone (EPIPE, ECONNRESET) goes without a word: that is what clients do.
            return false;
        }
        return true;
    }

    int listener_ = -1;
    std::vector<Client> clients_;
};

}  // namespace

std::unique_ptr<OutputSink> makeTcpServer(const std::string& address, int port) {
    return std::make_unique<TcpServer>(address, port);
}

}  // namespace platform
