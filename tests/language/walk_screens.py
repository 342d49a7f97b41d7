#!/usr/bin/env python3
"""Walks the screens of the scenarios in both languages and compares them cell by cell.

Each scenario named runs twice through tests/run_scenario.sh: as it stands (Japanese, where its
expectations must hold) and with --lang en (its expectations, written for the Japanese screens,
left out). Before every expectation the text plane is dumped in both runs, so every screen a
scenario checks is compared: the English one must hold ASCII only (and the degree sign the
Japanese screens write) but where both screens show the same characters in the same cells
(names read from the drives' files, which stay as they are), and every digit of the Japanese
screen must stand on a digit of the English one, so each number keeps its field. A scenario that
waits for a Japanese text waits on the English run for what the table puts in its cells.

usage: walk_screens.py NAVIGATOR SCENARIO...   (scenarios relative to tests/scenarios)
"""
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

here = pathlib.Path(__file__).resolve().parent
scenarios = here.parent / "scenarios"
runner = here.parent / "run_scenario.sh"
degree = "\uff9f"  # the half-width semi-voiced mark that the screens use as the degree sign


def table():
    """(japanese, english) of every text of src/core/texts.def, the English fitted as the program
    fits it, as Shift-JIS bytes."""
    source = (here.parent.parent / "src" / "core" / "texts.def").read_text(encoding="utf-8")
    source = re.sub(r"^//.*$", "", source, flags=re.M)
    pairs = []
    pattern = r'(TEXT|FIELD|NOTE|KEY)\((\w+),\s*"((?:[^"\\]|\\.)*)",\s*"((?:[^"\\]|\\.)*)"(?:,\s*(\d+))?\)'
    for kind, _name, japanese, english, field in re.findall(pattern, source, re.S):
        ja = japanese.encode("cp932")
        en = english.encode("cp932")
        width = {"TEXT": len(ja), "FIELD": int(field or 0)}.get(kind, 0)
        pairs.append((ja, en.ljust(width)))
    return sorted(pairs, key=lambda pair: -len(pair[0]))


def english_wait(line, pairs):
    """A run-until-text line with its Japanese texts put as the English screen shows them."""
    match = re.match(r'(\s*run-until-text\s+\d+\s+\d+\s+")((?:[^"\\]|\\.)*)(".*)', line)
    if not match:
        return line
    wanted = match.group(2).encode("cp932")
    for ja, en in pairs:
        if not any(b > 127 for b in ja):
            continue
        if ja in wanted:
            wanted = wanted.replace(ja, en.ljust(len(ja)))
            continue
        core = ja.strip(b" ")
        if not core or core not in wanted:
            continue
        lead = len(ja) - len(ja.lstrip(b" "))
        wanted = wanted.replace(core, en.ljust(len(ja))[lead:lead + len(core)])
    return match.group(1) + wanted.decode("cp932") + match.group(3)


def cells(line):
    """The cells of a dumped row: a double-byte character takes two, a lone half one."""
    out = []
    for ch in line:
        if ch == "\ufffd":
            out.append(ch)
            continue
        try:
            width = len(ch.encode("cp932"))
        except UnicodeEncodeError:
            width = 2
        out.extend([ch] * width)
    return out


def instrumented(script, dumps, english):
    pairs = table()
    lines = []
    count = 0
    for line in script.read_text(encoding="utf-8").splitlines():
        stripped = line.strip()
        if stripped.startswith("# args:") and english:
            line = line + " --lang en"
        if stripped.startswith("expect-") and not stripped.startswith("expect-ended"):
            lines.append(f"dump-text {dumps}/{count:03d}.txt")
            count += 1
            if english:
                continue
        if english:
            line = english_wait(line, pairs)
        lines.append(line)
    text = "\n".join(lines) + "\n"
    if english and not re.search(r"^# args:", text, re.M):
        text = "# args: --lang en\n" + text
    if english:
        # The expected status is the Japanese run's; the English one has no expectations to fail.
        text = re.sub(r"^# exit: 1\s*$", "", text, flags=re.M)
    return text, count


def run(navigator, name, work, english):
    script = scenarios / name
    dumps = work / ("en" if english else "ja") / name.replace("/", "_")
    dumps.mkdir(parents=True)
    folder = work / "scripts" / ("en" if english else "ja") / script.parent.name
    if not folder.exists():
        shutil.copytree(script.parent, folder)
    text, count = instrumented(script, dumps, english)
    (folder / script.name).write_text(text, encoding="utf-8")
    shutil.copytree(scenarios / "shared", folder.parent / "shared", dirs_exist_ok=True)
    # The runner finds the drives of the headers under tests/scenarios beside it.
    result = subprocess.run([str(runner), navigator, str(folder / script.name)], capture_output=True, text=True)
    return result, dumps, count


def compare(name, ja_dir, en_dir):
    faults = []
    for ja_file in sorted(ja_dir.glob("*.txt")):
        en_file = en_dir / ja_file.name
        if not en_file.exists():
            faults.append(f"{name}: no English screen for {ja_file.name}")
            continue
        ja_rows = ja_file.read_text(encoding="utf-8").split("\n")[:25]
        en_rows = en_file.read_text(encoding="utf-8").split("\n")[:25]
        for row, (ja, en) in enumerate(zip(ja_rows, en_rows), start=1):
            ja_cells, en_cells = cells(ja), cells(en)
            for column, ch in enumerate(en_cells, start=1):
                same = column <= len(ja_cells) and ja_cells[column - 1] == ch
                if ord(ch) > 127 and ch != degree and not same:
                    faults.append(f"{name} {ja_file.stem} row {row} col {column}: {ch!r} on the English screen: {en!r}")
                    break
            for column, ch in enumerate(ja_cells, start=1):
                if ch.isascii() and ch.isdigit():
                    other = en_cells[column - 1] if column <= len(en_cells) else " "
                    if not (other.isascii() and other.isdigit()):
                        faults.append(f"{name} {ja_file.stem} row {row} col {column}: digit {ch!r} on the Japanese "
                                      f"screen, {other!r} on the English one\n  ja {ja!r}\n  en {en!r}")
                        break
    return faults


def main():
    navigator, names = sys.argv[1], sys.argv[2:]
    faults = []
    screens = 0
    with tempfile.TemporaryDirectory() as temporary:
        work = pathlib.Path(temporary)
        for name in names:
            ja, ja_dir, count = run(navigator, name, work, english=False)
            if ja.returncode != 0:
                faults.append(f"{name}: the Japanese run failed:\n{ja.stdout}{ja.stderr}")
                continue
            en, en_dir, _ = run(navigator, name, work, english=True)
            if en.returncode != 0:
                faults.append(f"{name}: the English run failed:\n{en.stdout}{en.stderr}")
            faults += compare(name, ja_dir, en_dir)
            screens += count
    for fault in faults:
        print(fault)
    print(f"{len(names)} scenarios, {screens} screens in each language, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
