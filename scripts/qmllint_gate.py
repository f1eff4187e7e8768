#!/usr/bin/env python3
"""Fails on every qmllint warning of the UI module but one kind, from qmllint's JSON report.

    qmllint_gate.py REPORT.json [--sources DIR]   list each warning not tolerated; exit 1 if any
    qmllint_gate.py --write REPORT.json -- QMLLINT ARGS...
                                                  run qmllint, keep its report whatever it found

The one warning tolerated is an "Unqualified access" whose name is an `id:` of the same file.
Qt 6.4's qmllint cannot resolve a file's ids from inside its inline components (a Loader's
sourceComponent, a delegate, a Repeater's child, a Component {}): it has no
`pragma ComponentBehavior: Bound`, and such an access is legal and resolved when it runs.

With --sources, every .qml file under DIR must be in the report and none may be newer than it (a
report of an older build would pass a file it never saw).
"""
from __future__ import annotations

import json
import re
import subprocess
import sys
from pathlib import Path

# `id: name` at the start of a line or after `{` or `;` (`Loader { id: slot; ... }`).
ID_DECLARATION = re.compile(r"(?:^|[{;])\s*id\s*:\s*([A-Za-z_]\w*)", re.MULTILINE)
UNQUALIFIED = "Unqualified access"


def file_ids(text: str) -> set[str]:
    return set(ID_DECLARATION.findall(text))


def named_identifier(lines: list[str], warning: dict) -> str:
    """The source text the warning points at (qmllint gives line, column and length, from 1)."""
    line, column, length = warning.get("line"), warning.get("column"), warning.get("length")
    if not line or not column or not length or line > len(lines):
        return ""
    return lines[line - 1][column - 1:column - 1 + length]


def untolerated(report: dict) -> list[str]:
    found = []
    for entry in report.get("files", []):
        name = entry.get("filename", "?")
        try:
            text = Path(name).read_text(encoding="utf-8")
        except OSError as error:
            found.append(f"{name}: cannot be read to check its warnings ({error.strerror})")
            continue
        ids, lines = file_ids(text), text.split("\n")
        warnings = entry.get("warnings", [])
        for warning in warnings:
            message = warning.get("message", "").split("\n")[0]
            if message == UNQUALIFIED:
                identifier = named_identifier(lines, warning)
                if identifier in ids:
                    continue
                message = f'{UNQUALIFIED} of "{identifier}", which is no id of this file'
            where = f"{name}:{warning.get('line', '?')}:{warning.get('column', '?')}"
            found.append(f"{where}: {warning.get('type', 'warning')}: {message}")
        if not entry.get("success", True) and not warnings:
            found.append(f"{name}: qmllint failed on it without saying why")
    return found


def coverage_faults(report: dict, report_path: Path, sources: Path) -> list[str]:
    listed = {Path(entry.get("filename", "")).resolve() for entry in report.get("files", [])}
    written = report_path.stat().st_mtime
    faults = []
    for qml in sorted(sources.rglob("*.qml")):
        if qml.resolve() not in listed:
            faults.append(f"{qml}: not in the lint report (left out of the lint?)")
        elif qml.stat().st_mtime > written:
            faults.append(f"{qml}: changed after the lint report was written (build first)")
    return faults


def write_report(report_path: Path, command: list[str]) -> int:
    # qmllint exits non-zero whenever it warns: what counts is that it wrote a whole report.
    report_path.unlink(missing_ok=True)
    subprocess.run(command + ["--json", str(report_path)], check=False, stdout=subprocess.DEVNULL)
    try:
        json.loads(report_path.read_text(encoding="utf-8"))["files"]
    except (OSError, ValueError, KeyError, TypeError) as error:
        print(f"qmllint wrote no report to {report_path}: {error}", file=sys.stderr)
        report_path.unlink(missing_ok=True)
        return 1
    return 0


def main(arguments: list[str]) -> int:
    if arguments[:1] == ["--write"] and len(arguments) > 3 and arguments[2] == "--":
        return write_report(Path(arguments[1]), arguments[3:])
    if len(arguments) not in (1, 3) or (len(arguments) == 3 and arguments[1] != "--sources"):
        print(__doc__, file=sys.stderr)
        return 2
    report_path = Path(arguments[0])
    try:
        report = json.loads(report_path.read_text(encoding="utf-8"))
    except (OSError, ValueError) as error:
        print(f"{report_path}: no lint report to read ({error})", file=sys.stderr)
        return 1
    if not isinstance(report, dict) or not report.get("files"):
        print(f"{report_path}: the lint report lists no file", file=sys.stderr)
        return 1
    found = untolerated(report)
    if len(arguments) == 3:
        found += coverage_faults(report, report_path, Path(arguments[2]))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} qmllint finding(s) to fix", file=sys.stderr)
        return 1
    checked = sum(len(entry.get("warnings", [])) for entry in report["files"])
    print(f"{len(report['files'])} QML files clean ({checked} accesses of a file's own ids from its "
          "inline components tolerated)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
