# A receiver of today reporting once a second, for the window tests: the report of second k stands
# at 34 40.000 N, longitude 135 00 E plus k minutes, so that every second shows another longitude.
#   one_hertz.py pictures WORK SECONDS SCRIPT   the same reports as a recorded log (WORK/reports.nmea,
#                                              480 bytes a second) and a harness script SCRIPT that
#                                              takes a screenshot WORK/reference-K.png of each second K
#   one_hertz.py feed                          a pseudo-terminal at 4800 baud, its path printed, fed a
#                                              report at the start of every second
import os
import sys
import termios
import time
import tty


def sentence(body):
    checksum = 0
    for byte in body.encode():
        checksum ^= byte
    return "$%s*%02X\r\n" % (body, checksum)


def report(k):
    return sentence("GNRMC,09%02d%02d.00,A,3440.000,N,%03d%02d.000,E,5.0,90.0,201226,,,A"
                    % (k // 60, k % 60, 135 + k // 60, k % 60))


def pictures(work, seconds, script_path):
    lines = ["\r\n" * 240]
    for k in range(seconds + 10):
        lines.append(report(k) + "\r\n" * ((480 - len(report(k))) // 2))
    with open(os.path.join(work, "reports.nmea"), "w", newline="") as log:
        log.write("".join(lines))
    script = ["key RETURN", "run-until-fix 1 3"]
    for k in range(1, seconds + 10):
        script += ["run-until-fix 1 1.5", "screenshot %s/reference-%d.png" % (work, k)]
    with open(script_path, "w") as out:
        out.write("\n".join(script) + "\n")


def feed():
    master, slave = os.openpty()
    tty.setraw(slave)
    attributes = termios.tcgetattr(slave)
    attributes[4] = attributes[5] = termios.B4800
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    print(os.ttyname(slave), flush=True)
    start = time.monotonic()
    for k in range(200):
        time.sleep(max(0, start + k - time.monotonic()))
        for byte in report(k).encode():
            os.write(master, bytes([byte]))
            time.sleep(1 / 480)


if sys.argv[1] == "pictures":
    pictures(sys.argv[2], int(sys.argv[3]), sys.argv[4])
else:
    feed()
