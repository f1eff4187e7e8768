#!/usr/bin/env python3
"""Counts how much untyped state the main window carries, to follow its move to typed state.

    window_state_counts.py [repo root]

root properties   entries of the interface tables that the window's QML base declares (not those
                  a group's state object holds), plus the properties MainWindow.qml declares itself
aliases           second names in the tables (property and callback aliases)
property var window
                  QML components that take the whole window as an untyped input
JavaScript lines  lines inside QML function bodies and multi-line signal handlers of the UI module
findChild         lookups of items by name in the tests
coded ints        int properties whose doc lists codes and that still wait for an enum
"""
from __future__ import annotations

import re
import sys
import tomllib
from pathlib import Path

HANDLER_BLOCK = re.compile(r"^\s*on[A-Z]\w*\s*:\s*(\([^)]*\)\s*=>\s*|function\s*\([^)]*\)\s*)?\{\s*$")
FUNCTION = re.compile(r"^\s*function\s+\w+\s*\(.*\{")


def block_lines(lines: list[str], start: int) -> int:
    # Lines from the opening brace's line to its closing brace, braces in strings ignored roughly.
    depth = 0
    for i in range(start, len(lines)):
        text = re.sub(r'"(\\.|[^"\\])*"|\'(\\.|[^\'\\])*\'|//.*$', "", lines[i])
        depth += text.count("{") - text.count("}")
        if depth <= 0:
            return i - start + 1
    return len(lines) - start


def javascript_lines(qml_root: Path) -> int:
    total = 0
    for path in sorted(qml_root.rglob("*.qml")):
        lines = path.read_text(encoding="utf-8").splitlines()
        i = 0
        while i < len(lines):
            if FUNCTION.match(lines[i]) or HANDLER_BLOCK.match(lines[i]):
                n = block_lines(lines, i)
                total += n
                i += n
            else:
                i += 1
    return total


def main() -> int:
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    ui = root / "libs/vokari-ui"
    properties = aliases = 0
    tables = [tomllib.loads(t.read_text(encoding="utf-8")) for t in sorted((ui / "interface").glob("*.toml"))]
    # A group's states leave the root once its typed object holds them, derived ones included.
    held_groups = {g["name"] for data in tables for g in data.get("state_group", []) if not g.get("on_root", False)}
    for data in tables:
        properties += sum(1 for p in data.get("property", []) if p.get("group") not in held_groups)
        for entry in data.get("property", []) + data.get("callback", []):
            aliases += len(entry.get("aliases", []))
    main_window = (ui / "qml/window/MainWindow.qml").read_text(encoding="utf-8")
    properties += len(re.findall(r"^    (?:readonly )?property ", main_window, re.M))
    window_inputs = sum(len(re.findall(r"\bproperty var window\b", p.read_text(encoding="utf-8")))
                        for p in ui.joinpath("qml").rglob("*.qml"))
    find_child = 0
    for p in (root / "tests").rglob("*"):
        if p.suffix in (".cpp", ".hpp", ".qml", ".js") and p.is_file():
            find_child += len(re.findall(r"\bfindChild\b", p.read_text(encoding="utf-8", errors="replace")))
    print(f"root properties      {properties}")
    print(f"aliases              {aliases}")
    print(f"property var window  {window_inputs}")
    print(f"JavaScript lines     {javascript_lines(ui / 'qml')}")
    print(f"findChild in tests   {find_child}")
    sys.path.insert(0, str(ui / "tools"))
    try:
        from interface_rules import CODED_INTS_AWAITING_ENUMS
        print(f"coded ints           {len(CODED_INTS_AWAITING_ENUMS)}")
    except ImportError:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
