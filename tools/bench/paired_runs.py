#!/usr/bin/env python3
"""Runs two commands in turn, for tools/bench/compare.sh: PAIRS pairs, command A first in odd pairs
and command B first in even ones, so that neither always has the warmer cache. For each run it writes
the wall time (a monotonic clock read around the start and the reaping of the child) and the CPU
time (user and system seconds of the finished child, as the kernel accounts them, to the
microsecond) as "WALL_NS CPU_NS", a line a run, pair by pair, to OUT.a and OUT.b.

    tools/bench/paired_runs.py PAIRS OUT -- COMMAND_A ... -- COMMAND_B ...

The commands' standard input is empty and their output is thrown away. A run that exits with a
status other than 0 stops it with the command's status.
"""
import os
import subprocess
import sys
import time


def run(command):
    start = time.monotonic_ns()
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic_ns() - start
    # Reaped here: Popen must not wait for it again.
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"paired_runs: {command[0]} exited with {child.returncode}")
    return wall, round((usage.ru_utime + usage.ru_stime) * 1e9)


def main():
    arguments = sys.argv[1:]
    if len(arguments) < 6 or arguments[2] != "--" or arguments[3:].count("--") != 1:
        sys.exit(__doc__)
    pairs, out = int(arguments[0]), arguments[1]
    split = arguments.index("--", 3)
    commands = {"a": arguments[3:split], "b": arguments[split + 1:]}
    if not commands["a"] or not commands["b"]:
        sys.exit(__doc__)
    lines = {"a": [], "b": []}
    for pair in range(1, pairs + 1):
        for name in ("a", "b") if pair % 2 else ("b", "a"):
            wall, cpu = run(commands[name])
            lines[name].append(f"{wall} {cpu}\n")
    for name, text in lines.items():
        with open(f"{out}.{name}", "w") as file:
            file.writelines(text)


if __name__ == "__main__":
    main()
