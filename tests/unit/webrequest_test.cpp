// The web view's door: what it makes of the bytes of a request, the names it answers to, and its
// watch over the connections.
#include <gtest/gtest.h>

#include <string>

#include "platform/web/webguard.h"
#include "platform/web/webrequest.h"

namespace {

using namespace platform::web;
using State = RequestReading::State;

// Both request tests share these names, so the Host lines in their tables must agree with this
// address, port and extra name.
const ServedNames served = servedNamesFor("127.0.0.1", 8080, {"boat.local"});

// The head is passed without its last line end; this adds that and the blank line which closes the
// head.
std::string request(const std::string& head, const std::string& body = "") { return head + "\r\n\r\n" + body; }

TEST(WebRequest, StrictFormOnly) {
    struct Case {
        const char* name;
        std::string bytes;
        State state;
        int status;  // when refused
    };
    // It begins with the line end, so it can follow a request line directly, and adding it twice
    // makes the case of two hosts.
    const std::string host = "\r\nHost: 127.0.0.1:8080";
    // Incomplete means that more bytes could still make a good request; Refused means that none
    // could. So a length of 65 is refused from the head alone, before any body comes, and an
    // endless request line is refused though it never ended. A length past 32 bits must still
    // count as too long, not as malformed. Chunks alone give 411, but chunks beside a length give
    // 400, since the two disagree on where the body ends. The literal after \x01 is split because
    // the b would otherwise be read as another hex digit.
    const Case cases[] = {
        {"a page", request("GET / HTTP/1.1" + host), State::Whole, 0},
        {"HTTP/1.0", request("GET /page.js HTTP/1.0" + host), State::Whole, 0},
        {"a key", request("POST /key HTTP/1.1" + host + "\r\nContent-Length: 2\r\nAuthorization: Bearer x", "F1"),
         State::Whole, 0},
        {"a key whose body has not all come", request("POST /key HTTP/1.1" + host + "\r\nContent-Length: 6", "F1"),
         State::Incomplete, 0},
        {"a head not ended", "GET / HTTP/1.1" + host + "\r\nAccept: */*\r\n", State::Incomplete, 0},
        {"a request line not ended", "GET / HTT", State::Incomplete, 0},
        {"a NUL in a value", request("POST /key HTTP/1.1" + host + "\r\nAuthorization: Bearer x" + std::string(1, '\0') + "junk"),
         State::Refused, 400},
        {"another control byte", request("GET / HTTP/1.1" + host + "\r\nX: a\x01" "b"), State::Refused, 400},
        {"a folded line", request("GET / HTTP/1.1" + host + "\r\nX: a\r\n b"), State::Refused, 400},
        {"a folded line with a tab", request("GET / HTTP/1.1" + host + "\r\nX: a\r\n\tb"), State::Refused, 400},
        {"a bare LF", "GET / HTTP/1.1\nHost: 127.0.0.1:8080\n\n", State::Refused, 400},
        {"a bare CR", request("GET / HTTP/1.1" + host + "\r\nX: a\rb"), State::Refused, 400},
        {"a blank before the colon", request("GET / HTTP/1.1" + host + "\r\nX : a"), State::Refused, 400},
        {"no colon", request("GET / HTTP/1.1" + host + "\r\nX a"), State::Refused, 400},
        {"two lengths", request("POST /key HTTP/1.1" + host + "\r\nContent-Length: 2\r\nContent-Length: 3", "F1x"),
         State::Refused, 400},
        {"two equal lengths", request("POST /key HTTP/1.1" + host + "\r\nContent-Length: 2\r\ncontent-length: 2", "F1"),
         State::Refused, 400},
        {"a length not a number", request("POST /key HTTP/1.1" + host + "\r\nContent-Length: +2", "F1"), State::Refused, 400},
        {"a length and chunks", request("POST /key HTTP/1.1" + host + "\r\nContent-Length: 2\r\nTransfer-Encoding: chunked"),
         State::Refused, 400},
        {"chunks", request("POST /key HTTP/1.1" + host + "\r\nTransfer-Encoding: chunked", "2\r\nF1\r\n0\r\n\r\n"),
         State::Refused, 411},
        {"a POST of no length", request("POST /key HTTP/1.1" + host + "\r\nAuthorization: Bearer x", "F1"), State::Refused, 411},
        {"another coding", request("POST /key HTTP/1.1" + host + "\r\nTransfer-Encoding: gzip"), State::Refused, 501},
        {"two tokens", request("POST /key HTTP/1.1" + host + "\r\nAuthorization: Bearer a\r\nAuthorization: Bearer b"),
         State::Refused, 400},
        {"two hosts", request("GET / HTTP/1.1" + host + host), State::Refused, 400},
        {"a body too long", request("POST /key HTTP/1.1" + host + "\r\nContent-Length: 65"), State::Refused, 413},
        {"a body far too long", request("POST /key HTTP/1.1" + host + "\r\nContent-Length: 4300000000"), State::Refused, 413},
        {"no host", request("GET / HTTP/1.1"), State::Refused, 400},
        {"another host", request("GET /screen HTTP/1.1\r\nHost: attacker.example:8080"), State::Refused, 421},
        {"another port", request("GET / HTTP/1.1\r\nHost: 127.0.0.1:8081"), State::Refused, 421},
        {"another method", request("PUT / HTTP/1.1" + host), State::Refused, 405},
        {"another version", request("GET / HTTP/2.0" + host), State::Refused, 505},
        {"no version", request("GET /" + host), State::Refused, 400},
        {"a target that is no path", request("GET http://x/ HTTP/1.1" + host), State::Refused, 400},
        {"a target too long", request("GET /" + std::string(3000, 'x') + " HTTP/1.1" + host), State::Refused, 414},
        {"a request line without end", "GET /" + std::string(3000, 'x'), State::Refused, 414},
        {"header lines without end", "GET / HTTP/1.1" + host + "\r\n" + std::string(9000, 'x'), State::Refused, 431},
        {"too many header lines", [&] {
             std::string head = "GET / HTTP/1.1" + host;
             // With Host this makes 42 header lines in under 400 bytes, so it is their number that
             // is refused and not their size. The blank line is left out: the refusal must not
             // wait for the end of the head.
             for (int i = 0; i < 41; ++i) head += "\r\nX: y";
             return head + "\r\n";
         }(), State::Refused, 431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reading is made from the bytes and the names alone, so no case depends on the one
        // before.
        const RequestReading reading = readRequest(c.bytes, served);
        EXPECT_EQ(static_cast<int>(reading.state), static_cast<int>(c.state));
        if (c.state == State::Refused) {
            EXPECT_EQ(reading.refusal.status, c.status) << reading.refusal.text;
        }
        if (c.state == State::Whole) {
            // The length covers the head, the blank line and the body. In the key case the two
            // bytes of F1 are counted too.
            EXPECT_EQ(reading.length, c.bytes.size());
        }
    }
}

TEST(WebRequest, TheHostMustNameTheNavigator) {
    struct Case {
        const char* host;
        bool named;
    };
    // The port must be there and be the served one. Letter case is ignored and a single dot may
    // end the name, but two may not. Serving on the loopback address also allows localhost, though
    // the list doesn't name it.
    const Case cases[] = {
        {"127.0.0.1:8080", true},  {"localhost:8080", true},      {"LOCALHOST:8080", true},   {"boat.local:8080", true},
        {"boat.local.:8080", true}, {"127.0.0.1", false},         {"127.0.0.1:80", false},    {"127.0.0.2:8080", false},
        {"attacker.example:8080", false}, {"127.0.0.1:08080x", false}, {"", false},          {":8080", false},
        {"127.0.0.1:8080:8080", false}, {"boat.local@x:8080", false}, {"boat.local..:8080", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hostNamesServer(c.host, served), c.named) << c.host;
    // Port 80 is the default of HTTP, so here the Host may leave it out, while above a Host
    // without a port fails against 8080. An IPv6 address must keep its brackets in the header.
    const ServedNames six = servedNamesFor("::1", 80, {});
    EXPECT_TRUE(hostNamesServer("[::1]", six));
    EXPECT_TRUE(hostNamesServer("[::1]:80", six));
    EXPECT_TRUE(hostNamesServer("localhost", six));
    EXPECT_FALSE(hostNamesServer("::1", six));
    // An IPv4 client of a socket of both families is named by its IPv4 address; a LAN address is
    // no loopback.
    const ServedNames mapped = servedNamesFor("::ffff:192.168.1.20", 8080, {});
    EXPECT_TRUE(hostNamesServer("192.168.1.20:8080", mapped));
    EXPECT_FALSE(hostNamesServer("localhost:8080", mapped));
    // Names are turned to lower case, and an IPv6 address keeps the brackets it has in a Host
    // header.
    EXPECT_EQ(parseWebHosts("Boat.Local,192.168.1.20,[fe80::1]"),
              (std::vector<std::string>{"boat.local", "192.168.1.20", "[fe80::1]"}));
    // One bad entry throws for the whole list. An empty entry, a port, and a dot at the start, at
    // the end or doubled are all refused.
    for (const char* bad : {"", "boat local", "a,,b", "a/b", "x:80", "192..", "a..b", ".boat"}) EXPECT_THROW(parseWebHosts(bad), std::runtime_error) << bad;
}

TEST(WebGuard, AddressesShareThePlacesAndTheLongestWaitingMakesRoom) {
    // The limits are small so that a few connections reach each of them; askingTime keeps its
    // default, and the checks below are reckoned from it.
    GuardLimits limits;
    limits.connections = 4;
    limits.perAddress = 2;
    limits.viewers = 2;
    ConnectionGuard guard(limits);
    // All times are offsets from this one moment, handed to the guard, so the test never sleeps.
    const auto start = GuardClock::now();
    using std::chrono::milliseconds;
    ConnectionId next = 1;
    // Follows the order a caller must keep: ask for admission, report the connection named for
    // closing as closed, then report the new one as opened. The result pairs the new id with the
    // closed one; ids start at 1, so 0 can mean none. A refusal uses up no id.
    auto open = [&](const std::string& address, int atMs) {
        const ConnectionGuard::Admission admission = guard.admit(address);
        if (!admission.admitted) return std::make_pair(ConnectionId{0}, ConnectionId{0});
        if (admission.close) guard.closed(*admission.close);
        guard.opened(next, address, start + milliseconds(atMs));
        return std::make_pair(next++, admission.close.value_or(0));
    };
    // One address: its third connection takes the place of its own that waited longest.
    EXPECT_EQ(open("a", 0), std::make_pair(ConnectionId{1}, ConnectionId{0}));
    EXPECT_EQ(open("a", 10), std::make_pair(ConnectionId{2}, ConnectionId{0}));
    // Connection 1 opened at 0 ms and 2 at 10 ms, so 1 has waited longest and goes, leaving 2 and
    // 3.
    EXPECT_EQ(open("a", 20), std::make_pair(ConnectionId{3}, ConnectionId{1}));
    // Connections being answered keep their places: with both of a's answered, a's next is refused.
    guard.answering(2);
    guard.answering(3);
    EXPECT_EQ(open("a", 30).first, 0u);
    // Other addresses fill the rest; past the total, the longest waiting of all makes room.
    EXPECT_EQ(open("b", 40), std::make_pair(ConnectionId{4}, ConnectionId{0}));
    EXPECT_EQ(open("c", 50), std::make_pair(ConnectionId{5}, ConnectionId{0}));
    // Connections 2, 3, 4 and 5 fill the four places. 2 and 3 are older but are being answered, so
    // the choice falls on 4, opened at 40 ms, rather than 5, opened at 50.
    EXPECT_EQ(open("d", 60), std::make_pair(ConnectionId{6}, ConnectionId{4}));
    // Those that have not asked in time are closed; the answered ones never.
    GuardClock::time_point due;
    EXPECT_TRUE(guard.late(start + milliseconds(2000), due).empty());
    // Connection 5 opened at 50 ms and is 5 ms past its time; 6 opened at 60 ms and has 5 ms left.
    // 2 and 3 are far older but are being answered, so they are not listed.
    EXPECT_EQ(guard.late(start + limits.askingTime + milliseconds(55), due), std::vector<ConnectionId>{5});
    // Viewers: an address with two streams gives one up to an address with none, not to itself.
    std::optional<ConnectionId> end;
    EXPECT_TRUE(guard.startViewer(2, end));
    EXPECT_TRUE(guard.startViewer(3, end));
    // While there is room for both streams, no other has to end, so the optional stays empty.
    EXPECT_FALSE(end);
    guard.answering(6);
    // Both viewer places belong to address a. Connection 6 comes from d, which has no stream, so
    // it is let in and the earlier of a's two, 2, is named as the one to end.
    EXPECT_TRUE(guard.startViewer(6, end));
    EXPECT_EQ(end, ConnectionId{2});
    // The guard remembers which stream lost its place: 2 is told so when it asks, while 3 may go
    // on.
    EXPECT_TRUE(guard.viewerEnded(2));
    EXPECT_FALSE(guard.viewerEnded(3));
    const auto seventh = open("a", 100);
    guard.answering(seventh.first);
    EXPECT_FALSE(guard.startViewer(seventh.first, end));
}

}  // namespace
