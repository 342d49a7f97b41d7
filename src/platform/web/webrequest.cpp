// The rules a request of the web view is held to before it is answered.
#include "webrequest.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace platform::web {

namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts are needed since tolower is undefined for negative values.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Stricter than the standard conversions, which also take a sign or leading spaces; an empty text
// is refused too.
bool digitsOnly(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name a Host header can carry: letters, digits, "-" and "." (a host name or an IPv4 address),
// or an IPv6 address in brackets.
bool hostNameFits(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    if (name.front() == '[') {
        // Four characters are the least, as in "[::]". Inside the brackets only the characters are
        // checked, not the form of the address.
        if (name.size() < 4 || name.back() != ']') return false;
        return std::all_of(name.begin() + 1, name.end() - 1, [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
        });
    }
    // Labels of letters, digits and "-", none of them empty.
    if (name.front() == '.' || name.back() == '.' || name.find("..") != std::string_view::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    });
}

// rfind with position 0 tests only the start of the text, so every address beginning with 127.
// counts.
bool loopback(const std::string& address) {
    return address == "::1" || address.rfind("127.", 0) == 0 || address.rfind("::ffff:127.", 0) == 0;
}

}  // namespace

ServedNames servedNamesFor(const std::string& localAddress, int port, const std::vector<std::string>& extra) {
    ServedNames served;
    served.port = port;
    std::string address = lowered(localAddress);
    // An IPv4 client of a socket that takes both families arrives as ::ffff:A.B.C.D, and its
    // browser names A.B.C.D.
    if (address.rfind("::ffff:", 0) == 0 && address.find('.') != std::string::npos) address = address.substr(7);
    // An IPv6 address gets its brackets, because a Host header writes it that way.
    if (!address.empty()) served.names.push_back(address.find(':') != std::string::npos ? "[" + address + "]" : address);
    if (loopback(address)) served.names.push_back("localhost");
    served.names.insert(served.names.end(), extra.begin(), extra.end());
    return served;
}

// Splits the port from the name and requires both to match. A Host without a port means port 80,
// so on another port the client has to name it.
bool hostNamesServer(std::string_view host, const ServedNames& served) {
    std::string_view name = host;
    int port = 80;
    const std::size_t close = host.rfind(']');
    const std::size_t colon = host.rfind(':');
    // Only a colon after the bracket begins a port. In "[::1]:8080" the bracket is at 4 and the
    // colon at 5, giving port 8080; in "[::1]" the last colon is at 2 and belongs to the address.
    if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
        const std::string_view digits = host.substr(colon + 1);
        // Five digits at most keep stoi within range. A number such as 99999 gets through here and
        // then fails the comparison of ports. "localhost:" with nothing after the colon is
        // refused.
        if (!digitsOnly(digits) || digits.size() > 5) return false;
        port = std::stoi(std::string(digits));
        name = host.substr(0, colon);
    }
    // A fully qualified name may end in a dot.
    if (!name.empty() && name.back() == '.' && name.front() != '[') name.remove_suffix(1);
    if (port != served.port || !hostNameFits(name)) return false;
    return std::any_of(served.names.begin(), served.names.end(), [&](const std::string& n) { return sameName(n, name); });
}

// Judges the header lines as a set, once all of them are there, and returns the first fault found
// or nothing if they pass. The values are views, so the text behind the fields must outlive the
// call.
std::optional<Refusal> judgeHeaders(const std::vector<HeaderField>& fields, const ServedNames& served) {
    if (fields.size() > maximumHeaderLines) return Refusal{431, "too many header lines"};
    int hosts = 0, lengths = 0, codings = 0, authorizations = 0;
    std::string_view host, length, coding;
    for (const HeaderField& field : fields) {
        for (char c : field.value) {
            const auto byte = static_cast<unsigned char>(c);
            // A tab is allowed within a value, and so are bytes above 0x7f.
            if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return Refusal{400, "a header line holds a control character"};
        }
        if (field.name.empty()) return Refusal{400, "a header line has no name"};
        if (sameName(field.name, "Host")) ++hosts, host = field.value;
        if (sameName(field.name, "Content-Length")) ++lengths, length = field.value;
        if (sameName(field.name, "Transfer-Encoding")) ++codings, coding = field.value;
        if (sameName(field.name, "Authorization")) ++authorizations;
    }
    // Two equal lines are refused as well. Otherwise this reading and the library's could each go
    // by a different one of them.
    if (hosts > 1 || lengths > 1 || codings > 1 || authorizations > 1)
        return Refusal{400, "a header that a request gives once is given twice"};
    if (lengths && !digitsOnly(length)) return Refusal{400, "the Content-Length is not a number"};
    // Each of the two says where the body ends, and two readers could choose differently.
    if (lengths && codings) return Refusal{400, "a request gives both a Content-Length and a Transfer-Encoding"};
    // Chunked passes here, but readRequest then answers it with 411, while any other coding gets
    // 501.
    if (codings && !sameName(coding, "chunked")) return Refusal{501, "the only transfer coding taken is chunked"};
    if (!hosts) return Refusal{400, "the request names no Host"};
    // Reaching this machine is not enough: the name and port the client asked for must be ones
    // that are served.
    if (!hostNamesServer(host, served))
        return Refusal{421, "this is the navigator's web view; open it at the address the navigator told at its start"};
    return std::nullopt;
}

namespace {

// The characters of a method or a header's name (a "token").
bool tokenCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// From 0x21 to 0x7e, so spaces, control characters and bytes beyond ASCII are out.
bool visible(char c) { return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f; }

}  // namespace

// Called again with all the bytes so far whenever more have come, and it keeps nothing in between.
// Faults that already show are refused before the head is complete; an empty reading means that
// more bytes are needed.
RequestReading readRequest(std::string_view bytes, const ServedNames& served) {
    auto refuse = [](int status, std::string text) {
        return RequestReading{RequestReading::State::Refused, Refusal{status, std::move(text)}, 0};
    };
    // Every CR must begin a CR LF and every LF end one, in what has come so far.
    const std::size_t headEnd = bytes.find("\r\n\r\n");
    // The 2 takes in the CR LF of the last header line but not the blank line. The body lies
    // outside, so its bytes are free of the rule about line ends.
    const std::string_view head = bytes.substr(0, headEnd == std::string_view::npos ? bytes.size() : headEnd + 2);
    for (std::size_t i = 0; i < head.size(); ++i) {
        // A CR as the very last byte is let through for now, because its LF may still be on the
        // way.
        if (head[i] == '\r' && i + 1 < head.size() && head[i + 1] != '\n') return refuse(400, "a CR without its LF");
        if (head[i] == '\n' && (i == 0 || head[i - 1] != '\r')) return refuse(400, "a line ends without its CR");
    }
    const std::size_t lineEnd = bytes.find("\r\n");
    // The 16 leaves room for what surrounds the target: "POST", two spaces and "HTTP/1.1" make 14.
    if (lineEnd == std::string_view::npos || lineEnd > maximumTargetBytes + 16) {
        if (bytes.size() > maximumTargetBytes + 16) return refuse(414, "the address is too long");
        return {};
    }
    if (headEnd == std::string_view::npos) {
        // Reaching the limit without the end is already too long, since at least one more byte
        // would have to come.
        if (bytes.size() >= maximumHeadBytes) return refuse(431, "the header lines are too long");
    } else if (headEnd + 4 > maximumHeadBytes) {
        return refuse(431, "the header lines are too long");
    }
    // The request line: METHOD SP TARGET SP HTTP/1.x
    const std::string_view line = bytes.substr(0, lineEnd);
    const std::size_t firstSpace = line.find(' ');
    // Taking the first and the last space puts any extra one into the target, where the test for
    // visible characters refuses it: "GET /a b HTTP/1.1" gives the target "/a b" and a 400.
    const std::size_t lastSpace = line.rfind(' ');
    if (firstSpace == std::string_view::npos || firstSpace == 0 || lastSpace == firstSpace)
        return refuse(400, "the request line is not METHOD TARGET HTTP/1.1");
    const std::string_view method = line.substr(0, firstSpace);
    const std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const std::string_view version = line.substr(lastSpace + 1);
    if (!std::all_of(method.begin(), method.end(), tokenCharacter)) return refuse(400, "the method is not a word");
    // Only a path is taken, so a full URL or "*" is refused.
    if (target.empty() || target[0] != '/' || !std::all_of(target.begin(), target.end(), visible))
        return refuse(400, "the target is not a path");
    if (target.size() > maximumTargetBytes) return refuse(414, "the address is too long");
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        if (version.rfind("HTTP/", 0) == 0) return refuse(505, "only HTTP/1.0 and HTTP/1.1 are spoken here");
        return refuse(400, "the request line is not METHOD TARGET HTTP/1.1");
    }
    // HEAD passes as well. The comparison minds upper and lower case, so "get" is answered with
    // 405.
    if (method != "GET" && method != "HEAD" && method != "POST") return refuse(405, "only GET and POST are answered");
    // The header lines that have come; all of them once the head is whole.
    std::vector<HeaderField> fields;
    std::size_t at = lineEnd + 2;
    while (true) {
        const std::size_t end = bytes.find("\r\n", at);
        // Stops at the blank line, or at a line whose end has not come yet; that one is read at a
        // later call.
        if (end == std::string_view::npos || end == at) break;
        const std::string_view field = bytes.substr(at, end - at);
        at = end + 2;
        // The line has at least one character, as an empty one has ended the loop above.
        if (field[0] == ' ' || field[0] == '\t') return refuse(400, "a header line is folded");
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos || colon == 0) return refuse(400, "a header line has no name");
        const std::string_view name = field.substr(0, colon);
        // This also refuses a space before the colon, as in "Host : name".
        if (!std::all_of(name.begin(), name.end(), tokenCharacter)) return refuse(400, "a header's name is not a word");
        std::string_view value = field.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        // Name and value are views into bytes and are not copied, so they last only as long as the
        // caller's buffer.
        fields.push_back({name, value});
        if (fields.size() > maximumHeaderLines) return refuse(431, "too many header lines");
    }
    // The judgement needs the complete head: until then a missing Host may simply not have
    // arrived.
    if (headEnd == std::string_view::npos) return {};
    if (std::optional<Refusal> refusal = judgeHeaders(fields, served)) return refuse(refusal->status, refusal->text);
    std::size_t length = 0;
    bool lengthSaid = false;
    for (const HeaderField& field : fields) {
        if (sameName(field.name, "Transfer-Encoding")) return refuse(411, "a body says its length (Content-Length)");
        if (sameName(field.name, "Content-Length")) {
            // judgeHeaders has made sure of digits only, and three of them cannot overflow stoul.
            // Four characters are refused whatever their value, even "0010".
            if (field.value.size() > 3 || std::stoul(std::string(field.value)) > maximumBodyBytes)
                return refuse(413, "the request is too large");
            length = std::stoul(std::string(field.value));
            lengthSaid = true;
        }
    }
    // A POST says the length of its body, even of none, as browsers do.
    if (method == "POST" && !lengthSaid) return refuse(411, "a body says its length (Content-Length)");
    // With the blank line's start at 100 and a body of 20, the request is whole at 124 bytes.
    // Bytes beyond that do not matter here, and the reading gives 124 as its length.
    if (bytes.size() < headEnd + 4 + length) return {};
    return RequestReading{RequestReading::State::Whole, Refusal{0, ""}, headEnd + 4 + length};
}

// Splits at the commas, so "Boat,helm." gives "boat" and "helm". Spaces are not trimmed, and a
// name that holds one throws, as does every other name that does not fit.
std::vector<std::string> parseWebHosts(const std::string& text) {
    std::vector<std::string> names;
    std::size_t at = 0;
    // The equal sign lets an empty text, or one that ends in a comma, give an empty last name,
    // which is then refused instead of passed over.
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        std::string name = lowered(text.substr(at, comma - at));
        if (!name.empty() && name.back() == '.') name.pop_back();
        if (!hostNameFits(name))
            throw std::runtime_error("'" + name + "' is not a host name or an address (letters, digits, - and ., or an IPv6 address in brackets)");
        names.push_back(name);
        at = comma + 1;
    }
    return names;
}

}  // namespace platform::web
