// The receiver when none is named: the first one found, looked for again every few seconds until
// one appears.
//
// A program that cannot find its receiver must never make one up: a moving own ship that is not
// the vessel's is worse than none. So while nothing is found the source sends nothing, as an
// unplugged receiver, and the reader shows its time-out message.
#include <glob.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <thread>

#include "../common/deadline.h"
#include "../failure.h"
#include "gpssource.h"
#include "netsource.h"
#include "sourcechoice.h"

namespace platform {

namespace {

// A gpsd on this machine answers a connection at once; one that takes longer is not waited for
// (the window is not served meanwhile).
constexpr int gpsdAnswerMilliseconds = 250;

std::vector<std::string> devicesMatching(const std::string& pattern) {
    std::vector<std::string> paths;
    glob_t found{};
    if (::glob(pattern.c_str(), 0, nullptr, &found) == 0)
        for (std::size_t i = 0; i < found.gl_pathc; ++i) paths.emplace_back(found.gl_pathv[i]);
    ::globfree(&found);
    return paths;
}

// Whether something accepts a TCP connection at host:port within the time a local gpsd takes.
bool answers(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses) != 0) return false;
    bool answered = false;
    // The first address is the one the gpsd source connects to.
    const int fd = ::socket(addresses->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        if (::connect(fd, addresses->ai_addr, addresses->ai_addrlen) == 0) {
            answered = true;
        } else if (errno == EINPROGRESS) {
            pollfd poller{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            answered = ::poll(&poller, 1, gpsdAnswerMilliseconds) == 1 &&
                       ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(addresses);
    return answered;
}

class SearchSource final : public GpsSource {
public:
    SearchSource(ReceiverSearch search, int baud) : search_(std::move(search)), baud_(baud) {
        look();
        if (!found_)
            std::fprintf(stderr, "navigator: no receiver found at %s; looking again every %g seconds (name one with "
                                 "--gps, or --gps sim for the simulated receiver)\n",
                         places().c_str(), receiverSearchSeconds);
    }

    void open() override {
        opened_ = true;
        if (!found_) lookIfDue();
        if (found_) found_->open();
    }

    void close() override {
        opened_ = false;
        if (found_) found_->close();
    }

    std::optional<unsigned char> readByte(double timeoutSeconds) override {
        const auto deadline = deadlineAfter(timeoutSeconds);
        for (;;) {
            if (found_) {
                try {
                    return found_->readByte(std::max(0.0, secondsBetween(SteadyClock::now(), deadline)));
                } catch (const Failure&) {
                    lost();
                    throw;
                }
            }
            if (lookIfDue()) continue;
            if (nextLook_ >= deadline) {
                std::this_thread::sleep_until(deadline);
                return std::nullopt;
            }
            std::this_thread::sleep_until(nextLook_);
        }
    }

    int descriptor() const override { return found_ ? found_->descriptor() : -1; }

    SteadyClock::time_point nextByteDue() override { return found_ ? found_->nextByteDue() : nextLook_; }

private:
    // Looks when the time has come; true when a receiver was found.
    bool lookIfDue() {
        if (SteadyClock::now() < nextLook_) return false;
        look();
        if (found_ && opened_) found_->open();
        return found_ != nullptr;
    }

    void look() {
        nextLook_ = pointAfter(SteadyClock::now(), receiverSearchSeconds);
        for (const std::string& pattern : search_.devicePatterns) {
            for (const std::string& path : devicesMatching(pattern)) {
                std::string reason;
                bool speedRefused = false;
                if ((found_ = openDeviceSource(path, baud_, reason, speedRefused))) {
                    foundDevice_ = true;
                    std::fprintf(stderr, "navigator: reading the receiver found at %s\n", path.c_str());
                    return;
                }
                // Told once a device, so that a receiver the user may not read (not in the dialout
                // group) is not a mystery.
                if (told_.insert(path).second) std::fprintf(stderr, "navigator: cannot open %s: %s\n", path.c_str(), reason.c_str());
            }
        }
        if (search_.gpsdPort > 0 && answers(search_.gpsdHost, search_.gpsdPort)) {
            try {
                found_ = makeTcpSource(search_.gpsdHost, search_.gpsdPort, NetworkProtocol::Gpsd);
            } catch (const std::exception&) {
                return;
            }
            foundDevice_ = false;
            std::fprintf(stderr, "navigator: reading the receivers of gpsd on %s:%d\n", search_.gpsdHost.c_str(),
                         search_.gpsdPort);
        }
    }

    // A device that went away (unplugged) may come back under another name: the search starts
    // again. A gpsd stays: it finds its devices itself, and its source connects again by itself.
    void lost() {
        if (!foundDevice_) return;
        found_.reset();
        told_.clear();
        nextLook_ = SteadyClock::now();
        std::fprintf(stderr, "navigator: the receiver has gone; looking for one again every %g seconds\n",
                     receiverSearchSeconds);
    }

    std::string places() const {
        std::string text;
        for (const std::string& pattern : search_.devicePatterns) text += (text.empty() ? "" : ", ") + pattern;
        if (search_.gpsdPort > 0)
            text += (text.empty() ? "" : " or ") + std::string("gpsd on ") + search_.gpsdHost + ":" +
                    std::to_string(search_.gpsdPort);
        return text.empty() ? "no place" : text;
    }

    ReceiverSearch search_;
    int baud_;
    std::unique_ptr<GpsSource> found_;
    bool foundDevice_ = false;
    bool opened_ = false;
    SteadyClock::time_point nextLook_{};
    std::set<std::string> told_;
};

}  // namespace

ReceiverSearch defaultReceiverSearch() {
    // Where else to look can be given in the environment (tests point it at their own folder and
    // port): device patterns, and gpsd[:HOST[:PORT]] for a gpsd, separated by blanks.
    const char* places = std::getenv("NAVIGATOR_RECEIVER_SEARCH");
    if (!places) return {{"/dev/ttyUSB*", "/dev/ttyACM*"}, "localhost", gpsdDefaultPort};
    ReceiverSearch search;
    std::istringstream words(places);
    for (std::string word; words >> word;) {
        if (word == "gpsd" || word.rfind("gpsd:", 0) == 0) {
            GpsChoice gpsd = parseGpsChoice(word);
            search.gpsdHost = gpsd.path;
            search.gpsdPort = gpsd.port;
        } else {
            search.devicePatterns.push_back(word);
        }
    }
    return search;
}

std::unique_ptr<GpsSource> makeSearchSource(ReceiverSearch search, int baud) {
    return std::make_unique<SearchSource>(std::move(search), baud);
}

}  // namespace platform
