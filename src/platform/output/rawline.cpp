// Raw 8N1 lines through termios.
#include "rawline.h"

#include <termios.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

struct LineSpeed {
    int baud;
    speed_t code;
};

// isLineSpeed and setRawLine both read this table. The error text in serialChoice spells the
// speeds out again, so the two must change together.
constexpr LineSpeed lineSpeeds[] = {
    {1200, B1200}, {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

}  // namespace

bool isLineSpeed(int baud) {
    for (const LineSpeed& speed : lineSpeeds)
        if (speed.baud == baud) return true;
    return false;
}

bool setRawLine(int fd, int baud, std::string& reason) {
    // A baud missing from the table leaves B4800 in force with no error, so the speed has to pass
    // isLineSpeed beforehand, as it does in serialChoice.
    speed_t code = B4800;
    for (const LineSpeed& speed : lineSpeeds)
        if (speed.baud == baud) code = speed.code;
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    ::cfmakeraw(&settings);
    // CSIZE covers all the data-size bits; they must be cleared before CS8 is set.
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    // A blocking read returns once one byte is there, with no timeout.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, code);
    ::cfsetospeed(&settings, code);
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace platform
