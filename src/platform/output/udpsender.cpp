// The steering output as UDP datagrams, one sentence each, as instruments on a boat's network
// listen for them.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>

#include "../net/netnames.h"
#include "sinks.h"

namespace platform {

namespace {

// 255.255.255.255, or the broadcast address of one of this machine's networks.
bool isBroadcastAddress(const sockaddr_storage& address) {
    if (address.ss_family != AF_INET) return false;
    const in_addr_t target = reinterpret_cast<const sockaddr_in&>(address).sin_addr.s_addr;
    if (target == htonl(INADDR_BROADCAST)) return true;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) return false;
    bool found = false;
    for (const ifaddrs* i = interfaces; i && !found; i = i->ifa_next)
        if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr && i->ifa_broadaddr->sa_family == AF_INET)
            found = reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr == target;
    ::freeifaddrs(interfaces);
    return found;
}

class UdpSender final : public OutputSink {
public:
    UdpSender(const std::string& address, int port) : name_(address + " port " + std::to_string(port)) {
        address_ = resolved(address, port, SOCK_DGRAM, 0, length_);
        fd_ = ::socket(address_.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int on = 1;
        if (fd_ < 0 || (isBroadcastAddress(address_) && ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)) {
            const std::string reason = std::strerror(errno);
            if (fd_ >= 0) ::close(fd_);
            throw std::runtime_error("cannot send UDP to " + name_ + ": " + reason);
        }
    }
    ~UdpSender() override { ::close(fd_); }

    void send(const std::vector<std::string>& sentences) override {
        for (const std::string& sentence : sentences) {
            const std::string datagram = sentence + "\r\n";
            const ssize_t sent = ::sendto(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                                          reinterpret_cast<const sockaddr*>(&address_), length_);
            // A full queue loses the datagram, as the network may: the next fix sends anew.
            if (sent >= 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            // Each kind of trouble (no route to the network, a broadcast of another network) is
            // told once, not at every fix.
            if (reported_.insert(errno).second)
                std::fprintf(stderr, "navigator: steering output: cannot send to %s: %s\n", name_.c_str(),
                             std::strerror(errno));
        }
    }

private:
    std::string name_;
    sockaddr_storage address_{};
    socklen_t length_ = 0;
    int fd_ = -1;
    std::set<int> reported_;
};

}  // namespace

std::unique_ptr<OutputSink> makeUdpSender(const std::string& address, int port) {
    return std::make_unique<UdpSender>(address, port);
}

}  // namespace platform
