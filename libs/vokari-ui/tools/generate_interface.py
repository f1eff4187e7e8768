#!/usr/bin/env python3
"""Generates the main window's public interface from the TOML table in interface/.

The table is the one source of the interface: the QML base component that the window extends
(one property and one signal per entry) and the typed C++ facade `MainWindow` are both made from
it here, so a name can never differ between the two.

    generate_interface.py --qml-dir DIR --include-dir DIR --source FILE [--sources DIR...]
                          [--planned table.toml...] table.toml...

Files are read in sorted order; a name given twice anywhere stops the build. Each state has one
name, the code's; the other labels it is known by are kept in `spec_names` for the interface
document only. Entries of the planned tables are checked and documented but not generated, until
the screen that uses them lands. With --sources, a private entry that no file there and no other
entry's binding reads stops the build.
"""
from __future__ import annotations

import argparse
import json
import re
import sys
import tomllib
from dataclasses import dataclass, field
from pathlib import Path

from interface_document import write_document
from interface_rules import TableError, check_names_and_codes, check_private_references

SCALARS = {
    # type: (QML declaration, C++ value type, C++ parameter type)
    "bool": ("bool", "bool", "bool"),
    "int": ("int", "int", "int"),
    "real": ("real", "double", "double"),
    "string": ("string", "QString", "const QString&"),
    "color": ("color", "QColor", "const QColor&"),
    "strings": ("var", "QStringList", "const QStringList&"),
    "bools": ("var", "QList<bool>", "const QList<bool>&"),
    "reals": ("var", "QList<double>", "const QList<double>&"),
}
DIRECTIONS = ("in", "out", "inout", "private")
NAME = re.compile(r"^[a-z][a-z0-9_]*$")
TYPE_NAME = re.compile(r"^[A-Z][A-Za-z0-9]*$")
# Names that the QML window element already has, or that QML reads as something else.
QML_RESERVED = {"title", "width", "height", "x", "y", "color", "visible", "active", "data", "flags",
                "opacity", "screen", "contentItem", "objectName", "minimumWidth", "minimumHeight",
                "maximumWidth", "maximumHeight", "visibility", "modality", "transientParent",
                # the window's own members beside the table
                "callback_relay", "derived"}


@dataclass
class Enum:
    name: str
    values: list[tuple[str, int]]
    doc: str


@dataclass
class Row:
    name: str
    fields: list[tuple[str, str]]
    doc: str


@dataclass
class Property:
    name: str
    type: str
    dir: str
    start: object = None
    start_tr: object = None
    bind: str | None = None
    spec_names: list[str] = field(default_factory=list)
    doc: str = ""
    origin: str = ""
    planned: bool = False


@dataclass
class Callback:
    name: str
    args: list[tuple[str, str]]
    returns: str
    spec_names: list[str]
    app_fires: bool
    doc: str
    origin: str
    # The screen that will fire the callback, while that screen is not built yet: the program
    # registers no handler for it until then.
    unbuilt_screen: str | None = None


@dataclass
class Function:
    name: str
    args: list[tuple[str, str]]
    doc: str
    origin: str


@dataclass
class Table:
    enums: dict[str, Enum] = field(default_factory=dict)
    rows: dict[str, Row] = field(default_factory=dict)
    properties: list[Property] = field(default_factory=list)
    callbacks: list[Callback] = field(default_factory=list)
    functions: list[Function] = field(default_factory=list)
    # Entries kept for screens not built yet: documented, never generated.
    planned: list[Property | Callback] = field(default_factory=list)


def spec_name_list(entry: dict, origin: str) -> list[str]:
    names = entry.get("spec_names", [])
    if not isinstance(names, list) or not all(isinstance(n, str) and n for n in names):
        raise TableError(f"{origin}: {entry.get('name')}: spec_names must be a list of labels")
    if entry.get("name") in names:
        raise TableError(f"{origin}: {entry.get('name')}: spec_names repeats the name")
    return list(names)


def read_table(paths: list[Path], planned_paths: list[Path] = ()) -> Table:
    table = Table()
    qml_names: dict[str, str] = {}

    def claim(name: str, what: str, origin: str) -> None:
        if not NAME.match(name):
            raise TableError(f"{origin}: {what} name {name!r} is not lower_snake_case")
        if name in QML_RESERVED:
            raise TableError(f"{origin}: {what} name {name!r} is taken by the window element")
        if name in qml_names:
            raise TableError(f"{origin}: {what} {name!r} is already defined ({qml_names[name]})")
        qml_names[name] = f"{what} in {origin}"

    tagged = [(p, False) for p in paths] + [(p, True) for p in planned_paths]
    for path, planned in sorted(tagged, key=lambda t: (t[1], t[0].name)):
        origin = ("planned/" if planned else "") + path.name
        with path.open("rb") as f:
            data = tomllib.load(f)
        unknown = set(data) - {"enum", "row", "property", "callback", "function"}
        if unknown:
            raise TableError(f"{origin}: unknown sections {sorted(unknown)}")
        for e in data.get("enum", []):
            name = e["name"]
            if not TYPE_NAME.match(name) or name in table.enums or name in table.rows:
                raise TableError(f"{origin}: enum {name!r} is invalid or defined twice")
            values, seen, next_value = [], set(), 0
            for v in e["values"]:
                label, _, number = v.partition("=")
                label = label.strip()
                value = int(number) if number.strip() else next_value
                if not TYPE_NAME.match(label) or label in seen or value < 0:
                    raise TableError(f"{origin}: enum {name}: value {label!r} is invalid, negative (QML has no negative "
                                 "enum values) or given twice")
                seen.add(label)
                values.append((label, value))
                next_value = value + 1
            # QML also reaches every value straight on WindowEnums, so a label names one value only.
            for label, _ in values:
                owner = next((o.name for o in table.enums.values() if label in dict(o.values)), None)
                if owner:
                    raise TableError(f"{origin}: enum {name}: value {label} is already a value of {owner}")
            table.enums[name] = Enum(name, values, e.get("doc", ""))
        for r in data.get("row", []):
            name = r["name"]
            if not TYPE_NAME.match(name) or name in table.rows or name in table.enums:
                raise TableError(f"{origin}: row type {name!r} is invalid or defined twice")
            fields = [(f[0], f[1]) for f in r["fields"]]
            if len({f[0] for f in fields}) != len(fields):
                raise TableError(f"{origin}: row type {name}: a field is given twice")
            table.rows[name] = Row(name, fields, r.get("doc", ""))
        for p in data.get("property", []):
            unknown = set(p) - {"name", "type", "dir", "start", "start_tr", "bind", "spec_names", "doc"}
            if unknown:
                raise TableError(f"{origin}: property {p.get('name')}: unknown keys {sorted(unknown)}")
            prop = Property(p["name"], p["type"], p.get("dir", "inout"), p.get("start"), p.get("start_tr"),
                            p.get("bind"), spec_name_list(p, origin), p.get("doc", ""), origin, planned)
            if prop.dir not in DIRECTIONS:
                raise TableError(f"{origin}: property {prop.name}: dir must be one of {DIRECTIONS}")
            if sum(x is not None for x in (prop.start, prop.start_tr, prop.bind)) > 1:
                raise TableError(f"{origin}: property {prop.name}: give one of start, start_tr, bind")
            claim(prop.name, "property", origin)
            (table.planned if planned else table.properties).append(prop)
        for c in data.get("callback", []):
            unknown = set(c) - {"name", "args", "returns", "spec_names", "app_fires", "doc", "unbuilt_screen"}
            if unknown:
                raise TableError(f"{origin}: callback {c.get('name')}: unknown keys {sorted(unknown)}")
            cb = Callback(c["name"], [(a[0], a[1]) for a in c.get("args", [])], c.get("returns", "void"),
                          spec_name_list(c, origin), bool(c.get("app_fires", False)), c.get("doc", ""), origin,
                          c.get("unbuilt_screen"))
            if cb.returns != "void":
                raise TableError(f"{origin}: callback {cb.name}: only void callbacks are supported")
            check_unbuilt_screen(cb)
            claim(cb.name, "callback", origin)
            (table.planned if planned else table.callbacks).append(cb)
        if planned and data.get("function"):
            raise TableError(f"{origin}: a planned table holds properties and callbacks only")
        for fn in data.get("function", []):
            f = Function(fn["name"], [(a[0], a[1]) for a in fn.get("args", [])], fn.get("doc", ""), origin)
            claim(f.name, "function", origin)
            table.functions.append(f)

    for prop in [*table.properties, *(p for p in table.planned if isinstance(p, Property))]:
        check_type(table, prop.type, f"{prop.origin}: property {prop.name}")
    for cb in table.callbacks:
        for _, t in cb.args:
            check_type(table, t, f"{cb.origin}: callback {cb.name}")
    for fn in table.functions:
        for _, t in fn.args:
            check_type(table, t, f"{fn.origin}: function {fn.name}")
    for row in table.rows.values():
        for fname, t in row.fields:
            if t.startswith(("model:", "struct:")):
                raise TableError(f"row {row.name}: field {fname} may not nest a row type")
            check_type(table, t, f"row {row.name}")
    check_facade_names(table)
    check_names_and_codes(table)
    return table


def check_unbuilt_screen(cb: Callback) -> None:
    # The mark names the screen in plain words ("voice library"), as the registry test reports it.
    if cb.unbuilt_screen is None:
        return
    screen = cb.unbuilt_screen
    if not isinstance(screen, str) or not re.fullmatch(r"[a-z][a-z ]*[a-z]", screen):
        raise TableError(f"{cb.origin}: callback {cb.name}: unbuilt_screen must name a screen in lower-case words, "
                         f"not {screen!r}")


def check_type(table: Table, t: str, where: str) -> None:
    if t in SCALARS:
        return
    kind, _, name = t.partition(":")
    if kind in ("model", "struct") and name in table.rows:
        return
    if kind == "enum" and name in table.enums:
        return
    raise TableError(f"{where}: unknown type {t!r}")


def facade_names(table: Table) -> list[tuple[str, str]]:
    names = []
    for prop in table.properties:
        if prop.dir == "private":
            continue
        n = prop.name
        if prop.dir in ("out", "inout"):
            names.append((f"get_{n}", f"getter of {prop.name}"))
        if prop.dir in ("in", "inout"):
            names.append((f"set_{n}", f"setter of {prop.name}"))
    for cb in table.callbacks:
        names.append((f"on_{cb.name}", f"handler of {cb.name}"))
        names.append((f"invoke_{cb.name}", f"invoker of {cb.name}"))
    for fn in table.functions:
        names.append((f"invoke_{fn.name}", f"function {fn.name}"))
    return names


def check_facade_names(table: Table) -> None:
    seen: dict[str, str] = {}
    for name, what in facade_names(table):
        if name in seen:
            raise TableError(f"the facade would name both the {seen[name]} and the {what} {name}")
        seen[name] = what


# ---------------------------------------------------------------- QML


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


def write_qml(table: Table, qml_dir: Path) -> None:
    out = [
        "// Generated from the interface table by generate_interface.py: do not edit.",
        "import QtQuick",
        "import Vokari.Ui",
        "",
        "// The window's public interface: one property per entry of the table and one signal per",
        "// callback. The window component extends this; the C++ facade reads, writes and handles it.",
        "Window {",
        "    id: interface_root",
        "",
        "    // Where the signals reach the application's handlers.",
        "    readonly property CallbackRelay callback_relay: CallbackRelay {}",
        "",
    ]
    for prop in table.properties:
        if prop.doc:
            out.append(f"    // {prop.doc}")
        out.append(f"    property {qml_type(table, prop.type)} {prop.name}: {qml_start(table, prop)}")
    out.append("")
    for index, cb in enumerate(table.callbacks):
        params = ", ".join(f"{n}: {qml_type(table, t)}" for n, t in cb.args)
        names = ", ".join(n for n, _ in cb.args)
        if cb.doc:
            out.append(f"    // {cb.doc}")
        out.append(f"    signal {cb.name}({params})")
        out.append(f"    on{cb.name[0].upper()}{cb.name[1:]}: ({names}) => callback_relay.fire({index}, [{names}])")
    out.append("}")
    (qml_dir / "MainWindowInterface.qml").write_text("\n".join(out) + "\n", encoding="utf-8")

    enums = [
        "// Generated from the interface table by generate_interface.py: do not edit.",
        "import QtQuick",
        "",
        "// The named values of the window's coded properties: WindowEnums.SessionMode.Venue.",
        "QtObject {",
    ]
    for enum in table.enums.values():
        body = ", ".join(f"{label} = {value}" for label, value in enum.values)
        enums.append(f"    enum {enum.name} {{ {body} }}")
    enums.append("}")
    (qml_dir / "WindowEnums.qml").write_text("\n".join(enums) + "\n", encoding="utf-8")


# ---------------------------------------------------------------- C++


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
        "#include <QVariant>",
        "",
        "#include <vector>",
        "",
        "namespace vokari::ui {",
        "",
    ]
    for enum in table.enums.values():
        if enum.doc:
            out.append(f"// {enum.doc}")
        out.append(f"enum class {enum.name} : int {{")
        for label, value in enum.values:
            out.append(f"    {label} = {value},")
        out.append("};")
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
    out.append("// The value as QML holds it, and back.")
    for row in table.rows.values():
        out.append(f"QVariant to_variant(const {row.name}& row);")
        out.append(f"void from_variant(const QVariant& value, {row.name}& row);")
    out.append("")
    out.append("}  // namespace vokari::ui")
    (include_dir / "window_types.hpp").write_text("\n".join(out) + "\n", encoding="utf-8")


def write_members(table: Table, include_dir: Path) -> None:
    out = ["// Generated from the interface table by generate_interface.py: do not edit.",
           "// Members of MainWindow, included inside its class body.", ""]
    for prop in table.properties:
        if prop.dir == "private":
            continue
        n = prop.name
        if prop.dir in ("out", "inout"):
            out.append(f"{cpp_value(prop.type)} get_{n}() const;")
        if prop.dir in ("in", "inout"):
            out.append(f"void set_{n}({cpp_param(prop.type)} value) const;")
    out.append("")
    for cb in table.callbacks:
        sig = ", ".join(cpp_param(t) for _, t in cb.args)
        params = ", ".join(f"{cpp_param(t)} {n}" for n, t in cb.args)
        out.append(f"void on_{cb.name}(std::function<void({sig})> handler) const;")
        out.append(f"void invoke_{cb.name}({params}) const;")
    out.append("")
    for fn in table.functions:
        params = ", ".join(f"{cpp_param(t)} {n}" for n, t in fn.args)
        out.append(f"void invoke_{fn.name}({params}) const;")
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


def write_source(table: Table, source: Path) -> None:
    out = [
        "// Generated from the interface table by generate_interface.py: do not edit.",
        '#include "vokari/ui/main_window.hpp"',
        '#include "window_core.hpp"',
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
        out.append(f"        {{{cpp_string(prop.name)}, {cpp_string(prop.type)}, {cpp_string(prop.dir)}}},")
    out.append("    };")
    out.append("    return table;")
    out.append("}")
    out.append("")
    out.append("const std::vector<InterfaceCallback>& interface_callbacks() {")
    out.append("    static const std::vector<InterfaceCallback> table = {")
    for cb in table.callbacks:
        out.append(f"        {{{cpp_string(cb.name)}, {len(cb.args)}}},")
    out.append("    };")
    out.append("    return table;")
    out.append("}")
    out.append("")
    out.append("}  // namespace detail")
    out.append("")

    prop_index = {p.name: i for i, p in enumerate(table.properties)}
    for prop in table.properties:
        if prop.dir == "private":
            continue
        i = prop_index[prop.name]
        n = prop.name
        if prop.dir in ("out", "inout"):
            out.append(f"{cpp_value(prop.type)} MainWindow::get_{n}() const {{")
            out.append(f"    return {from_variant_expr(prop.type, f'core_->read({i})')};")
            out.append("}")
        if prop.dir in ("in", "inout"):
            out.append(f"void MainWindow::set_{n}({cpp_param(prop.type)} value) const {{")
            out.append(f"    core_->write({i}, {to_variant_expr(prop.type, 'value')});")
            out.append("}")
    out.append("")
    for index, cb in enumerate(table.callbacks):
        sig = ", ".join(cpp_param(t) for _, t in cb.args)
        params = ", ".join(f"{cpp_param(t)} {n}" for n, t in cb.args)
        unpack = ", ".join(from_variant_expr(t, f"args.value({k})") for k, (_, t) in enumerate(cb.args))
        pack = ", ".join(to_variant_expr(t, n) for n, t in cb.args)
        for n in [cb.name]:
            out.append(f"void MainWindow::on_{n}(std::function<void({sig})> handler) const {{")
            out.append("    if (!handler) {")
            out.append(f"        core_->set_handler({index}, {{}});")
            out.append("        return;")
            out.append("    }")
            out.append(f"    core_->set_handler({index}, [handler = std::move(handler)]([[maybe_unused]] const QVariantList& args) {{")
            out.append(f"        handler({unpack});")
            out.append("    });")
            out.append("}")
            out.append(f"void MainWindow::invoke_{n}({params}) const {{")
            out.append(f"    core_->fire({index}, QVariantList{{{pack}}});")
            out.append("}")
    out.append("")
    for fn in table.functions:
        params = ", ".join(f"{cpp_param(t)} {n}" for n, t in fn.args)
        pack = ", ".join(to_variant_expr(t, n) for n, t in fn.args)
        out.append(f"void MainWindow::invoke_{fn.name}({params}) const {{")
        out.append(f"    core_->call({cpp_string(fn.name)}, QVariantList{{{pack}}});")
        out.append("}")
    out.append("")
    out.append("}  // namespace vokari::ui")
    source.write_text("\n".join(out) + "\n", encoding="utf-8")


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
    parser.add_argument("--planned", type=Path, nargs="*", default=[])
    parser.add_argument("tables", type=Path, nargs="+")
    args = parser.parse_args()
    try:
        table = read_table(args.tables, args.planned)
        if args.sources:
            check_private_references(table, args.sources)
    except (TableError, KeyError, tomllib.TOMLDecodeError) as e:
        print(f"interface table: {e}", file=sys.stderr)
        return 1
    args.qml_dir.mkdir(parents=True, exist_ok=True)
    args.include_dir.mkdir(parents=True, exist_ok=True)
    args.source.parent.mkdir(parents=True, exist_ok=True)
    staging = args.qml_dir / ".staging"
    staging.mkdir(exist_ok=True)
    write_qml(table, staging)
    for name in ("MainWindowInterface.qml", "WindowEnums.qml"):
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
    write_json(table, staging / "interface_table.json")
    write_document(table, staging / "window_interface.md")
    for name in ("interface_table.json", "window_interface.md"):
        write_if_changed(args.include_dir / name, lambda src, dst: dst.write_bytes(src.read_bytes()), staging / name)
    return 0


def write_json(table: Table, path: Path) -> None:
    # The table as the tests read it, to check the window against it.
    data = {
        "properties": [{"name": p.name, "type": p.type, "dir": p.dir, "start": p.start, "start_tr": p.start_tr,
                        "bind": p.bind, "spec_names": p.spec_names, "origin": p.origin} for p in table.properties],
        "callbacks": [{"name": c.name, "args": c.args, "spec_names": c.spec_names, "app_fires": c.app_fires,
                       "unbuilt_screen": c.unbuilt_screen} for c in table.callbacks],
        "planned": [p.name for p in table.planned],
        "enums": {e.name: dict(e.values) for e in table.enums.values()},
    }
    path.write_text(json.dumps(data, ensure_ascii=False, indent=1) + "\n", encoding="utf-8")


if __name__ == "__main__":
    sys.exit(main())
