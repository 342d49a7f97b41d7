// Raw 8N1 lines through termios.
#include "rawline.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace platform {

namespace {

// The speeds a tty can be set to, by their bits a second.
struct LineSpeed {
    int baud;
    speed_t code;
};
constexpr LineSpeed lineSpeeds[] = {
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300}, {600, B600},
    {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
#ifdef B460800
    {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600}, {1000000, B1000000},
    {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000},
    {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
#endif
};

std::optional<speed_t> speedCode(int baud) {
    for (const LineSpeed& speed : lineSpeeds)
        if (speed.baud == baud) return speed.code;
    return std::nullopt;
}

int baudOf(speed_t code) {
    for (const LineSpeed& speed : lineSpeeds)
        if (speed.code == code) return speed.baud;
    return 0;
}

// Lines handed over whole, ended by LF or CR, with no byte edited: no erase, kill, end of file,
// signal or flow control character, and no translation of CR and LF (cfmakeraw has cleared those
// flags).
void takeLineByLine(termios& settings) {
    settings.c_lflag |= ICANON;
    for (int special : {VINTR, VQUIT, VERASE, VKILL, VEOF, VEOL, VEOL2, VSTART, VSTOP, VSUSP, VREPRINT, VDISCARD,
                        VWERASE, VLNEXT})
        settings.c_cc[special] = _POSIX_VDISABLE;
    settings.c_cc[VEOL] = '\r';
}

LineSetUp refused(int baud, std::string& reason, const std::string& why) {
    reason = "the tty does not take " + std::to_string(baud) + " baud" + why;
    return LineSetUp::SpeedRefused;
}

}  // namespace

bool isLineSpeed(int baud) { return speedCode(baud).has_value(); }

LineSetUp setRawLine(int fd, int baud, LineMode mode, std::string& reason) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        reason = std::strerror(errno);
        return LineSetUp::Failed;
    }
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    if (mode == LineMode::LineByLine) {
        takeLineByLine(settings);
    } else {
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
    }
    const std::optional<speed_t> speed = speedCode(baud);
    if (!speed || ::cfsetispeed(&settings, *speed) != 0 || ::cfsetospeed(&settings, *speed) != 0)
        return refused(baud, reason, " (a serial line runs at 4800, 9600, 19200, 38400, 57600, 115200...)");
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        if (errno == EINVAL) return refused(baud, reason, "");
        reason = std::strerror(errno);
        return LineSetUp::Failed;
    }
    termios taken{};
    if (::tcgetattr(fd, &taken) == 0 && ::cfgetispeed(&taken) != *speed)
        return refused(baud, reason, " (it stays at " + std::to_string(baudOf(::cfgetispeed(&taken))) + ")");
    return LineSetUp::Done;
}

}  // namespace platform
