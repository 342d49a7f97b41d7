#!/usr/bin/env python3
"""Writes AIS sentences made from random fields, the same every time, to standard output.

    made_ais.py [COUNT]

The recorded logs hold no extended class B reports (type 19), no aid to navigation with a name
extension, few vessels west or south, and few names with the odd characters of the six-bit
alphabet. These sentences have all of them, in every field's whole range (the "not available"
values among them): messages of types 1, 2, 3, 4, 5, 9, 14, 18, 19, 21 and 24 (both parts, auxiliary
craft too), in one sentence or, when long, in fragments of 40 characters.
"""
import random
import sys

ALPHABET = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_ !\"#$%&'()*+,-./0123456789:;<=>?"


class Bits:
    def __init__(self):
        self.bits = ""

    def number(self, value, width):
        self.bits += format(value & ((1 << width) - 1), "0%db" % width)
        return self

    def text(self, value, characters):
        for c in value.ljust(characters, "@"):
            self.number(ALPHABET.index(c), 6)
        return self


def armour(bits):
    fill = (6 - len(bits) % 6) % 6
    bits += "0" * fill
    characters = "".join(chr(v + 48 if v < 40 else v + 56) for v in (int(bits[i:i + 6], 2) for i in range(0, len(bits), 6)))
    return characters, fill


def sentence(body):
    checksum = 0
    for c in body:
        checksum ^= ord(c)
    return "!%s*%02X" % (body, checksum)


def some_text(rng, longest):
    return "".join(rng.choice(ALPHABET[1:]) for _ in range(rng.randint(0, longest)))


def messages(rng):
    """The bits of one message, or of the two parts of a class B static data report."""
    mmsi = rng.randint(1, (1 << 30) - 1)
    lon, lat = rng.randint(-(1 << 27), (1 << 27) - 1), rng.randint(-(1 << 26), (1 << 26) - 1)
    kind = rng.choice([1, 2, 3, 4, 5, 9, 14, 18, 19, 21, 24])
    b = Bits()

    def movement_and_position():
        speed, course, heading = rng.randint(0, 1023), rng.randint(0, 4095), rng.randint(0, 511)
        b.number(speed, 10).number(rng.randint(0, 1), 1).number(lon, 28).number(lat, 27)
        b.number(course, 12).number(heading, 9).number(rng.randint(0, 63), 6)

    if kind in (1, 2, 3):
        b.number(kind, 6).number(rng.randint(0, 3), 2).number(mmsi, 30).number(rng.randint(0, 15), 4)
        b.number(rng.randint(0, 255), 8)
        movement_and_position()
        b.number(rng.randint(0, (1 << 25) - 1), 25)
    elif kind == 9:
        # A search and rescue aircraft: altitude, speed in knots, no heading.
        b.number(9, 6).number(0, 2).number(mmsi, 30).number(rng.randint(0, 4095), 12).number(rng.randint(0, 1023), 10)
        b.number(rng.randint(0, 1), 1).number(lon, 28).number(lat, 27).number(rng.randint(0, 4095), 12)
        b.number(rng.randint(0, 63), 6).number(0, 8).number(rng.randint(0, 1), 1).number(0, 3).number(0, 1)
        b.number(0, 1).number(0, 20)
    elif kind == 14:
        # A safety-related broadcast, of a SART or of anyone.
        if rng.random() < 0.5:
            mmsi = rng.choice([970, 972, 974]) * 1000000 + rng.randint(0, 999999)
        text = rng.choice(["SART ACTIVE", "SART TEST", "MOB ACTIVE", "EPIRB TEST", some_text(rng, 40)])
        b.number(14, 6).number(0, 2).number(mmsi, 30).number(0, 2).text(text, len(text))
    elif kind == 18:
        b.number(18, 6).number(0, 2).number(mmsi, 30).number(0, 8)
        movement_and_position()
        b.number(rng.randint(0, (1 << 29) - 1), 29)
    elif kind == 19:
        b.number(19, 6).number(0, 2).number(mmsi, 30).number(0, 8)
        movement_and_position()
        b.number(0, 4).text(some_text(rng, 20), 20).number(rng.randint(0, 255), 8)
        b.number(rng.randint(0, 511), 9).number(rng.randint(0, 511), 9).number(rng.randint(0, 63), 6).number(rng.randint(0, 63), 6)
        b.number(rng.randint(0, 2047), 11)
    elif kind == 21:
        name = some_text(rng, 20)
        b.number(21, 6).number(0, 2).number(mmsi, 30).number(rng.randint(0, 31), 5).text(name, 20)
        b.number(rng.randint(0, 1), 1).number(lon, 28).number(lat, 27).number(rng.randint(0, (1 << 30) - 1), 30)
        b.number(0, 4).number(rng.randint(0, 63), 6).number(0, 13)
        if len(name) == 20:
            extension = some_text(rng, 14)
            b.text(extension, len(extension))
    elif kind == 24:
        # Part A, then mostly part B of the same vessel (some of them auxiliary craft).
        if rng.random() < 0.3:
            mmsi = 980000000 + rng.randint(0, 9999999)
        part_a = Bits().number(24, 6).number(0, 2).number(mmsi, 30).number(0, 2).text(some_text(rng, 20), 20).bits
        if rng.random() < 0.2:
            mmsi = rng.randint(1, (1 << 30) - 1)
        b.number(24, 6).number(0, 2).number(mmsi, 30).number(1, 2).number(rng.randint(0, 255), 8)
        b.text(some_text(rng, 7), 7).text(some_text(rng, 7), 7).number(rng.randint(0, (1 << 30) - 1), 30).number(0, 8)
        return [part_a, b.bits]
    elif kind == 5:
        b.number(5, 6).number(0, 2).number(mmsi, 30).number(0, 2).number(rng.randint(0, (1 << 30) - 1), 30)
        b.text(some_text(rng, 7), 7).text(some_text(rng, 20), 20).number(rng.randint(0, 255), 8)
        b.number(rng.randint(0, 511), 9).number(rng.randint(0, 511), 9).number(rng.randint(0, 63), 6).number(rng.randint(0, 63), 6)
        b.number(0, 4).number(0, 20).number(0, 8).text(some_text(rng, 20), 20).number(0, 2)
    else:
        b.number(4, 6).number(0, 2).number(mmsi, 30).number(0, 130)
    return [b.bits]


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 400
    rng = random.Random(25)
    for index in range(count):
        for bits in messages(rng):
            characters, fill = armour(bits)
            if len(characters) <= 60:
                print(sentence("AIVDM,1,1,,A,%s,%d" % (characters, fill)))
                continue
            pieces = [characters[i:i + 40] for i in range(0, len(characters), 40)]
            for number, piece in enumerate(pieces, 1):
                print(sentence("AIVDM,%d,%d,%d,B,%s,%d" % (len(pieces), number, index % 10, piece,
                                                          fill if number == len(pieces) else 0)))


if __name__ == "__main__":
    main()
