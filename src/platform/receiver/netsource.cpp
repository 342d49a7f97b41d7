// gpsd, TCP and UDP receivers: non-blocking sockets read with poll(), never a wait longer than
// the reader asked for, and no loop that burns a core while a source is away.
#include "netsource.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "../common/deadline.h"

namespace platform {

namespace {

// gpsd's watch for the NMEA of its receivers, as lines of text.
const std::string gpsdWatch = "?WATCH={\"enable\":true,\"nmea\":true};\n";
// While a connection is being made, the source is looked at this often.
constexpr double connectingLookSeconds = 0.05;
constexpr std::size_t pieceBytes = 4096;
// A line of gpsd that never ends is cut here, so no input can grow memory without bound.
constexpr std::size_t longestGpsdLine = 4096;
// Opening drops what has waited, up to this many reads: a source that floods cannot hold it up.
constexpr int maxPiecesDropped = 256;

int millisecondsUntil(SteadyClock::time_point deadline) {
    const double seconds = secondsBetween(SteadyClock::now(), deadline);
    return seconds <= 0 ? 0 : static_cast<int>(seconds * 1000) + 1;
}

}  // namespace

sockaddr_storage resolved(const std::string& host, int port, int socketType, int flags, socklen_t& length) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socketType;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int error = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found);
    if (error != 0) throw std::runtime_error("cannot find " + (host.empty() ? "the local address" : host) + ": " + gai_strerror(error));
    sockaddr_storage address{};
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    length = found->ai_addrlen;
    ::freeaddrinfo(found);
    return address;
}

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

class TcpSource final : public GpsSource {
public:
    TcpSource(const std::string& host, int port, NetworkProtocol protocol) : protocol_(protocol) {
        address_ = resolved(host, port, SOCK_STREAM, 0, length_);
    }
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
            if (fd_ < 0 && SteadyClock::now() >= nextAttempt_) startConnecting();
            if (fd_ < 0) {
                if (nextAttempt_ >= deadline) {
                    std::this_thread::sleep_until(deadline);
                    return std::nullopt;
                }
                std::this_thread::sleep_until(nextAttempt_);
                continue;
            }
            if (connecting_) {
                if (!finishConnecting(deadline)) return std::nullopt;
                continue;
            }
            if (!readSome(millisecondsUntil(deadline)) && received_.empty()) {
                if (SteadyClock::now() >= deadline) return std::nullopt;
            }
        }
    }

    int descriptor() const override { return fd_ >= 0 && !connecting_ ? fd_ : -1; }

    SteadyClock::time_point nextByteDue() override {
        if (!received_.empty()) return SteadyClock::now();
        if (fd_ < 0) return nextAttempt_;
        if (connecting_) return pointAfter(SteadyClock::now(), connectingLookSeconds);
        return SteadyClock::time_point::max();
    }

private:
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
        line_.clear();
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

    // gpsd sends its own JSON lines ("{"class":...}") among the NMEA: only the NMEA goes on.
    void take(const char* data, std::size_t size) {
        if (protocol_ == NetworkProtocol::Nmea) return received_.append(data, size);
        for (std::size_t i = 0; i < size; ++i) {
            if (line_.size() < longestGpsdLine) line_ += data[i];
            if (data[i] != '\n') continue;
            if (line_[0] != '{') received_.append(line_.data(), line_.size());
            line_.clear();
        }
    }

    void drop() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        connecting_ = false;
        line_.clear();
        nextAttempt_ = pointAfter(SteadyClock::now(), networkRetrySeconds);
    }

    NetworkProtocol protocol_;
    sockaddr_storage address_{};
    socklen_t length_ = 0;
    int fd_ = -1;
    bool connecting_ = false;
    SteadyClock::time_point nextAttempt_{};
    Received received_;
    std::string line_;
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
            if (!readSome(millisecondsUntil(deadline)) && SteadyClock::now() >= deadline) return std::nullopt;
        }
    }

    int descriptor() const override { return fd_; }
    SteadyClock::time_point nextByteDue() override {
        return received_.empty() ? SteadyClock::time_point::max() : SteadyClock::now();
    }

private:
    bool readSome(int milliseconds) {
        pollfd poller{fd_, POLLIN, 0};
        if (::poll(&poller, 1, milliseconds) <= 0) return false;
        char datagram[65536];
        ssize_t got = ::recv(fd_, datagram, sizeof datagram, 0);
        if (got <= 0) return false;
        received_.append(datagram, static_cast<std::size_t>(got));
        // A sender that leaves out the line end of its last sentence still ends it with the datagram.
        if (datagram[got - 1] != '\n' && datagram[got - 1] != '\r') received_.append("\r\n", 2);
        return true;
    }

    int fd_ = -1;
    Received received_;
};

}  // namespace

std::unique_ptr<GpsSource> makeTcpSource(const std::string& host, int port, NetworkProtocol protocol) {
    return std::make_unique<TcpSource>(host, port, protocol);
}

std::unique_ptr<GpsSource> makeUdpSource(const std::string& address, int port) {
    return std::make_unique<UdpSource>(address, port);
}

}  // namespace platform
