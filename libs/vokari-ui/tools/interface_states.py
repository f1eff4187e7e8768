"""The typed state objects: one QObject per state group of the tables, with a property, a setter and
a change signal per state the group holds.

Each class goes to <group>_state.hpp and <group>_state.cpp. The QML types of the values are those the
window's QML already uses: coded states are ints, row lists and records are variants.
"""
from __future__ import annotations

import json
from pathlib import Path

from interface_table import Group, Property, Table, TableError

# type: (C++ value type, C++ parameter type, start when the table gives none)
STATE_TYPES = {
    "bool": ("bool", "bool", "false"),
    "int": ("int", "int", "0"),
    "real": ("double", "double", "0.0"),
    "string": ("QString", "const QString&", "QString()"),
    "color": ("QColor", "const QColor&", "QColor(Qt::transparent)"),
    "strings": ("QStringList", "const QStringList&", "QStringList()"),
    "bools": ("QVariantList", "const QVariantList&", "QVariantList()"),
    "reals": ("QVariantList", "const QVariantList&", "QVariantList()"),
}
# Rows and records as QML holds them.
VARIANT = ("QVariant", "const QVariant&", "QVariant(QVariantList{})")


def state_type(t: str) -> tuple[str, str, str]:
    if t in STATE_TYPES:
        return STATE_TYPES[t]
    if t.startswith("enum:"):
        name = t[5:]
        return (f"vokari::ui::{name}", name, f"{name}{{}}")
    return VARIANT


def header_name(group: Group) -> str:
    return f"{group.name}_state.hpp"


def source_name(group: Group) -> str:
    return f"{group.name}_state.cpp"


def cpp_quoted(s: str) -> str:
    return f"QStringLiteral({json.dumps(s, ensure_ascii=False)})"


def json_variant(value: object) -> str:
    text = json.dumps(value, ensure_ascii=False)
    if ")json\"" in text:
        raise TableError(f"cannot write the start {value!r} in C++")
    return f'QJsonDocument::fromJson(QByteArrayLiteral(R"json({{"v": {text}}})json")).object().value(u"v").toVariant()'


def start_expr(table: Table, prop: Property) -> str:
    cpp, _, zero = state_type(prop.type)
    value = prop.start
    if value is None:
        if prop.type.startswith("struct:"):
            row = table.rows[prop.type[7:]]
            return json_variant({f: zero_of(ft) for f, ft in row.fields})
        return zero
    t = prop.type
    if t.startswith("enum:"):
        name = t[5:]
        number = dict(table.enums[name].values)[value] if isinstance(value, str) else int(value)
        return f"static_cast<{name}>({number})"
    if t == "bool":
        return "true" if value else "false"
    if t == "int":
        return str(int(value))
    if t == "real":
        return repr(float(value))
    if t == "string":
        return cpp_quoted(value)
    if t == "color":
        return f"QColor({cpp_quoted(value)})"
    if t == "strings":
        return "QStringList{" + ", ".join(cpp_quoted(v) for v in value) + "}"
    if t in ("bools", "reals"):
        items = ", ".join(("true" if v else "false") if t == "bools" else repr(float(v)) for v in value)
        return "QVariantList{" + items + "}"
    return json_variant(value)


def zero_of(t: str) -> object:
    return {"bool": False, "int": 0, "real": 0.0, "string": "", "color": "#00000000"}.get(
        t, [] if t in ("strings", "bools", "reals") else 0)


def doc_comment(text: str, indent: str) -> list[str]:
    return [f"{indent}// {text}"] if text else []


def write_state_header(table: Table, group: Group, path: Path) -> None:
    props = table.group_properties(group.name)
    out = [
        "// Generated from the interface table by generate_interface.py: do not edit.",
        "#pragma once",
        "#include <QColor>",
        "#include <QObject>",
        "#include <QString>",
        "#include <QStringList>",
        "#include <QVariant>",
        "#include <QtQml/qqmlregistration.h>",
        "",
        '#include "window_types.hpp"',
        "",
        "namespace vokari::ui {",
        "",
        *doc_comment(group.doc, ""),
        f"class {group.type} : public QObject {{",
        "    Q_OBJECT",
        "    QML_ELEMENT",
    ]
    for p in props:
        cpp, _, _ = state_type(p.type)
        # A derived state is read only: only its rule writes it.
        write = "" if p.rule is not None else f" WRITE set_{p.name}"
        out.append(f"    Q_PROPERTY({cpp} {p.name} READ {p.name}{write} NOTIFY {p.name}_changed)")
    out += ["", "public:", f"    explicit {group.type}(QObject* parent = nullptr);", ""]
    for p in props:
        cpp, param, _ = state_type(p.type)
        out += doc_comment(p.doc, "    ")
        out.append(f"    {cpp} {p.name}() const {{ return {p.name}_; }}")
        if p.rule is None:
            out.append(f"    void set_{p.name}({param} value);")
    out += ["", "Q_SIGNALS:"]
    for p in props:
        out.append(f"    void {p.name}_changed();")
    derived = [p for p in props if p.rule is not None]
    out += ["", "private:"]
    if derived:
        out.append("    friend class DerivedStates;")
        for p in derived:
            _, param, _ = state_type(p.type)
            out.append(f"    void set_{p.name}({param} value);")
    for p in props:
        cpp, _, _ = state_type(p.type)
        out.append(f"    {cpp} {p.name}_;")
    out += ["};", "", "}  // namespace vokari::ui", ""]
    path.write_text("\n".join(out), encoding="utf-8")


def write_state_source(table: Table, group: Group, path: Path) -> None:
    props = table.group_properties(group.name)
    out = [
        "// Generated from the interface table by generate_interface.py: do not edit.",
        f'#include "{header_name(group)}"',
        "",
        "#include <QJsonDocument>",
        "#include <QJsonObject>",
        "#include <QJsonValue>",
        "",
        "namespace vokari::ui {",
        "",
    ]
    inits = [f"{p.name}_({start_expr(table, p)})" for p in props]
    out.append(f"{group.type}::{group.type}(QObject* parent)")
    out.append("    : " + ",\n      ".join(["QObject(parent)", *inits]) + " {}")
    out.append("")
    for p in props:
        _, param, _ = state_type(p.type)
        out += [f"void {group.type}::set_{p.name}({param} value) {{",
                f"    if ({p.name}_ == value) return;",
                f"    {p.name}_ = value;",
                f"    Q_EMIT {p.name}_changed();",
                "}", ""]
    out += ["}  // namespace vokari::ui", ""]
    path.write_text("\n".join(out), encoding="utf-8")


def state_files(table: Table) -> list[str]:
    # The generated files, headers in the include folder and sources beside the facade's.
    return [name for g in table.groups.values() for name in (header_name(g), source_name(g))]


def write_states(table: Table, include_dir: Path, source_dir: Path) -> list[tuple[Path, Path]]:
    # Writes into the staging folders; returns (staged, final) pairs.
    pairs = []
    for group in table.groups.values():
        staged_h = include_dir / ".staging" / header_name(group)
        staged_s = source_dir / ".staging" / source_name(group)
        staged_h.parent.mkdir(exist_ok=True)
        staged_s.parent.mkdir(exist_ok=True)
        write_state_header(table, group, staged_h)
        write_state_source(table, group, staged_s)
        pairs += [(staged_h, include_dir / header_name(group)), (staged_s, source_dir / source_name(group))]
    from interface_derived import write_derived_header, write_derived_source
    staged_h = include_dir / ".staging" / "derived_states.hpp"
    staged_s = source_dir / ".staging" / "derived_states.cpp"
    write_derived_header(table, staged_h)
    write_derived_source(table, staged_s)
    pairs += [(staged_h, include_dir / "derived_states.hpp"), (staged_s, source_dir / "derived_states.cpp")]
    return pairs
