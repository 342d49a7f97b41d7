// gpsd, TCP and UDP receivers: non-blocking sockets read with poll(), never a wait longer than
// the reader asked for, and no loop that burns a core while a source is away or floods.
#include "netsource.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <memory>
#include <thread>

#include "../common/deadline.h"
#include "../net/netnames.h"
#include "framing.h"

namespace platform {

namespace {

// gpsd's watch for the NMEA of its receivers, as lines of text.
const std::string gpsdWatch = "?WATCH={\"enable\":true,\"nmea\":true};\n";
// While a connection is being made, the source is looked at this often.
constexpr double connectingLookSeconds = 0.05;
constexpr std::size_t pieceBytes = 4096;
// Opening drops what has waited, up to this many reads: a source that floods cannot hold it up.
constexpr int maxPiecesDropped = 256;

int millisecondsUntil(SteadyClock::time_point deadline) {
    const double seconds = secondsBetween(SteadyClock::now(), deadline);
    return seconds <= 0 ? 0 : static_cast<int>(seconds * 1000) + 1;
}

}  // namespace

namespace {

// What a source has received and not yet handed over.
struct Received {
    std::string bytes;
    std::size_t taken = 0;

    bool empty() const { return taken >= bytes.size(); }
    unsigned char next() { return static_cast<unsigned char>(bytes[taken++]); }
    void clear() {
        bytes.clear();
        taken = 0;
    }
    void append(const char* data, std::size_t size) {
        if (empty()) clear();
        bytes.append(data, size);
    }
};

// A look-up of a host name that runs while the program goes on (a name server that does not
// answer takes seconds): getaddrinfo_a, looked at now and then. A look-up still running when its
// source goes is left to the C library, which owns it until it is done.
class HostLookup {
public:
    HostLookup(const std::string& host, int port) : request_(new Request{host, std::to_string(port)}) {
        request_->hints.ai_family = AF_UNSPEC;
        request_->hints.ai_socktype = SOCK_STREAM;
        request_->block.ar_name = request_->host.c_str();
        request_->block.ar_service = request_->service.c_str();
        request_->block.ar_request = &request_->hints;
        gaicb* list[1] = {&request_->block};
        started_ = ::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) == 0;
    }
    ~HostLookup() {
        if (started_ && ::gai_error(&request_->block) == EAI_INPROGRESS && ::gai_cancel(&request_->block) == EAI_NOTCANCELED) {
            request_.release();
            return;
        }
        if (request_->block.ar_result) ::freeaddrinfo(request_->block.ar_result);
    }
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    bool running() const { return started_ && ::gai_error(&request_->block) == EAI_INPROGRESS; }
    // The first address found, once the look-up is done; false when the name was not found.
    bool address(sockaddr_storage& address, socklen_t& length, std::string& reason) const {
        const int error = started_ ? ::gai_error(&request_->block) : EAI_SYSTEM;
        const addrinfo* found = request_->block.ar_result;
        if (error != 0 || !found) {
            reason = error == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(error);
            return false;
        }
        std::memcpy(&address, found->ai_addr, found->ai_addrlen);
        length = found->ai_addrlen;
        return true;
    }

private:
    struct Request {
        std::string host, service;
        addrinfo hints{};
        gaicb block{};
    };
    std::unique_ptr<Request> request_;
    bool started_ = false;
};

class TcpSource final : public GpsSource {
public:
    TcpSource(const std::string& host, int port, NetworkProtocol protocol)
        : host_(host), port_(port), protocol_(protocol), framing_(protocol) {}
    ~TcpSource() override { drop(); }

    void open() override {
        // What arrived while the port was closed is old: it goes, the connection stays.
        received_.clear();
        for (int piece = 0; piece < maxPiecesDropped && fd_ >= 0 && !connecting_ && readSome(0); ++piece) received_.clear();
        received_.clear();
    }
    void close() override {}

    std::optional<unsigned char> readByte(double timeoutSeconds) override {
        const auto deadline = deadlineAfter(timeoutSeconds);
        for (;;) {
            if (!received_.empty()) return received_.next();
            if (fd_ < 0 && !lookup_ && SteadyClock::now() >= nextAttempt_) lookUp();
            if (lookup_ && !lookUpDone()) {
                if (SteadyClock::now() >= deadline) return std::nullopt;
                sleepUntil(std::min(deadline, pointAfter(SteadyClock::now(), connectingLookSeconds)));
                continue;
            }
            if (fd_ < 0) {
                if (nextAttempt_ >= deadline) {
                    sleepUntil(deadline);
                    return std::nullopt;
                }
                sleepUntil(nextAttempt_);
                continue;
            }
            if (connecting_) {
                if (!finishConnecting(deadline)) return std::nullopt;
                continue;
            }
            if (framing_.bound().resting()) {
                if (framing_.bound().restUntil() >= deadline) {
                    sleepUntil(deadline);
                    return std::nullopt;
                }
                sleepUntil(framing_.bound().restUntil());
                continue;
            }
            readSome(millisecondsUntil(deadline));
            if (received_.empty() && SteadyClock::now() >= deadline) return std::nullopt;
        }
    }

    int descriptor() const override { return fd_ >= 0 && !connecting_ && !framing_.bound().resting() ? fd_ : -1; }

    SteadyClock::time_point nextByteDue() override {
        if (!received_.empty()) return SteadyClock::now();
        if (lookup_ || connecting_) return pointAfter(SteadyClock::now(), connectingLookSeconds);
        if (fd_ < 0) return nextAttempt_;
        if (framing_.bound().resting()) return framing_.bound().restUntil();
        return SteadyClock::time_point::max();
    }

private:
    static void sleepUntil(SteadyClock::time_point when) { std::this_thread::sleep_until(when); }

    // Every attempt looks the host up afresh: a boat's name service may come up after the
    // plotter, and an address given by DHCP may change.
    void lookUp() { lookup_ = std::make_unique<HostLookup>(host_, port_); }

    // True once the look-up has ended: connecting has begun, or the name was not found and the
    // next attempt waits.
    bool lookUpDone() {
        if (lookup_->running()) return false;
        std::string reason;
        const bool found = lookup_->address(address_, length_, reason);
        lookup_.reset();
        if (!found) {
            tell("cannot find " + host_ + ": " + reason);
            drop();
            return true;
        }
        startConnecting();
        return true;
    }

    // Said once on standard error while the source stays away, as the reader's time-out message
    // says it on the screen.
    void tell(const std::string& reason) {
        if (told_) return;
        std::fprintf(stderr, "navigator: %s (tried again every %g seconds)\n", reason.c_str(), networkRetrySeconds);
        told_ = true;
    }

    void startConnecting() {
        fd_ = ::socket(address_.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return drop();
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address_), length_) == 0) return connected();
        if (errno != EINPROGRESS) return drop();
        connecting_ = true;
    }

    // Waits for the connection until `deadline`; false when the deadline came first.
    bool finishConnecting(SteadyClock::time_point deadline) {
        pollfd poller{fd_, POLLOUT, 0};
        int ready = ::poll(&poller, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) return true;
        if (ready == 0) return SteadyClock::now() < deadline;
        int error = 0;
        socklen_t size = sizeof error;
        if (ready < 0 || ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            drop();
            return true;
        }
        connected();
        return true;
    }

    void connected() {
        connecting_ = false;
        told_ = false;
        framing_.reset();
        if (protocol_ == NetworkProtocol::Gpsd &&
            ::send(fd_, gpsdWatch.data(), gpsdWatch.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(gpsdWatch.size()))
            drop();
    }

    // Reads what the socket holds, waiting up to `milliseconds` for it; false when nothing came.
    // A connection that ends or fails is dropped, to be tried again later.
    bool readSome(int milliseconds) {
        pollfd poller{fd_, POLLIN, 0};
        int ready = ::poll(&poller, 1, milliseconds);
        if (ready <= 0) return false;
        char piece[pieceBytes];
        ssize_t got = ::recv(fd_, piece, sizeof piece, 0);
        if (got > 0) {
            take(piece, static_cast<std::size_t>(got));
            return true;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return false;
        drop();
        return false;
    }

    void take(const char* data, std::size_t size) {
        framed_.clear();
        framing_.take(data, size, framed_);
        received_.append(framed_.data(), framed_.size());
    }

    void drop() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        connecting_ = false;
        framing_.reset();
        nextAttempt_ = pointAfter(SteadyClock::now(), networkRetrySeconds);
    }

    std::string host_;
    int port_;
    NetworkProtocol protocol_;
    std::unique_ptr<HostLookup> lookup_;
    bool told_ = false;
    sockaddr_storage address_{};
    socklen_t length_ = 0;
    int fd_ = -1;
    bool connecting_ = false;
    SteadyClock::time_point nextAttempt_{};
    Received received_;
    StreamFraming framing_;
    std::string framed_;
};

class UdpSource final : public GpsSource {
public:
    UdpSource(const std::string& address, int port) {
        socklen_t length = 0;
        sockaddr_storage local = resolved(address, port, SOCK_DGRAM, AI_PASSIVE, length);
        fd_ = ::socket(local.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int on = 1;
        if (fd_ < 0 || ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
            ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
            ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), length) != 0) {
            const std::string reason = std::strerror(errno);
            if (fd_ >= 0) ::close(fd_);
            throw std::runtime_error("cannot listen on UDP port " + std::to_string(port) + ": " + reason);
        }
    }
    ~UdpSource() override { ::close(fd_); }

    void open() override {
        received_.clear();
        for (int piece = 0; piece < maxPiecesDropped && readSome(0); ++piece) received_.clear();
    }
    void close() override {}

    std::optional<unsigned char> readByte(double timeoutSeconds) override {
        const auto deadline = deadlineAfter(timeoutSeconds);
        for (;;) {
            if (!received_.empty()) return received_.next();
            if (bound_.resting()) {
                std::this_thread::sleep_until(std::min(deadline, bound_.restUntil()));
            } else {
                readSome(millisecondsUntil(deadline));
            }
            if (received_.empty() && SteadyClock::now() >= deadline) return std::nullopt;
        }
    }

    int descriptor() const override { return bound_.resting() ? -1 : fd_; }
    SteadyClock::time_point nextByteDue() override {
        if (!received_.empty()) return SteadyClock::now();
        return bound_.resting() ? bound_.restUntil() : SteadyClock::time_point::max();
    }

private:
    bool readSome(int milliseconds) {
        pollfd poller{fd_, POLLIN, 0};
        if (::poll(&poller, 1, milliseconds) <= 0) return false;
        char datagram[65536];
        ssize_t got = ::recv(fd_, datagram, sizeof datagram, 0);
        if (got <= 0) return false;
        bounded_.clear();
        takeDatagram(bound_, datagram, static_cast<std::size_t>(got), bounded_);
        received_.append(bounded_.data(), bounded_.size());
        return true;
    }

    int fd_ = -1;
    Received received_;
    LineBound bound_;
    std::string bounded_;
};

}  // namespace

std::unique_ptr<GpsSource> makeTcpSource(const std::string& host, int port, NetworkProtocol protocol) {
    return std::make_unique<TcpSource>(host, port, protocol);
}

std::unique_ptr<GpsSource> makeUdpSource(const std::string& address, int port) {
    return std::make_unique<UdpSource>(address, port);
}

}  // namespace platform
