/*
 * Copies received bytes through piece by piece, cutting each line at the bound and swallowing the
 * rest up to its line end. The state of an unfinished line is kept between calls, so pieces may be
 * split anywhere. Heavy dropping sets a time before which the caller should not read; nothing here
 * sleeps.
 */
#include "linebound.h"

#include <algorithm>

namespace platform {

namespace {

// A source that has dropped this much of one line rests this long: a flood is taken at a few
// megabytes a second at most, a fraction of a core.
constexpr std::size_t bytesBetweenRests = 64 * 1024;
constexpr double restSeconds = 0.02;

bool endsLine(char byte) { return byte == '\r' || byte == '\n'; }

}  // namespace

void LineBound::pass(const char* data, std::size_t size, std::string& out) {
    std::size_t i = 0;
    // The CR of a dropped line was the last byte of an earlier call; its LF, passed on, would make
    // an empty line.
    if (dropLineFeed_ && size > 0) {
        dropLineFeed_ = false;
        if (data[0] == '\n') i = 1;
    }
    while (i < size) {
        const char* end = std::find_if(data + i, data + size, endsLine);
        const std::size_t run = static_cast<std::size_t>(end - (data + i));
        if (dropping_) {
            dropped_ += run;
            if (end == data + size) break;
            dropping_ = false;
            length_ = 0;
            i += run + 1;
            if (*end == '\r') {
                if (i < size) {
                    if (data[i] == '\n') ++i;
                } else {
                    dropLineFeed_ = true;
                }
            }
            continue;
        }
        const std::size_t room = longestReceiverLine - length_;
        if (run <= room && end != data + size) {
            out.append(data + i, run + 1);
            length_ = 0;
            i += run + 1;
            continue;
        }
        if (run <= room) {
            out.append(data + i, run);
            length_ += run;
            break;
        }
        // With 1500 bytes before the line end, 1024 go out here and the next turn drops 476. After
        // earlier pieces room may be 0.
        out.append(data + i, room);
        out.append("\r\n");
        dropping_ = true;
        i += room;
    }
    if (dropped_ >= bytesBetweenRests) {
        dropped_ = 0;
        restUntil_ = pointAfter(SteadyClock::now(), restSeconds);
    }
}

// A rest already begun goes on: restUntil_ is left alone.
void LineBound::reset() {
    length_ = 0;
    dropping_ = false;
    dropLineFeed_ = false;
    dropped_ = 0;
}

}  // namespace platform
