#!/usr/bin/env python3
"""Prints the sentences of the AIS scenarios beside this script: position reports (type 1) and
static data (type 5) of made-up vessels, and RMC fixes of the own ship, with their checksums.

    made_targets.py            the sentences of the scenarios, with comments
    made_targets.py --many     many_targets.nmea: 700 vessels in a square round the own ship
    made_targets.py --alarms   the sentences of tests/scenarios/alarms
    made_targets.py --marina   tests/scenarios/alarms/marina_exit.nmea: a marina left at 3 knots

The own ship starts at 34°40.000'N 135°00.000'E. One nautical mile is a minute of latitude, and
1.2163 minutes of longitude at that latitude.
"""

ALPHABET = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_ !\"#$%&'()*+,-./0123456789:;<=>?"
EAST_MINUTES_PER_MILE = 1.2163


def checksum(body):
    value = 0
    for c in body:
        value ^= ord(c)
    return "%02X" % value


def armour(bits):
    fill = (6 - len(bits) % 6) % 6
    bits += "0" * fill
    values = (int(bits[i:i + 6], 2) for i in range(0, len(bits), 6))
    return "".join(chr(v + 48 if v < 40 else v + 56) for v in values), fill


def field(value, width):
    return format(value & ((1 << width) - 1), "0%db" % width)


def text(value, characters):
    return "".join(field(ALPHABET.index(c), 6) for c in value.ljust(characters, "@"))


def vdm(bits, sequence=""):
    payload, fill = armour(bits)
    pieces = [payload[i:i + 60] for i in range(0, len(payload), 60)]
    lines = []
    for number, piece in enumerate(pieces, 1):
        body = "AIVDM,%d,%d,%s,A,%s,%d" % (len(pieces), number, sequence if len(pieces) > 1 else "", piece,
                                          fill if number == len(pieces) else 0)
        lines.append("!%s*%s" % (body, checksum(body)))
    return lines


def position_report(mmsi, latitude_minutes, longitude_minutes, speed_knots, course, heading):
    bits = field(1, 6) + field(0, 2) + field(mmsi, 30) + field(0, 4) + field(-128, 8)
    bits += field(round(speed_knots * 10), 10) + field(1, 1)
    bits += field(round(longitude_minutes * 10000), 28) + field(round(latitude_minutes * 10000), 27)
    bits += field(round(course * 10), 12) + field(heading, 9) + field(60, 6) + field(0, 2) + field(0, 3)
    bits += field(0, 1) + field(0, 19)
    return vdm(bits)


def static_report(mmsi, name, call_sign, ship_type):
    bits = field(5, 6) + field(0, 2) + field(mmsi, 30) + field(0, 2) + field(0, 30) + text(call_sign, 7)
    bits += text(name, 20) + field(ship_type, 8) + field(20, 9) + field(10, 9) + field(3, 6) + field(3, 6)
    bits += field(1, 4) + field(0, 4) + field(0, 5) + field(0, 5) + field(0, 6) + field(40, 8) + text("KOBE", 20)
    bits += field(0, 1) + field(0, 1)
    return vdm(bits, sequence="1")


def class_b_report(mmsi, latitude_minutes, longitude_minutes):
    """A class B position report without speed, course or heading."""
    bits = field(18, 6) + field(0, 2) + field(mmsi, 30) + field(0, 8) + field(1023, 10) + field(0, 1)
    bits += field(round(longitude_minutes * 10000), 28) + field(round(latitude_minutes * 10000), 27)
    bits += field(3600, 12) + field(511, 9) + field(60, 6) + field(0, 2) + field(1, 1) + field(0, 5)
    bits += field(0, 1) + field(0, 20)
    return vdm(bits)


def aid_report(mmsi, name, latitude_minutes, longitude_minutes):
    bits = field(21, 6) + field(0, 2) + field(mmsi, 30) + field(5, 5) + text(name, 20) + field(1, 1)
    bits += field(round(longitude_minutes * 10000), 28) + field(round(latitude_minutes * 10000), 27)
    bits += field(0, 30) + field(1, 4) + field(60, 6) + field(0, 1) + field(0, 8) + field(0, 1) + field(0, 1)
    bits += field(0, 1) + field(0, 1)
    return vdm(bits)


def rmc(second, latitude_minutes, longitude_minutes, speed_knots, course):
    latitude = "%02d%06.3f" % divmod(latitude_minutes, 60)
    longitude = "%03d%06.3f" % divmod(longitude_minutes, 60)
    body = "GPRMC,0900%02d,A,%s,N,%s,E,%.1f,%s,201226,,,A" % (second, latitude, longitude, speed_knots, course)
    return "$%s*%s" % (body, checksum(body))


def main():
    own_latitude, own_longitude = 34 * 60 + 40, 135 * 60
    print("# Own ship, 10 knots east, one fix a second:")
    for second in range(0, 4):
        print(rmc(second, own_latitude, own_longitude + second * 10 / 3600 * EAST_MINUTES_PER_MILE, 10.0, "90.0"))
    print("# Own ship stopped, then drifting at 0.4 knots, then under way at 0.8:")
    print(rmc(0, own_latitude, own_longitude, 0.0, ""))
    print(rmc(1, own_latitude, own_longitude, 0.4, "90.0"))
    print(rmc(2, own_latitude, own_longitude, 0.8, "90.0"))
    print("# 431000001 CROSSER ONE: a mile north and a mile east, 10 knots south (meets the own ship")
    print("# under way in 6 minutes):")
    for line in position_report(431000001, own_latitude + 1, own_longitude + EAST_MINUTES_PER_MILE, 10.0, 180.0, 181):
        print(line)
    for line in static_report(431000001, "CROSSER ONE", "JA1234", 70):
        print(line)
    print("# 431000002: a mile south and two miles east, 10 knots north (passes 0.71 miles ahead")
    print("# in 9 minutes):")
    for line in position_report(431000002, own_latitude - 1, own_longitude + 2 * EAST_MINUTES_PER_MILE, 10.0, 0.0, 511):
        print(line)
    print("# 431000003: a mile north of the own ship, 10 knots south (meets the ship stopped there):")
    for line in position_report(431000003, own_latitude + 1, own_longitude, 10.0, 180.0, 180):
        print(line)

    print("# The list's vessels, nearest first: an aid to navigation half a mile west, 431000017 0.7")
    print("# miles south (to be lost), 431000011 to 431000015 one to five miles north, still or")
    print("# moving, and 431000016 with a name and no position:")
    for line in aid_report(993100001, "NORTH BUOY", own_latitude, own_longitude - 0.5 * EAST_MINUTES_PER_MILE):
        print(line)
    for line in position_report(431000017, own_latitude - 0.7, own_longitude, 2.0, 270.0, 270):
        print(line)
    for miles in range(1, 6):
        moving = miles % 2 == 0
        for line in position_report(431000010 + miles, own_latitude + miles, own_longitude, 6.0 if moving else 0.0,
                                    45.0 if moving else 360.0, 511):
            print(line)
    for line in static_report(431000016, "NO POSITION", "JA5678", 37):
        print(line)

    print("# 338000001, class B, three miles west, sends no speed, course or heading:")
    for line in class_b_report(338000001, own_latitude, own_longitude - 3 * EAST_MINUTES_PER_MILE):
        print(line)

    print("# For the chart that follows the own ship: the own ship 14 minutes of longitude east, and")
    print("# 431000021 still a mile north of it:")
    print(rmc(1, own_latitude, own_longitude + 14, 10.0, "90.0"))
    for line in position_report(431000021, own_latitude + 1, own_longitude + 14, 0.0, 360.0, 90):
        print(line)

    print("# For commands started from the list: the own ship at the home harbour of drives/follow, and")
    print("# 431000031 still a mile south of it:")
    home_latitude, home_longitude = 34 * 60 + 40.5, 135 * 60 + 31.58
    print(rmc(0, home_latitude, home_longitude, 0.0, ""))
    for line in position_report(431000031, home_latitude - 1, home_longitude, 0.0, 360.0, 90):
        print(line)


def report(mmsi, north, east, speed_knots, course, status=0):
    """A class A position report `north` and `east` nautical miles from the own ship's start,
    with its navigational status (1 at anchor, 5 moored, 14 AIS-SART active)."""
    own_latitude, own_longitude = 34 * 60 + 40, 135 * 60
    bits = field(1, 6) + field(0, 2) + field(mmsi, 30) + field(status, 4) + field(-128, 8)
    bits += field(round(speed_knots * 10), 10) + field(1, 1)
    bits += field(round((own_longitude + east * EAST_MINUTES_PER_MILE) * 10000), 28)
    bits += field(round((own_latitude + north) * 10000), 27)
    bits += field(round(course * 10), 12) + field(511 if mmsi != 431000041 else 270, 9) + field(60, 6)
    bits += field(0, 2) + field(0, 3) + field(0, 1) + field(0, 19)
    return vdm(bits)


def alarms():
    """The sentences of tests/scenarios/alarms."""
    own_latitude, own_longitude = 34 * 60 + 40, 135 * 60
    print("# Own ship ghosting at 0.4 knots, at 3 knots and at 5 knots:")
    print(rmc(0, own_latitude, own_longitude, 0.4, "90.0"))
    print(rmc(0, own_latitude, own_longitude, 3.0, "0.0"))
    print(rmc(0, own_latitude, own_longitude, 5.0, "0.0"))
    print("# 431000041: a mile east, 10 knots west, straight for the own ship:")
    print(*report(431000041, 0, 1, 10, 270))
    print("# The marina: six moored boats, one at anchor drifting at 0.8 knots, one still at 0.2:")
    for i in range(6):
        print(*report(431000050 + i, 0.02 * (i + 1), 0.01 if i % 2 else -0.01, 0.3 if i % 3 else 0.0, 180, 5))
    print(*report(431000060, 0.05, 0, 0.8, 180, 1))
    print(*report(431000061, 0.08, 0, 0.2, 90, 0))
    print("# A search and rescue aircraft (type 9) half a mile north and west, 120 knots east, at 300 m:")
    bits = field(9, 6) + field(0, 2) + field(111431001, 30) + field(300, 12) + field(120, 10) + field(1, 1)
    bits += field(round((own_longitude - 0.5 * EAST_MINUTES_PER_MILE) * 10000), 28)
    bits += field(round((own_latitude + 0.5) * 10000), 27) + field(900, 12) + field(60, 6) + field(0, 8)
    bits += field(1, 1) + field(0, 3) + field(0, 1) + field(0, 1) + field(0, 20)
    print(*vdm(bits))
    print("# An AIS-SART half a mile north and 0.3 miles east, and its safety text:")
    print(*report(970123456, 0.5, 0.3, 0, 0, 14))
    print(*vdm(field(14, 6) + field(0, 2) + field(970123456, 30) + field(0, 2) + text("SART ACTIVE", 11)))


def class_b_still(mmsi, north, east, speed_knots):
    """A class B position report `north` and `east` nautical miles from the own ship's start."""
    own_latitude, own_longitude = 34 * 60 + 40, 135 * 60
    bits = field(18, 6) + field(0, 2) + field(mmsi, 30) + field(0, 8) + field(round(speed_knots * 10), 10) + field(1, 1)
    bits += field(round((own_longitude + east * EAST_MINUTES_PER_MILE) * 10000), 28)
    bits += field(round((own_latitude + north) * 10000), 27)
    bits += field(3600, 12) + field(511, 9) + field(60, 6) + field(0, 2) + field(1, 1) + field(0, 5)
    bits += field(0, 1) + field(0, 20)
    return vdm(bits)


def marina():
    """tests/scenarios/alarms/marina_exit.nmea: ten minutes of leaving a marina at 3 knots north
    up a fairway between two rows of 22 moored boats, 18 m either side of the own ship's track
    (class A moored by their status, class B lying still at up to 0.3 knots), each reporting
    every 3 minutes. Each second is 120 bytes on the wire (a fix, at most one report, and blanks),
    so at a quarter of 4800 baud it takes its second."""
    own_latitude, own_longitude = 34 * 60 + 40, 135 * 60
    boats = []
    for i in range(44):
        north, east = 0.05 + (i // 2) * 0.02, 0.01 if i % 2 else -0.01
        if i % 4 < 2:
            boats.append(report(431000100 + i, north, east, 0.0 if i % 3 else 0.2, 0, 5))
        else:
            boats.append(class_b_still(338000100 + i, north, east, (i % 4) / 10))
    for second in range(600):
        block = rmc(second % 60, own_latitude + second * 3 / 3600, own_longitude, 3.0, "0.0")
        block = block.replace("GPRMC,0900", "GPRMC,09%02d" % (second // 60), 1)
        body = block[1:block.index("*")]
        block = "$%s*%s\r\n" % (body, checksum(body))
        for i, lines in enumerate(boats):
            if second % 180 == (i * 4) % 180:
                block += "".join(line + "\r\n" for line in lines)
        assert len(block) <= 118, len(block)
        block += " " * (118 - len(block)) + "\r\n"
        sys.stdout.write(block)


def many():
    """700 still vessels, 1 to 700 tenths of a mile east of the own ship's meridian, for the pages of
    the list (117 of them)."""
    own_latitude, own_longitude = 34 * 60 + 40, 135 * 60
    for i in range(1, 701):
        for line in position_report(432000000 + i, own_latitude + 0.5, own_longitude + i / 10 * EAST_MINUTES_PER_MILE,
                                    0.0, 360.0, 511):
            print(line, end="\r\n")


import sys

if __name__ == "__main__":
    if sys.argv[1:] == ["--many"]:
        many()
    elif sys.argv[1:] == ["--marina"]:
        marina()
    elif sys.argv[1:] == ["--alarms"]:
        alarms()
    else:
        main()
