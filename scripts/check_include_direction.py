#!/usr/bin/env python3
"""Holds the program's folders to their order: no include points back up.

    check_include_direction.py [SRC]     check apps/vokari/src (or SRC); exit 1 on any fault
    check_include_direction.py --self-test run the table of small trees

FLOORS lists the program's folders from the composition root down to the settings everyone reads;
a file may include its own floor's files and those of the floors below. A fault is an include of a
file on a higher floor, or a source in a folder that stands on no floor (a new folder takes its
place in the list, so its direction is decided once, here).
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
    {"venue/window", "voices/window"},
    {"service"},
    {"account"},
    {"settings/window"},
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


def upward_includes(src: Path, floors: list[set[str]] = FLOORS) -> tuple[list[str], Counter]:
    """The includes that point up, as "file -> included" lines, and their folder arrows."""
    found: list[str] = []
    arrows: Counter = Counter()
    root = src.resolve()
    for path in sources(src):
        rel = path.relative_to(src)
        here = floor_of(rel, floors)
        for inc in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            for target in (src / inc, path.parent / inc):
                if not target.is_file():
                    continue
                there_rel = target.resolve().relative_to(root)
                there = floor_of(there_rel, floors)
                if here is not None and there is not None and there < here:
                    found.append(f"{rel.as_posix()} -> {there_rel.as_posix()}")
                    arrows[(rel.parent.as_posix(), there_rel.parent.as_posix())] += 1
                break
    return found, arrows


def unplaced(src: Path, floors: list[set[str]] = FLOORS) -> list[str]:
    return sorted({p.relative_to(src).parent.as_posix() or p.name for p in sources(src)
                   if floor_of(p.relative_to(src), floors) is None})


def faults(src: Path, floors: list[set[str]] = FLOORS) -> list[str]:
    ups, _ = upward_includes(src, floors)
    return [f"an include back up: {u}" for u in ups] + [f"a folder on no floor: {f}" for f in unplaced(src, floors)]


# Small trees: files and their includes, with the faults the check reports on them.
CASES = [
    ("a lower folder's include", {"shell/a.hpp": ["settings/b.hpp"], "settings/b.hpp": []}, 0),
    ("the same floor", {"devices/a.cpp": ["cables/b.hpp"], "cables/b.hpp": []}, 0),
    ("its own folder, by a relative name", {"shell/a.cpp": ["a.hpp"], "shell/a.hpp": []}, 0),
    ("an include back up", {"settings/b.hpp": ["shell/a.hpp"], "shell/a.hpp": []}, 1),
    ("the root from below", {"session/a.cpp": ["startup/b.hpp"], "startup/b.hpp": []}, 1),
    ("a folder on no floor", {"newfeature/a.cpp": ["settings/b.hpp"], "settings/b.hpp": []}, 1),
    ("a header that is not there", {"settings/b.hpp": ["shell/gone.hpp"]}, 0),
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
