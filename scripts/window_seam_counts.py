#!/usr/bin/env python3
"""Counts the seam between the program and its window, to follow the move to one writer per state.

    window_seam_counts.py [repo root] [--state NAME ...]

writers per state   places that write a state of the interface tables: assignments and Binding
                    targets in the UI module's QML, the UI library's C++ (setters, writes by name)
                    and the program's C++ (setters, writes by name); shown for session_active and
                    the states named with --state, with the states written from more than one place
JavaScript lines    lines of QML functions and multi-line handlers, and of those the lines that
                    assign to a state of the tables
properties          entries of the interface tables (planned ones not counted), of them derived
                    and those QML may write (neither derived nor marked qml_read_only)
geometry properties properties that carry a position, size, offset, anchor or rectangle
findChild in tests  lookups of items by name in the tests
outside its controller
                    states that the UI library writes from a file which is not its group's
                    controller's (the group's `controller` in groups.toml; a file is a controller's
                    when it defines that class's members)
upward includes     includes in apps/vokari/src from a file on a lower floor to one on a higher
                    floor (FLOORS of check_include_direction.py, which the tests run), as include
                    lines and as folder arrows
"""
from __future__ import annotations

import argparse
import re
import sys
import tomllib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from window_state_counts import block_lines, FUNCTION, HANDLER_BLOCK  # noqa: E402
from check_include_direction import upward_includes  # noqa: E402

GEOMETRY = re.compile(r"(^|_)(x|y|left|top|right|bottom|width|height|size|rect|rects|anchor|offset|offsets|"
                      r"positions|viewport|scroll)(_|$)|highlight_target|_rows_y$|_rows_x$")


def read(path: Path) -> str:
    return path.read_text(encoding="utf-8", errors="replace")


def sources(root: Path, suffixes: tuple[str, ...]) -> list[Path]:
    return sorted(p for p in root.rglob("*") if p.is_file() and p.suffix in suffixes and "generated" not in p.parts)


def table_properties(ui: Path) -> list[dict]:
    out = []
    for t in sorted((ui / "interface").glob("*.toml")):
        out += tomllib.loads(read(t)).get("property", [])
    return out


def qml_writes(text: str, name: str) -> int:
    n = 0
    assign = re.compile(r"[\w\])]\." + re.escape(name) + r"\s*(=|\+=|-=)(?!=)")
    bare = re.compile(r"^\s*" + re.escape(name) + r"\s*(=|\+=|-=)(?!=)")
    target = re.compile(r"\bproperty\s*:\s*\"" + re.escape(name) + r"\"")
    for line in text.splitlines():
        if assign.search(line) or bare.search(line) or target.search(line):
            n += 1
    return n


def cpp_writes(text: str, name: str) -> int:
    n = len(re.findall(r"\bset_" + re.escape(name) + r"\s*\(", text))
    by_name = re.compile(r"\b(assign|setProperty|set_private|write_state|write)\s*\([^;]*\"" + re.escape(name) + r"\"")
    return n + sum(1 for line in text.splitlines() if by_name.search(line))


def writers(root: Path, names: list[str]) -> dict[str, tuple[int, int, int]]:
    ui = root / "libs/vokari-ui"
    qml = "\n".join(read(p) for p in sources(ui / "qml", (".qml", ".js")))
    ui_cpp = "\n".join(read(p) for p in sources(ui / "src", (".cpp", ".hpp")))
    program = "\n".join(read(p) for p in sources(root / "apps/vokari/src", (".cpp", ".hpp")))
    return {n: (qml_writes(qml, n), cpp_writes(ui_cpp, n), cpp_writes(program, n)) for n in names}


def javascript_lines(qml_root: Path, names: set[str]) -> tuple[int, int]:
    total = writing = 0
    write = re.compile(r"(?:[\w\])]\.|^\s*)(\w+)\s*(=|\+=|-=)(?!=)")
    for path in sorted(qml_root.rglob("*.qml")):
        lines = read(path).splitlines()
        i = 0
        while i < len(lines):
            if FUNCTION.match(lines[i]) or HANDLER_BLOCK.match(lines[i]):
                n = block_lines(lines, i)
                total += n
                for line in lines[i:i + n]:
                    code = re.sub(r"//.*$", "", line)
                    if any(m.group(1) in names for m in write.finditer(code)):
                        writing += 1
                i += n
            else:
                i += 1
    return total, writing


def controller_class(field: str) -> str:
    return "".join(w.capitalize() for w in field.removesuffix("_controller").split("_")) + "Controller"


def foreign_writes(ui: Path, props: list[dict]) -> set[str]:
    owner: dict[str, str] = {}
    for t in sorted((ui / "interface").glob("*.toml")):
        for g in tomllib.loads(read(t)).get("state_group", []):
            owner[g["name"]] = controller_class(g.get("controller", "navigation"))
    group_of = {p["name"]: p.get("group") for p in props}
    setter = re.compile(r"\bset_([a-z0-9_]+)\s*\(")
    member = re.compile(r"\b(\w+Controller)::")
    out: set[str] = set()
    for path in sources(ui / "src", (".cpp", ".hpp")):
        text = read(path)
        classes = set(member.findall(text))
        for m in setter.finditer(text):
            name = m.group(1)
            if name in group_of and owner.get(group_of[name]) not in classes:
                out.add(name)
    return out


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("root", nargs="?", type=Path, default=Path(__file__).resolve().parent.parent)
    # Several names may follow one --state; --state may also be given again.
    parser.add_argument("--state", action="extend", nargs="+", default=[], metavar="NAME")
    args = parser.parse_args()
    root = args.root
    ui = root / "libs/vokari-ui"
    if not (ui / "interface").is_dir():
        parser.error(f"{root} holds no interface tables (libs/vokari-ui/interface): not the repository's root")
    props = table_properties(ui)
    names = [p["name"] for p in props]
    unknown = [n for n in args.state if n not in names]
    if unknown:
        parser.error("not a state of the interface tables: " + ", ".join(unknown))

    counts = writers(root, names)
    for name in dict.fromkeys(["session_active"] + args.state):
        q, u, a = counts.get(name, (0, 0, 0))
        print(f"writers of {name:<22} {q + u + a} (QML {q}, UI C++ {u}, program {a})")
    places = {n: sum(c) for n, c in counts.items()}
    many = [n for n, c in counts.items() if sum(1 for x in c if x) > 1 or sum(c) > 1]
    print(f"states written        {sum(1 for v in places.values() if v)} of {len(names)}")
    print(f"states with 2+ writes {len(many)}")
    print(f"write places          {sum(places.values())} (QML {sum(c[0] for c in counts.values())}, "
          f"UI C++ {sum(c[1] for c in counts.values())}, program {sum(c[2] for c in counts.values())})")
    busiest = sorted(places.items(), key=lambda kv: (-kv[1], kv[0]))[:5]
    print("most written          " + ", ".join(f"{n} {v}" for n, v in busiest))

    outside = foreign_writes(ui, props)
    print(f"outside its controller {len(outside)} states" + (f" ({', '.join(sorted(outside)[:5])}, ...)" if outside else ""))

    total, writing = javascript_lines(ui / "qml", set(names))
    print(f"JavaScript lines      {total}, of them writing state {writing}")
    print(f"properties            {len(props)}, of them derived {sum(1 for p in props if 'rule' in p)}, "
          f"QML may write {sum(1 for p in props if 'rule' not in p and not p.get('qml_read_only'))}")
    print(f"geometry properties   {sum(1 for n in names if GEOMETRY.search(n))}")
    find_child = sum(len(re.findall(r"\bfindChild\b", read(p))) for p in sources(root / "tests", (".cpp", ".hpp", ".qml", ".js")))
    print(f"findChild in tests    {find_child}")
    ups, arrows = upward_includes(root / "apps/vokari/src")
    print(f"upward includes       {len(ups)} lines, {len(arrows)} folder arrows"
          + "".join(f"\n    {a} -> {b}: {n}" for (a, b), n in sorted(arrows.items())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
