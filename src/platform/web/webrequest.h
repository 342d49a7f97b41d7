// What the web view's server asks of a request before the HTTP library sees it (webfront.h): a
// request line and header lines in the strict form of HTTP/1.1, header lines that say one thing
// once, a Host that names the navigator, a body of a few bytes whose length is said. So what two
// readers of the same bytes could take differently (a second Content-Length, a NUL inside a value,
// a folded line) is refused before the library's more lenient reading could take it, and a page of
// another site that a rebound name leads here (DNS rebinding) is not answered.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::web {

// A header line: its name and its value without the blanks around it.
struct HeaderField {
    std::string_view name, value;
};

// The most header lines a request may have: a browser sends a dozen or two.
constexpr std::size_t maximumHeaderLines = 40;
// A request's body (a key's name) is a few bytes.
constexpr std::size_t maximumBodyBytes = 64;
// A request's line and header lines together: a browser's take a kilobyte or two.
constexpr std::size_t maximumHeadBytes = 8192;
constexpr std::size_t maximumTargetBytes = 2048;

// A refusal: the status and the words of its answer.
struct Refusal {
    int status;
    std::string text;
};

// The names the navigator answers to: the address a connection came in on (in the form a browser
// writes it in Host, an IPv6 address in brackets), "localhost" where that address is the
// machine's own loopback, and the names the user gave (--web-host), at the port served.
struct ServedNames {
    std::vector<std::string> names;  // lower case
    int port = 0;
};

// The names for a connection that came in on `localAddress` (as inet_ntop writes it), beside the
// user's `extra` names.
ServedNames servedNamesFor(const std::string& localAddress, int port, const std::vector<std::string>& extra);

// Whether a Host header's value names the navigator: one of `served`'s names, with the port served
// (a Host without its port names port 80).
bool hostNamesServer(std::string_view host, const ServedNames& served);

// The request's header lines judged together: nothing when they may be answered.
//   400  a NUL or another control byte in a value; a second Host, Content-Length, Transfer-Encoding
//        or Authorization; a Content-Length that is not a number; both a length and a transfer
//        coding; no Host
//   431  more than maximumHeaderLines lines
//   421  a Host that names another server
//   501  a transfer coding other than chunked
std::optional<Refusal> judgeHeaders(const std::vector<HeaderField>& fields, const ServedNames& served);

// What the bytes that have come of a request make of it.
struct RequestReading {
    enum class State { Incomplete, Whole, Refused } state = State::Incomplete;
    Refusal refusal{0, ""};   // when refused
    std::size_t length = 0;   // when whole: its line, header lines and body, in bytes
};
// Reads the start of what a connection sent, `bytes`: incomplete while its head (or the body whose
// length it says) has not all come; refused, with the status to answer, for
//   400  a request line or a header line not in HTTP/1.1's form (a bare LF or CR, a folded line, a
//        blank before a colon, a byte that is no visible character), and judgeHeaders' refusals
//   405  a method other than GET, HEAD and POST
//   411  a body in chunks, or a POST that does not say its length
//   413  a body longer than maximumBodyBytes
//   414  a request line longer than maximumTargetBytes allows
//   431  header lines longer than maximumHeadBytes in all, or more than maximumHeaderLines
//   505  a version other than HTTP/1.0 and HTTP/1.1
RequestReading readRequest(std::string_view bytes, const ServedNames& served);

// The names of --web-host: host names or addresses, separated by commas, lower cased. Throws
// std::runtime_error with a message for the user for a name that a Host header cannot carry.
std::vector<std::string> parseWebHosts(const std::string& text);

}  // namespace platform::web
