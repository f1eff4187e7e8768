#!/usr/bin/env python3
"""Runs qmllint on the fixtures and checks what the lint gate makes of its reports.

    check_gate.py QMLLINT QT_QML_DIR GATE WORK_DIR
"""
import re
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent / "fixtures"
# Each fixture with the findings (line, text) the gate must list for it, and only those.
CASES = {
    "OwnIds.qml": [],
    "RealFindings.qml": [
        (2, "Unused import"),
        (10, 'Property "level" not found on type "QQuickItem"'),
        (15, 'Unqualified access of "modelData", which is no id of this file'),
    ],
}


def main(qmllint, qt_qml, gate, work):
    work = Path(work)
    work.mkdir(parents=True, exist_ok=True)
    failures = []
    for name, expected in CASES.items():
        report = work / (name + ".json")
        written = subprocess.run([sys.executable, gate, "--write", str(report), "--", qmllint, "--bare",
                                  "-I", qt_qml, str(HERE / name)])
        if written.returncode != 0:
            failures.append(f"{name}: no report written")
            continue
        run = subprocess.run([sys.executable, gate, str(report)], capture_output=True, text=True)
        # Each finding reads "FILE:LINE:COLUMN: ..." (LINE "?" where qmllint gives none).
        where = re.compile(re.escape(str(HERE / name)) + r":(\d+|\?):")
        found = [(int(m.group(1)) if m.group(1).isdigit() else 0, line)
                 for line in run.stdout.splitlines() if (m := where.match(line))]
        missing = [e for e in expected if not any(l == e[0] and e[1] in text for l, text in found)]
        extra = [text for l, text in found if not any(l == e[0] and e[1] in text for e in expected)]
        if missing or extra or run.returncode != (1 if expected else 0):
            failures.append(f"{name}: exit {run.returncode}, missing {missing}, not expected {extra}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
