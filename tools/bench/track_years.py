#!/usr/bin/env python3
"""Fills a drive folder with years of daily tracks, as a boat that records every day would leave
drive A: after a long time: for each day a track file D<YYMMDD> and a mark file SP<YYMMDD> of
1,440 records each (a record a minute, a mark a minute), each file dated the evening of its day.

    tools/bench/track_years.py FOLDER [DAYS] [LAST_DAY]

DAYS defaults to 3650 (ten years), LAST_DAY (YYYY-MM-DD) to 2026-12-19, the day before the
headless harness's clock starts. The folder is made when missing; files of the same names are
written anew.
"""
import datetime
import os
import sys

RECORDS = 1440


def track_text(day_index):
    # A slow drift out of Osaka Bay, a little different each day, in seconds of arc.
    longitude, latitude = 487200 + day_index % 97, 124500 + day_index % 89
    return "".join(f"{longitude + i},{latitude + i // 2}\r\n" for i in range(RECORDS)).encode()


def mark_text(day_index):
    longitude, latitude = 487200 + day_index % 97, 124500 + day_index % 89
    return "".join(f'{longitude + i},{latitude + i // 2},"{i // 60:02d}:{i % 60:02d}"\r\n'
                   for i in range(RECORDS)).encode()


def main():
    if len(sys.argv) < 2 or len(sys.argv) > 4:
        sys.exit(__doc__)
    folder = sys.argv[1]
    days = int(sys.argv[2]) if len(sys.argv) > 2 else 3650
    last = datetime.date.fromisoformat(sys.argv[3]) if len(sys.argv) > 3 else datetime.date(2026, 12, 19)
    os.makedirs(folder, exist_ok=True)
    for index in range(days):
        day = last - datetime.timedelta(days=index)
        stamp = datetime.datetime(day.year, day.month, day.day, 18, 0).timestamp()
        for name, text in ((f"D{day:%y%m%d}", track_text(index)), (f"SP{day:%y%m%d}", mark_text(index))):
            path = os.path.join(folder, name)
            with open(path, "wb") as out:
                out.write(text)
            os.utime(path, (stamp, stamp))


if __name__ == "__main__":
    main()
