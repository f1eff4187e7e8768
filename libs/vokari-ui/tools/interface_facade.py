"""The C++ side of the window's interface: the value types and the members of the MainWindow facade."""
from __future__ import annotations

import json
from pathlib import Path

from interface_table import SCALARS, Table

def cpp_value(t: str) -> str:
    if t in SCALARS:
        return SCALARS[t][1]
    kind, _, name = t.partition(":")
    if kind == "model":
        return f"std::vector<{name}>"
    return name


def cpp_param(t: str) -> str:
    if t in SCALARS:
        return SCALARS[t][2]
    kind, _, name = t.partition(":")
    if kind == "enum":
        return name
    return f"const {cpp_value(t)}&"


def cpp_string(s: str) -> str:
    return json.dumps(s, ensure_ascii=False)


def write_types(table: Table, include_dir: Path) -> None:
    out = [
        "// Generated from the interface table by generate_interface.py: do not edit.",
        "#pragma once",
        "#include <QColor>",
        "#include <QList>",
        "#include <QString>",
        "#include <QStringList>",
        "#include <QObject>",
        "#include <QVariant>",
        "#include <QtQml/qqmlregistration.h>",
        "",
        "#include <vector>",
        "",
        "namespace vokari::ui {",
        "",
    ]
    # QML reads the named values as WindowEnums.<value>, scoped or not.
    out += ["Q_NAMESPACE", "QML_NAMED_ELEMENT(WindowEnums)", ""]
    for enum in table.enums.values():
        if enum.doc:
            out.append(f"// {enum.doc}")
        out.append(f"enum class {enum.name} : int {{")
        for label, value in enum.values:
            out.append(f"    {label} = {value},")
        out.append("};")
        out.append(f"Q_ENUM_NS({enum.name})")
        out.append("")
    for row in table.rows.values():
        if row.doc:
            out.append(f"// {row.doc}")
        out.append(f"struct {row.name} {{")
        for fname, ftype in row.fields:
            init = {"bool": "false", "int": "0", "real": "0.0"}.get(ftype)
            if ftype.startswith("enum:"):
                init = f"{ftype[5:]}{{}}"
            out.append(f"    {cpp_value(ftype)} {fname}{'{' + init + '}' if init else '{}'};")
        out.append(f"    friend bool operator==(const {row.name}&, const {row.name}&) = default;")
        out.append("};")
        out.append("")
    out.append("// The window's states by their table names: the program follows a change of one through its")
    out.append("// state object's own signal (MainWindow::follow_state).")
    out.append("enum class WatchedState : int {")
    for prop in table.properties:
        out.append(f"    {prop.name},")
    out.append("};")
    out.append("")
    out.append("// The value as QML holds it, and back.")
    for row in table.rows.values():
        out.append(f"QVariant to_variant(const {row.name}& row);")
        out.append(f"void from_variant(const QVariant& value, {row.name}& row);")
    out.append("")
    out.append("}  // namespace vokari::ui")
    (include_dir / "window_types.hpp").write_text("\n".join(out) + "\n", encoding="utf-8")


def write_members(table: Table, include_dir: Path) -> None:
    out = ["// Generated from the interface table by generate_interface.py: do not edit.",
           "// Members of MainWindow, included inside its class body.", "",
           "// Calls `changed` in `receiver`'s thread at each change of `state`, from the change signal of",
           "// its state object, until `receiver` goes or the connection is broken.",
           "QMetaObject::Connection follow_state(WatchedState state, const QObject* receiver,",
           "                                     std::function<void()> changed) const;", ""]
    seams: list[str] = []
    for prop in table.properties:
        if prop.dir == "private":
            continue
        n = prop.name
        if prop.dir in ("out", "inout"):
            seams.append(f"{cpp_value(prop.type)} get_{n}() const;")
        if prop.dir in ("in", "inout"):
            seams.append(f"void set_{n}({cpp_param(prop.type)} value) const;")
    # The program tells the controllers what happened and asks them what it needs; only the tests
    # read or set a state straight.
    out += ["#ifdef VOKARI_TEST_SEAMS"] + seams + ["#endif"]
    (include_dir / "main_window_members.inc").write_text("\n".join(out) + "\n", encoding="utf-8")


def to_variant_expr(t: str, expr: str) -> str:
    if t.startswith("enum:"):
        return f"QVariant(static_cast<int>({expr}))"
    if t in ("bool", "int", "real", "string", "color"):
        return f"QVariant::fromValue({expr})"
    if t == "strings":
        return f"QVariant({expr})"
    if t in ("bools", "reals"):
        return f"detail::list_to_variant({expr})"
    if t.startswith("model:"):
        return f"detail::rows_to_variant({expr})"
    return f"to_variant({expr})"


def from_variant_expr(t: str, expr: str) -> str:
    return f"detail::value_from<{cpp_value(t)}>({expr})"


# Facade types that the state objects hold as they are.
DIRECT = ("bool", "int", "real", "string", "color", "strings")


def state_to_facade(t: str, expr: str) -> str:
    if t in DIRECT or t.startswith("enum:"):
        return expr
    if t in ("bools", "reals"):
        return from_variant_expr(t, f"QVariant({expr})")
    return from_variant_expr(t, expr)


def facade_to_state(t: str, expr: str) -> str:
    if t in DIRECT or t.startswith("enum:"):
        return expr
    if t in ("bools", "reals"):
        return f"{to_variant_expr(t, expr)}.toList()"
    return to_variant_expr(t, expr)


def write_source(table: Table, source: Path) -> None:
    out = [
        "// Generated from the interface table by generate_interface.py: do not edit.",
        '#include "vokari/ui/main_window.hpp"',
        '#include "window_core.hpp"',
        '#include "vokari/ui/window_states.hpp"',
        "",
        "#include <QQuickWindow>",
        "",
        "namespace vokari::ui {",
        "",
    ]
    for row in table.rows.values():
        out.append(f"QVariant to_variant(const {row.name}& row) {{")
        out.append("    QVariantMap map;")
        for fname, ftype in row.fields:
            out.append(f"    map.insert(QStringLiteral({cpp_string(fname)}), {to_variant_expr(ftype, 'row.' + fname)});")
        out.append("    return map;")
        out.append("}")
        out.append("")
        out.append(f"void from_variant(const QVariant& value, {row.name}& row) {{")
        out.append("    const QVariantMap map = detail::plain(value).toMap();")
        for fname, ftype in row.fields:
            out.append(f"    row.{fname} = {from_variant_expr(ftype, 'map.value(QStringLiteral(' + cpp_string(fname) + '))')};")
        out.append("}")
        out.append("")

    out.append("namespace detail {")
    out.append("")
    out.append("const std::vector<InterfaceProperty>& interface_properties() {")
    out.append("    static const std::vector<InterfaceProperty> table = {")
    for prop in table.properties:
        out.append(f"        {{{cpp_string(prop.name)}, {cpp_string(prop.type)}, {cpp_string(prop.dir)}, "
                   f"{cpp_string(table.holder(prop))}}},")
    out.append("    };")
    out.append("    return table;")
    out.append("}")
    out.append("")
    out.append("}  // namespace detail")
    out.append("")

    out += ["QMetaObject::Connection MainWindow::follow_state(WatchedState state, const QObject* receiver,",
            "                                             std::function<void()> changed) const {",
            "    const WindowStates& states = core_->states();",
            "    switch (state) {"]
    for prop in table.properties:
        g = table.holder(prop)
        out.append(f"        case WatchedState::{prop.name}:")
        if g:
            out.append(f"            return QObject::connect(states.{g}(), &{table.groups[g].type}::{prop.name}_changed, "
                       "receiver, std::move(changed));")
        else:
            out.append("            break;")
    out += ["    }", "    return {};", "}", ""]
    setters: list[str] = []
    for prop in table.properties:
        if prop.dir == "private":
            continue
        n = prop.name
        # The state's own object, typed: its setter tells a change once and an equal write never.
        state = f"core_->states().{table.holder(prop)}()->" if table.holder(prop) else None
        if prop.dir in ("out", "inout"):
            setters.append(f"{cpp_value(prop.type)} MainWindow::get_{n}() const {{")
            if state:
                setters.append(f"    return {state_to_facade(prop.type, state + n + '()')};")
            else:
                setters.append(
                    f"    return {from_variant_expr(prop.type, f'core_->window()->property({cpp_string(n)})')};")
            setters.append("}")
        if prop.dir in ("in", "inout"):
            setters.append(f"void MainWindow::set_{n}({cpp_param(prop.type)} value) const {{")
            if state:
                setters.append(f"    {state}set_{n}({facade_to_state(prop.type, 'value')});")
            else:
                setters.append(f"    core_->window()->setProperty({cpp_string(n)}, {to_variant_expr(prop.type, 'value')});")
            setters.append("}")
    out += ["#ifdef VOKARI_TEST_SEAMS"] + setters + ["#endif", ""]
    out.append("}  // namespace vokari::ui")
    source.write_text("\n".join(out) + "\n", encoding="utf-8")
