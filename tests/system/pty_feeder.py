# Opens a pseudo-terminal pair, sets it to 4800 baud 8N1 raw, prints the slave's path and writes
# a receiver's sentences into the master side once a second until it is stopped. With an argument
# N, the first N seconds bring the $GPRMC alone, as most receivers of today send it.
import os, sys, termios, time, tty

def sentence(body):
    checksum = 0
    for byte in body.encode():
        checksum ^= byte
    return "$%s*%02X\r\n" % (body, checksum)

master, slave = os.openpty()
tty.setraw(slave)
attributes = termios.tcgetattr(slave)
attributes[4] = attributes[5] = termios.B4800
attributes[2] = (attributes[2] & ~(termios.CSIZE | termios.PARENB | termios.CSTOPB)) | termios.CS8 | termios.CLOCAL | termios.CREAD
termios.tcsetattr(slave, termios.TCSANOW, attributes)
print(os.ttyname(slave), flush=True)
cue = sentence("GPRMB,A,0.00,R,,,,,,,,,,V,A").encode()
fix = sentence("GPRMC,093000.00,A,3512.340,N,13945.670,E,005.5,180.0,201226,,").encode()
started = time.time()
cueless_seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 0
deadline = started + 120
while time.time() < deadline:
    cycle = fix if time.time() - started < cueless_seconds else cue + fix
    # At 4800 baud the pair of sentences takes about a fifth of a second on the wire.
    for byte in cycle:
        os.write(master, bytes([byte]))
        time.sleep(1 / 480)
    time.sleep(0.8)
