// Receivers on the network: the --gps forms that name them, and the sources over real sockets on
// the loopback interface.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "../../src/platform/receiver/netsource.h"
#include "../../src/platform/receiver/sourcechoice.h"

namespace {

using Kind = platform::GpsChoice::Kind;

TEST(NetworkChoice, FormsOfTheGpsArgument) {
    struct Case {
        std::string source;
        Kind kind;
        std::string host;
        int port;
    } cases[] = {
        {"gpsd", Kind::Gpsd, "localhost", 2947},
        {"gpsd:boat.local", Kind::Gpsd, "boat.local", 2947},
        {"gpsd:127.0.0.1:3000", Kind::Gpsd, "127.0.0.1", 3000},
        {"gpsd:[::1]:3001", Kind::Gpsd, "::1", 3001},
        {"gpsd:[::1]", Kind::Gpsd, "::1", 2947},
        {"tcp:192.168.1.10:10110", Kind::Tcp, "192.168.1.10", 10110},
        {"tcp:[fe80::1]:10110", Kind::Tcp, "fe80::1", 10110},
        {"udp:10110", Kind::Udp, "", 10110},
        {"udp:127.0.0.1:2000", Kind::Udp, "127.0.0.1", 2000},
        {"/dev/gpsd0", Kind::Device, "/dev/gpsd0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const platform::GpsChoice choice = platform::parseGpsChoice(c.source);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.path, c.host);
        EXPECT_EQ(choice.port, c.port);
    }
    for (const char* bad : {"tcp:", "tcp:host", "tcp::10110", "tcp:host:0", "tcp:host:65536", "tcp:host:port",
                            "udp:", "udp:host", "gpsd:host:", "gpsd:[::1", "gpsd:[::1]x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(platform::parseGpsChoice(bad), std::runtime_error);
    }
}

// A listening socket on the loopback interface, on a port the system picks.
struct Listener {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    Listener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 1);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd); }
};

std::string readAll(platform::GpsSource& source, double timeoutSeconds) {
    std::string bytes;
    while (std::optional<unsigned char> byte = source.readByte(timeoutSeconds)) bytes += static_cast<char>(*byte);
    return bytes;
}

TEST(TcpSource, ReadsTheStreamAndWaitsForAConnectionThatEnds) {
    Listener listener;
    auto source = platform::makeTcpSource("127.0.0.1", listener.port, platform::NetworkProtocol::Nmea);
    source->open();
    EXPECT_FALSE(source->readByte(0.2)) << "connected, but nothing sent yet";
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    const std::string sent = "$GPRMC,1,A\r\n$GPRMC,2,A\r\n";
    ::send(peer, sent.data(), sent.size(), 0);
    EXPECT_EQ(readAll(*source, 0.3), sent);
    EXPECT_GE(source->descriptor(), 0);

    ::send(peer, "old\r\n", 5, 0);
    ::usleep(50000);
    source->open();
    ::send(peer, "new\r\n", 5, 0);
    EXPECT_EQ(readAll(*source, 0.3), "new\r\n") << "opening drops what arrived before";

    ::close(peer);
    EXPECT_FALSE(source->readByte(0.2));
    EXPECT_EQ(source->descriptor(), -1) << "a connection that ended is dropped";
    EXPECT_GT(source->nextByteDue(), std::chrono::steady_clock::now() + std::chrono::seconds(2))
        << "and tried again after a few seconds, not at once";
}

TEST(TcpSource, AsksGpsdForItsNmeaAndLeavesOutItsJson) {
    Listener listener;
    auto source = platform::makeTcpSource("127.0.0.1", listener.port, platform::NetworkProtocol::Gpsd);
    source->open();
    EXPECT_FALSE(source->readByte(0.1));
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    char request[256] = {};
    const ssize_t got = ::recv(peer, request, sizeof request - 1, 0);
    EXPECT_EQ(std::string(request, got > 0 ? got : 0), "?WATCH={\"enable\":true,\"nmea\":true};\n");
    const std::string sent = "{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n$GNRMC,1,A\r\n{\"class\":\"DEV";
    ::send(peer, sent.data(), sent.size(), 0);
    ::send(peer, "ICES\"}\n$GPGGA,2\r\n", 17, 0);
    EXPECT_EQ(readAll(*source, 0.3), "$GNRMC,1,A\r\n$GPGGA,2\r\n");
    ::close(peer);
}

TEST(UdpSource, ReadsDatagramsAndEndsAnUnendedOne) {
    // A free port: taken from the system, then given up for the source.
    int port = 0;
    {
        int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        ::close(probe);
    }
    auto source = platform::makeUdpSource("127.0.0.1", port);
    source->open();
    int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const std::string datagram : {"$GPRMC,1,A\r\n", "$GPRMC,2,A"})
        ::sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    EXPECT_EQ(readAll(*source, 0.3), "$GPRMC,1,A\r\n$GPRMC,2,A\r\n");
    ::close(sender);
}

}  // namespace
