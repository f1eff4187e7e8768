#!/usr/bin/env python3
"""Holds the program's folders to their order: no include points back up.

    check_include_direction.py [SRC]     check apps/vokari/src (or SRC); exit 1 on any fault
    check_include_direction.py --self-test run the table of small trees

FLOORS lists the program's folders from the composition root down to the settings everyone reads;
a file may include its own floor's files and those of the floors below. A fault is an include of a
file on a higher floor, or a source in a folder that stands on no floor (a new folder takes its
place in the list, so its direction is decided once, here).

ONE_WAY holds the program's folders as wholes, a feature's window/ with it: of each pair, the second
never includes anything of the first, even where the floors alone would let one of its subfolders.
"""
from __future__ import annotations

import re
import sys
import tempfile
from collections import Counter
from pathlib import Path

# The window's feature folders sit above the shell they share, and that above the engine's side
# of the features.
FLOORS = [
    {"main.cpp", "startup"},
    {"venue/window"},
    {"service"},
    {"account"},
    {"settings_window"},
    {"voices/window"},
    {"devices/window"},
    {"setup"},
    {"session/window"},
    {"history"},
    {"shell"},
    {"venue"},
    {"voices"},
    {"session"},
    {"rtc_meeting"},
    {"devices", "cables"},
    {"settings"},
    {"records"},
]

# (upper, lower): the lower folder knows nothing of the upper one. The shell carries the device
# rows as plain records and none of the session's texts, so the features' windows stand on it; the
# settings every folder reads include nothing of the window, the settings page's handlers stand
# beside them in their own folder; the voice pickers are the voices' own; the meeting shows the
# history's lists again through the handler context. The voices play their clips on the devices,
# the device window runs the cable set-up, and the start click reads the voice it sets aside from
# the settings alone, so none of the three reaches back round.
ONE_WAY = [
    ("devices", "shell"),
    ("session", "shell"),
    ("devices", "settings"),
    ("session", "settings"),
    ("setup", "settings"),
    ("shell", "settings"),
    ("voices", "settings"),
    ("settings_window", "settings"),
    ("settings_window", "voices"),
    ("history", "session"),
    ("voices", "devices"),
    ("devices", "setup"),
    ("voices", "setup"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SUFFIXES = (".cpp", ".hpp")


def floor_of(rel: Path, floors: list[set[str]]) -> int | None:
    folder = rel.parent.as_posix()
    key = rel.name if folder == "." and rel.name.startswith("main.") else folder
    for i, floor in enumerate(floors):
        if key in floor:
            return i
    return None


def sources(src: Path) -> list[Path]:
    return sorted(p for p in src.rglob("*") if p.is_file() and p.suffix in SUFFIXES)


def includes(src: Path) -> list[tuple[Path, Path]]:
    """Each include of a file that is there, as (including file, included file), both relative to src."""
    found: list[tuple[Path, Path]] = []
    root = src.resolve()
    for path in sources(src):
        rel = path.relative_to(src)
        for inc in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target = next((t for t in (src / inc, path.parent / inc) if t.is_file()), None)
            if target is not None:
                found.append((rel, target.resolve().relative_to(root)))
    return found


def upward_includes(src: Path, floors: list[set[str]] = FLOORS) -> tuple[list[str], Counter]:
    """The includes that point up, as "file -> included" lines, and their folder arrows."""
    found: list[str] = []
    arrows: Counter = Counter()
    for rel, there_rel in includes(src):
        here, there = floor_of(rel, floors), floor_of(there_rel, floors)
        if here is not None and there is not None and there < here:
            found.append(f"{rel.as_posix()} -> {there_rel.as_posix()}")
            arrows[(rel.parent.as_posix(), there_rel.parent.as_posix())] += 1
    return found, arrows


def top_folder(rel: Path) -> str:
    return rel.parts[0] if len(rel.parts) > 1 else rel.name


def crossings(src: Path, one_way: list[tuple[str, str]] = ONE_WAY) -> list[str]:
    """The includes from a lower folder of ONE_WAY into its upper one, as "file -> included" lines."""
    banned = {(lower, upper) for upper, lower in one_way}
    return [f"{rel.as_posix()} -> {there_rel.as_posix()}" for rel, there_rel in includes(src)
            if (top_folder(rel), top_folder(there_rel)) in banned]


def unplaced(src: Path, floors: list[set[str]] = FLOORS) -> list[str]:
    return sorted({p.relative_to(src).parent.as_posix() or p.name for p in sources(src)
                   if floor_of(p.relative_to(src), floors) is None})


def faults(src: Path, floors: list[set[str]] = FLOORS) -> list[str]:
    ups, _ = upward_includes(src, floors)
    across = [c for c in crossings(src) if c not in ups]
    return ([f"an include back up: {u}" for u in ups] + [f"an include against a one-way pair: {c}" for c in across]
            + [f"a folder on no floor: {f}" for f in unplaced(src, floors)])


# Small trees: files and their includes, with the faults the check reports on them.
CASES = [
    ("a lower folder's include", {"shell/a.hpp": ["settings/b.hpp"], "settings/b.hpp": []}, 0),
    ("the same floor", {"devices/a.cpp": ["cables/b.hpp"], "cables/b.hpp": []}, 0),
    ("its own folder, by a relative name", {"shell/a.cpp": ["a.hpp"], "shell/a.hpp": []}, 0),
    ("an include back up", {"settings/b.hpp": ["shell/a.hpp"], "shell/a.hpp": []}, 1),
    ("the root from below", {"session/a.cpp": ["startup/b.hpp"], "startup/b.hpp": []}, 1),
    ("a folder on no floor", {"newfeature/a.cpp": ["settings/b.hpp"], "settings/b.hpp": []}, 1),
    ("a header that is not there", {"settings/b.hpp": ["shell/gone.hpp"]}, 0),
    ("a feature's window on the shell", {"devices/window/a.cpp": ["shell/b.hpp"], "shell/b.hpp": []}, 0),
    ("the shell on the plain records", {"shell/a.hpp": ["records/b.hpp"], "records/b.hpp": []}, 0),
    ("the shell reaching into the devices", {"shell/a.hpp": ["devices/b.hpp"], "devices/b.hpp": []}, 1),
    ("the shell reaching into the session", {"shell/a.hpp": ["session/b.hpp"], "session/b.hpp": []}, 1),
    ("the settings page on the shell", {"settings_window/a.cpp": ["shell/b.hpp"], "shell/b.hpp": []}, 0),
    ("a window under the settings again", {"settings/window/a.cpp": ["shell/b.hpp"], "shell/b.hpp": []}, 2),
    ("the voices reaching the settings page", {"voices/window/a.cpp": ["settings_window/b.hpp"],
                                               "settings_window/b.hpp": []}, 1),
    ("the meeting reaching the history", {"session/window/a.cpp": ["history/b.hpp"], "history/b.hpp": []}, 1),
    ("the start click reaching the voices", {"setup/a.cpp": ["voices/b.hpp"], "voices/b.hpp": []}, 1),
    ("the devices reaching the voices", {"devices/a.cpp": ["voices/b.hpp"], "voices/b.hpp": []}, 1),
    ("the cable set-up reaching the devices", {"setup/a.cpp": ["devices/b.hpp"], "devices/b.hpp": []}, 1),
    ("the device window on the cable set-up", {"devices/window/a.cpp": ["setup/b.hpp"], "setup/b.hpp": []}, 0),
]


def case_faults(files: dict[str, list[str]]) -> list[str]:
    """The faults of a small tree written from `files` (each file with the names it includes)."""
    with tempfile.TemporaryDirectory() as d:
        src = Path(d)
        for rel, includes in files.items():
            (src / rel).parent.mkdir(parents=True, exist_ok=True)
            (src / rel).write_text("".join(f'#include "{i}"\n' for i in includes))
        return faults(src)


def main(argv: list[str]) -> int:
    if argv[1:] == ["--self-test"]:
        wrong = [(name, got, n) for name, files, n in CASES if len(got := case_faults(files)) != n]
        print("".join(f"FAIL: {name}: {got}, expected {n} fault(s)\n" for name, got, n in wrong)
              + f"{len(CASES) - len(wrong)} of {len(CASES)} cases pass")
        return 1 if wrong else 0
    src = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent / "apps/vokari/src"
    found = faults(src)
    if found:
        print("\n".join(found) + f"\n{len(found)} fault(s) against the folders' order (FLOORS in {Path(__file__).name})")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
