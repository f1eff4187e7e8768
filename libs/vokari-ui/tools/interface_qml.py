"""The QML side of the window's interface: the base component the window extends and its enums."""
from __future__ import annotations

import json
import re
from pathlib import Path

from interface_table import SCALARS, Property, Table, TableError

def qml_type(table: Table, t: str) -> str:
    if t in SCALARS:
        return SCALARS[t][0]
    if t.startswith("enum:"):
        return "int"
    return "var"


def qml_literal(value: object) -> str:
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float)):
        return repr(value)
    if isinstance(value, str):
        return json.dumps(value, ensure_ascii=False)
    if isinstance(value, list):
        return "[" + ", ".join(qml_literal(v) for v in value) + "]"
    if isinstance(value, dict):
        return "({" + ", ".join(f"{k}: {qml_literal(v)}" for k, v in value.items()) + "})"
    raise TableError(f"cannot write {value!r} in QML")


def qml_start(table: Table, prop: Property) -> str:
    if prop.bind is not None:
        return prop.bind
    if prop.start_tr is not None:
        tr = prop.start_tr
        if len(tr) == 2 and all(isinstance(x, str) for x in tr):
            return f"UiText.pick({qml_literal(tr[0])}, {qml_literal(tr[1])})"
        return "[" + ", ".join(f"UiText.pick({qml_literal(zh)}, {qml_literal(en)})" for zh, en in tr) + "]"
    if prop.start is not None:
        if prop.type.startswith("enum:") and isinstance(prop.start, str):
            enum = table.enums[prop.type[5:]]
            return str(dict(enum.values)[prop.start])
        return qml_literal(prop.start)
    t = prop.type
    if t in ("bool",):
        return "false"
    if t in ("int", "real") or t.startswith("enum:"):
        return "0"
    if t == "string":
        return '""'
    if t == "color":
        return '"transparent"'
    if t.startswith("struct:"):
        row = table.rows[t[7:]]
        return qml_literal({f: zero_value(ft) for f, ft in row.fields})
    return "[]"


def zero_value(t: str) -> object:
    return {"bool": False, "int": 0, "real": 0.0, "string": "", "color": "#00000000"}.get(t, [] if t in (
        "strings", "bools", "reals") else 0)


def qualify_held_names(expression: str, held: dict[str, str]) -> str:
    # A binding of the root reads a state of a group's object through that object.
    if not held:
        return expression
    pattern = re.compile(r"(?<![\w.])(" + "|".join(sorted(held, key=len, reverse=True)) + r")(?!\w)")

    def qualify(m: re.Match) -> str:
        # A key of an object literal ({ name: value }) is not a read.
        before = expression[:m.start()].rstrip()
        if before.endswith(("{", ",")) and expression[m.end():].lstrip().startswith(":"):
            return m.group(1)
        return f"{held[m.group(1)]}.{m.group(1)}"
    return pattern.sub(qualify, expression)


def write_qml(table: Table, qml_dir: Path) -> None:
    out = [
        "// Generated from the interface table by generate_interface.py: do not edit.",
        "import QtQuick",
        "import Vokari.Ui",
        "",
        "// The window's public interface: one property per entry of the table. The window component",
        "// extends this; the C++ facade reads and writes it.",
        "// The root's C++ makes the state objects, one per group, and the controllers whose actions the",
        "// screens call, which alone write them: QML never makes them.",
        "InterfaceWindow {",
        "    id: interface_root",
        "",
    ]
    held = {p.name: table.holder(p) for p in table.properties if table.holder(p)}
    for prop in table.properties:
        if prop.name in held:
            continue
        if prop.doc:
            out.append(f"    // {prop.doc}")
        start = qml_start(table, prop)
        if prop.bind is not None:
            start = qualify_held_names(start, held)
        out.append(f"    property {qml_type(table, prop.type)} {prop.name}: {start}")
    out.append("}")
    (qml_dir / "MainWindowInterface.qml").write_text("\n".join(out) + "\n", encoding="utf-8")

