#!/usr/bin/env python3
"""Generates the main window's public interface from the TOML table in interface/.

The table is the one source of the interface: the QML base component that the window extends
(one property and one signal per entry) and the typed C++ facade `MainWindow` are both made from
it here, so a name can never differ between the two.

    generate_interface.py --qml-dir DIR --include-dir DIR --source FILE [--sources DIR...]
                          [--program DIR...] [--planned table.toml...] table.toml...

Files are read in sorted order; a name given twice anywhere stops the build. Each state has one
name, the code's; the other labels it is known by are kept in `spec_names` for the interface
document only. Entries of the planned tables are checked and documented but not generated, until
the screen that uses them lands. With --sources, a private entry that no file there and no other
entry's binding reads stops the build. With --program (the program's folders) too, so does any
entry that no screen shows and neither the window's C++ nor the program reads.
"""
from __future__ import annotations

import argparse
import json
import sys
import tomllib
from pathlib import Path

from interface_document import write_document
from interface_facade import write_members, write_source, write_types
from interface_qml import write_qml
from interface_states import write_states
from interface_rules import TableError, check_references
from interface_table import Table, read_table


def write_if_changed(path: Path, writer, *args) -> None:
    # Writes through a temporary so that an unchanged output keeps its time stamp.
    tmp = path.with_name(path.name + ".new")
    writer(*args, tmp)
    if path.exists() and path.read_bytes() == tmp.read_bytes():
        tmp.unlink()
    else:
        tmp.replace(path)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--qml-dir", type=Path, required=True)
    parser.add_argument("--include-dir", type=Path, required=True)
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--sources", type=Path, nargs="*", default=[])
    parser.add_argument("--program", type=Path, nargs="*", default=[])
    parser.add_argument("--planned", type=Path, nargs="*", default=[])
    parser.add_argument("tables", type=Path, nargs="+")
    args = parser.parse_args()
    try:
        table = read_table(args.tables, args.planned)
        if args.sources:
            check_references(table, args.sources, args.program)
    except (TableError, KeyError, tomllib.TOMLDecodeError) as e:
        print(f"interface table: {e}", file=sys.stderr)
        return 1
    args.qml_dir.mkdir(parents=True, exist_ok=True)
    args.include_dir.mkdir(parents=True, exist_ok=True)
    args.source.parent.mkdir(parents=True, exist_ok=True)
    staging = args.qml_dir / ".staging"
    staging.mkdir(exist_ok=True)
    write_qml(table, staging)
    for name in ("MainWindowInterface.qml",):
        write_if_changed(args.qml_dir / name, lambda src, dst: dst.write_bytes(src.read_bytes()), staging / name)
    return emit_cpp(table, args)


def emit_cpp(table: Table, args) -> int:
    staging = args.include_dir / ".staging"
    staging.mkdir(exist_ok=True)
    write_types(table, staging)
    write_members(table, staging)
    write_source(table, staging / "window_interface.cpp")
    for name in ("window_types.hpp", "main_window_members.inc"):
        write_if_changed(args.include_dir / name, lambda src, dst: dst.write_bytes(src.read_bytes()), staging / name)
    write_if_changed(args.source, lambda src, dst: dst.write_bytes(src.read_bytes()), staging / "window_interface.cpp")
    state_pairs = write_states(table, args.include_dir, args.source.parent)
    for staged, final in state_pairs:
        write_if_changed(final, lambda src, dst: dst.write_bytes(src.read_bytes()), staged)
    # The state files, for the build to compile.
    (staging / "state_files.txt").write_text("".join(f"{final}\n" for _, final in state_pairs), encoding="utf-8")
    write_if_changed(args.include_dir / "state_files.txt", lambda src, dst: dst.write_bytes(src.read_bytes()),
                     staging / "state_files.txt")
    write_json(table, staging / "interface_table.json")
    write_document(table, staging / "window_interface.md")
    for name in ("interface_table.json", "window_interface.md"):
        write_if_changed(args.include_dir / name, lambda src, dst: dst.write_bytes(src.read_bytes()), staging / name)
    return 0


def write_json(table: Table, path: Path) -> None:
    # The table as the tests read it, to check the window against it.
    data = {
        "properties": [{"name": p.name, "type": p.type, "dir": p.dir, "start": p.start, "start_tr": p.start_tr,
                        "bind": p.bind, "rule": p.rule, "inputs": p.inputs, "measured": p.measured, "qml_read_only": p.qml_read_only, "spec_names": p.spec_names, "origin": p.origin,
                        "group": p.group, "holder": table.holder(p)} for p in table.properties],
        "groups": [{"name": g.name, "type": g.type, "controller": g.controller,
                    "states": [p.name for p in table.group_properties(g.name)]} for g in table.groups.values()],
        "planned": [p.name for p in table.planned],
        "enums": {e.name: dict(e.values) for e in table.enums.values()},
    }
    path.write_text(json.dumps(data, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


if __name__ == "__main__":
    sys.exit(main())
