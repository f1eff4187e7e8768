"""The typed state objects: one QObject per state group of the tables, with a property, a setter and
a change signal per state the group holds, and `WindowStates`, which makes every controller once
(window_controllers.cpp), each making the state objects of its groups, holds the objects for the
window's QML and links their derived states.

Each class goes to <group>_state.hpp and <group>_state.cpp. The QML types of the values are those the
window's QML already uses: coded states are ints, row lists and records are variants. A state marked
`qml_read_only` has no WRITE: the window's scripts can read it only.

A start in both languages (start_tr) follows the interface language, and a bound start (bind) the
states of its group that it reads, until the state is first written.
"""
from __future__ import annotations

import json
import re
from pathlib import Path

from interface_derived import linked_controllers, write_derived
from interface_table import CONTROLLERS, Group, Property, Table, TableError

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
    if prop.start_tr is not None:
        return language_start(prop, False)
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


def language_start(prop: Property, english: bool) -> str:
    tr = prop.start_tr
    pick = 1 if english else 0
    if len(tr) == 2 and all(isinstance(x, str) for x in tr):
        if prop.type != "string":
            raise TableError(f"{prop.origin}: property {prop.name}: a start in two languages is a string")
        return cpp_quoted(tr[pick])
    if prop.type != "strings":
        raise TableError(f"{prop.origin}: property {prop.name}: a list of starts in two languages is a string list")
    return "QStringList{" + ", ".join(cpp_quoted(pair[pick]) for pair in tr) + "}"


BIND_TOKEN = re.compile(r'\s*(?:(?P<name>[a-z][a-z0-9_]*)|(?P<text>"(?:[^"\\]|\\.)*")|(?P<op>\?|:|!|&&|\|\||\(|\)))')


def bind_expr(table: Table, group: Group, prop: Property) -> tuple[str, list[str]]:
    # A bound start in C++: the states of its own group it names, string literals and the operators
    # ?:, !, && and ||; whatever else it needs belongs in a rule.
    own = {p.name for p in table.group_properties(group.name)}
    text, out, names, at = prop.bind, [], [], 0
    while at < len(text.rstrip()):
        m = BIND_TOKEN.match(text, at)
        if not m:
            raise TableError(f"{prop.origin}: property {prop.name}: cannot write its bind {text!r} in C++")
        at = m.end()
        if m.group("name"):
            if m.group("name") not in own:
                raise TableError(f"{prop.origin}: property {prop.name}: its bind reads {m.group('name')}, "
                                 "not a state of its own group")
            names.append(m.group("name"))
            out.append(f"{m.group('name')}_")
        elif m.group("text"):
            out.append(cpp_quoted(json.loads(m.group("text"))))
        else:
            out.append(m.group("op"))
    return " ".join(out), list(dict.fromkeys(names))


def following(props: list[Property]) -> list[Property]:
    # The states whose start follows something until their first write.
    return [p for p in props if p.rule is None and (p.start_tr is not None or p.bind is not None)]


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
        # A derived state is read only (only its rule writes it), and so is a state QML only reads.
        write = "" if p.rule is not None or p.qml_read_only else f" WRITE set_{p.name}"
        # FINAL: no QML type shadows a state, so the QML compiler may bind to it ahead of time rather
        # than leave the binding to the interpreter.
        out.append(f"    Q_PROPERTY({cpp} {p.name} READ {p.name}{write} NOTIFY {p.name}_changed FINAL)")
    out += ["", "public:", f"    explicit {group.type}(QObject* parent = nullptr);", ""]
    for p in props:
        cpp, param, _ = state_type(p.type)
        out += doc_comment(p.doc, "    ")
        out.append(f"    {cpp} {p.name}() const {{ return {p.name}_; }}")
    if any(p.start_tr is not None for p in following(props)):
        out += ["    // The starts in both languages follow the interface language until their state is written.",
                "    void follow_english(bool english);"]
    written = [p for p in props if p.rule is None]
    if written:
        # The group's controller alone writes it: the compiler holds everyone else to reading. The
        # tests' builds may write a state directly to arrange a case.
        out += ["", "#ifndef VOKARI_TEST_SEAMS", "private:",
                f"    friend class {CONTROLLERS[group.controller][0]};", "#endif"]
        for p in written:
            _, param, _ = state_type(p.type)
            out.append(f"    void set_{p.name}({param} value);")
    out += ["", "Q_SIGNALS:"]
    for p in props:
        out.append(f"    void {p.name}_changed();")
    derived = [p for p in props if p.rule is not None]
    out += ["", "private:"]
    for p in following(props):
        out.append(f"    bool {p.name}_follows_ = true;")
    if derived:
        # Its derived states are its controller's to write.
        out.append(f"    friend class {CONTROLLERS[group.controller][0]};")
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
    body = []
    for p in following(props):
        if p.bind is None:
            continue
        expr, names = bind_expr(table, group, p)
        body.append(f"    {p.name}_ = {expr};")
        for name in names:
            body += [f"    connect(this, &{group.type}::{name}_changed, this, [this] {{",
                     f"        if (!{p.name}_follows_) return;",
                     f"        set_{p.name}({expr});",
                     f"        {p.name}_follows_ = true;",
                     "    });"]
    out.append("    : " + ",\n      ".join(["QObject(parent)", *inits]) + (" {" if body else " {}"))
    if body:
        out += [*body, "}"]
    out.append("")
    if any(p.start_tr is not None for p in following(props)):
        out.append(f"void {group.type}::follow_english(bool english) {{")
        for p in following(props):
            if p.start_tr is None:
                continue
            out += [f"    if ({p.name}_follows_) {{",
                    f"        set_{p.name}(english ? {language_start(p, True)} : {language_start(p, False)});",
                    f"        {p.name}_follows_ = true;",
                    "    }"]
        out += ["}", ""]
    follows = {p.name for p in following(props)}
    for p in props:
        _, param, _ = state_type(p.type)
        out += [f"void {group.type}::set_{p.name}({param} value) {{",
                *([f"    {p.name}_follows_ = false;"] if p.name in follows else []),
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
    pairs += write_derived(table, include_dir, source_dir)
    staged_h = include_dir / ".staging" / "window_states.hpp"
    staged_s = source_dir / ".staging" / "window_states.cpp"
    write_window_states_header(table, staged_h)
    write_window_states_source(table, staged_s)
    pairs += [(staged_h, include_dir / "window_states.hpp"), (staged_s, source_dir / "window_states.cpp")]
    return pairs


FROM_VARIANT = {
    "bool": "value.toBool()", "int": "value.toInt()", "real": "value.toDouble()", "string": "value.toString()",
    "color": "value.value<QColor>()", "strings": "value.toStringList()", "bools": "value.toList()",
    "reals": "value.toList()",
}


def from_variant(t: str) -> str:
    if t in FROM_VARIANT:
        return FROM_VARIANT[t]
    if t.startswith("enum:"):
        return f"static_cast<{t[5:]}>(value.toInt())"
    return "value"


def write_window_states_header(table: Table, path: Path) -> None:
    groups = list(table.groups.values())
    members = [(g.type, g.name) for g in groups]
    controllers = [(cls, m) for m, (cls, _) in CONTROLLERS.items()]
    out = [
        "// Generated from the interface table by generate_interface.py: do not edit.",
        "#pragma once",
        "#include <QByteArrayView>",
        "#include <QObject>",
        "#include <QQuickWindow>",
        "#include <QVariant>",
        "#include <QtQml/qqmlparserstatus.h>",
        "#include <QtQml/qqmlregistration.h>",
        "",
        '#include "vokari/ui/runtime_text_bridge.hpp"',
        *[f'#include "vokari/ui/{header}.hpp"' for _, header in CONTROLLERS.values()],
        *[f'#include "{header_name(g)}"' for g in groups],
        "",
        "namespace vokari::ui {",
        "",
        "// Every controller of the window, made here once and owned here, and the state objects they",
        "// make, as the window's QML binds to them; each controller computes the derived states of its",
        "// groups once linked. The starts in both languages follow the interface language until their",
        "// state is written. Lives without a window too (the state and controller tests).",
        "class WindowStates : public QObject {",
        "    Q_OBJECT",
        "    // A test window stands in for the main window with these objects.",
        "    QML_ELEMENT",
    ]
    for t, n in members + controllers:
        out.append(f"    Q_PROPERTY(vokari::ui::{t}* {n} READ {n} CONSTANT FINAL)")
    out += ["", "public:", "    explicit WindowStates(QObject* parent = nullptr);", ""]
    docs = {g.name: g.doc for g in groups}
    for t, n in members + controllers:
        out += doc_comment(docs.get(n, ""), "    ")
        out.append(f"    {t}* {n}() const {{ return {n}_; }}")
    out += ["    // Links each controller's derived states to the objects made here, with the run-time texts",
            "    // they translate with (or none): from then on they follow their inputs.",
            "    Q_INVOKABLE void link(vokari::ui::RuntimeTextBridge* texts);",
            "#ifdef VOKARI_TEST_SEAMS",
            "    // The tests' way to set a state of any group by its table name, through its typed setter;",
            "    // false for a name no group holds and for a derived state.",
            "    Q_INVOKABLE bool write_for_test(const QString& name, const QVariant& value);",
            "#endif",
            "",
            "private:",
            "    // The controllers, their peers and the state objects they make (window_controllers.cpp):",
            "    // every member below is set once it returns.",
            "    void make_controllers();",
            ""]
    for t, n in members + controllers:
        out.append(f"    {t}* {n}_ = nullptr;")
    out += ["};", "",
            "// The window's root type: a window whose C++ makes its state objects before QML sets anything on",
            "// them, and holds them as constant members that the screens and the facade read.",
            "class InterfaceWindow : public QQuickWindow, public QQmlParserStatus {",
            "    Q_OBJECT",
            "    QML_ELEMENT",
            "    Q_INTERFACES(QQmlParserStatus)"]
    for t, n in members + controllers:
        out.append(f"    Q_PROPERTY(vokari::ui::{t}* {n} READ {n} CONSTANT FINAL)")
    out += ["", "public:", "    explicit InterfaceWindow(QWindow* parent = nullptr);", "",
            "    WindowStates& states() const { return *states_; }",
            "    // While one lives on a thread, a window made there links its derived states only when its",
            "    // maker calls link(): the states written before it are computed once, not at every write.",
            "    struct LinkLater {",
            "        LinkLater();",
            "        ~LinkLater();",
            "        LinkLater(const LinkLater&) = delete;",
            "        LinkLater& operator=(const LinkLater&) = delete;",
            "    };"]
    for t, n in members + controllers:
        out.append(f"    {t}* {n}() const {{ return states_->{n}(); }}")
    out += ["#ifdef VOKARI_TEST_SEAMS",
            "    // The states' test seam, on the window.",
            "    Q_INVOKABLE bool write_for_test(const QString& name, const QVariant& value) {",
            "        return states_->write_for_test(name, value);",
            "    }",
            "#endif",
            "",
            "    // The derived states are linked, with the run-time texts of the engine that makes the window.",
            "    void classBegin() override;",
            "    void componentComplete() override {}",
            "",
            "private:",
            "    WindowStates* states_;",
            "};", "",
            "#ifdef VOKARI_TEST_SEAMS",
            "// The same seam on one group's object, made by the window or on its own; false when `group` is",
            "// no state object holding such a state.",
            "bool write_state_for_test(QObject* group, QByteArrayView name, const QVariant& value);",
            "#endif",
            "",
            "}  // namespace vokari::ui", ""]
    path.write_text("\n".join(out), encoding="utf-8")


def writer_tables(table: Table, value_type: str, takes, convert, holder: str, value: str) -> list[str]:
    # Per group, the typed setters of its states (derived ones never) that `takes`, by name.
    out = []
    for g in table.groups.values():
        props = [p for p in table.group_properties(g.name) if p.rule is None and takes(p)]
        if not props:
            continue
        out.append(f"    static const Writers<{g.type}, {value_type}> {g.name} = {{")
        for p in props:
            out.append(f'        {{"{p.name}", [](auto* s, const {value_type}& value) {{ s->set_{p.name}({convert(p)}); }}}},')
        out += ["    };", f"    if (write_with({g.name}, {holder.format(g=g.name)}, name, {value})) return true;"]
    return out


def write_window_states_source(table: Table, path: Path) -> None:
    groups = list(table.groups.values())
    out = [
        "// Generated from the interface table by generate_interface.py: do not edit.",
        '#include "window_states.hpp"',
        "",
        '#include "vokari/ui/runtime_text_bridge.hpp"',
        "",
        "#include <QHash>",
        "#include <QQmlEngine>",
        "",
        "namespace vokari::ui {",
        "",
        "WindowStates::WindowStates(QObject* parent)",
        "    : QObject(parent) {",
        "    make_controllers();",
        "    Q_ASSERT(" + " && ".join([*(f"{g.name}_" for g in groups), *(f"{m}_" for m in CONTROLLERS)]) + ");",
    ]
    english = [g for g in groups if any(p.start_tr is not None for p in following(table.group_properties(g.name)))]
    if english:
        language = next(p for p in table.properties if p.name == "english_ui")
        lg = language.group
        out.append(f"    const auto follow = [this] {{")
        for g in english:
            out.append(f"        {g.name}_->follow_english({lg}_->english_ui());")
        out += ["    };", "    follow();", f"    connect({lg}_, &{table.groups[lg].type}::english_ui_changed, this, follow);"]
    out += ["}", "",
            "void WindowStates::link(RuntimeTextBridge* texts) {",
            "    DerivedInputs inputs;",
            *[f"    inputs.{g.name} = {g.name}_;" for g in groups],
            "    inputs.runtime_texts = texts;",
            *[f"    inputs.{m} = {m}_;" for m, _, _ in linked_controllers(table)],
            *[f"    {m}_->link_derived(inputs);" for m in CONTROLLERS],
            "}",
            "",
            "namespace {",
            "thread_local int links_later = 0;",
            "}  // namespace",
            "",
            "InterfaceWindow::LinkLater::LinkLater() { ++links_later; }",
            "InterfaceWindow::LinkLater::~LinkLater() { --links_later; }",
            "",
            "InterfaceWindow::InterfaceWindow(QWindow* parent) : QQuickWindow(parent), states_(new WindowStates(this)) {}",
            "",
            "void InterfaceWindow::classBegin() {",
            "    if (links_later) return;",
            "    QQmlEngine* engine = qmlEngine(this);",
            "    states_->link(engine ? RuntimeTextBridge::instance(engine) : nullptr);",
            "}", "",

            "#ifdef VOKARI_TEST_SEAMS",
            "namespace {", "",
            "template <class State, class Value>",
            "using Writers = QHash<QByteArray, void (*)(State*, const Value&)>;",
            "",
            "template <class State, class Value>",
            "bool write_with(const Writers<State, Value>& writers, QObject* holder, QByteArrayView name, const Value& value) {",
            "    auto* state = qobject_cast<State*>(holder);",
            "    if (!state) return false;",
            "    const auto it = writers.constFind(name.toByteArray());",
            "    if (it == writers.cend()) return false;",
            "    (*it)(state, value);",
            "    return true;",
            "}", "",
            "}  // namespace", "",
            "bool WindowStates::write_for_test(const QString& name, const QVariant& value) {",
            "    const QByteArray key = name.toUtf8();",
            "    for (QObject* group : std::initializer_list<QObject*>{" + ", ".join(f"{g.name}_" for g in groups) + "}) {",
            "        if (write_state_for_test(group, key, value)) return true;",
            "    }",
            "    return false;",
            "}", "",
            "bool write_state_for_test(QObject* group, QByteArrayView name, const QVariant& value) {"]
    out += writer_tables(table, "QVariant", lambda p: True, lambda p: from_variant(p.type), "group", "value")
    out += ["    return false;",
            "}",
            "#endif", "",
            "}  // namespace vokari::ui", ""]
    path.write_text("\n".join(out), encoding="utf-8")
