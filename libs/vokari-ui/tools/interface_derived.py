"""The derived states: one generated QObject, `DerivedStates`, that computes every derived state of the
tables in C++ from the states it reads and writes it into its group's object.

An entry derives with `rule = "<function>"` and `inputs = [<states>]`: the function is
`vokari::ui::derived_rules::<function>` (derived_rules.hpp), called with the inputs' values in that
order; `runtime_texts` among the inputs passes the run-time text bridge (or null), and an input
"<controller>.<property>" a property of one of the window's controllers, which the window's root
links once its tree is complete (until then, and without one, it reads as its empty value). The
rule runs again
whenever an input signals a change, a derived input included; the order below computes each derived
state after the derived states it reads.
"""
from __future__ import annotations

from pathlib import Path

from interface_table import CONTROLLERS, RUNTIME_TEXTS, Group, Property, Table, controller_input, state_inputs


def linked_groups(table: Table) -> list[Group]:
    # The groups the derivations write or read, in the tables' order.
    names = {p.name: p for p in table.properties}
    used = set()
    for prop in table.derived():
        used.add(prop.group)
        used.update(names[n].group for n in state_inputs(prop))
    return [g for g in table.groups.values() if g.name in used]


def linked_controllers(table: Table) -> list[tuple[str, str, str]]:
    # The controllers the derivations read: member name, class and header, in CONTROLLERS' order.
    used = {controller_input(n)[0] for p in table.derived() for n in p.inputs if controller_input(n)}
    return [(m, cls, header) for m, (cls, header) in CONTROLLERS.items() if m in used]


def rule_groups(table: Table, prop: Property) -> list[str]:
    # The groups one rule writes or reads: it follows its inputs while all of them are in place.
    names = {p.name: p for p in table.properties}
    used = {prop.group, *(names[n].group for n in state_inputs(prop))}
    return [g.name for g in table.groups.values() if g.name in used]


def present(table: Table, prop: Property) -> str:
    return " && ".join(f"{g}_" for g in rule_groups(table, prop))


def input_expr(table: Table, name: str) -> str:
    if name == RUNTIME_TEXTS:
        return "runtime_texts_.data()"
    if controlled := controller_input(name):
        member, cls, prop_name = controlled
        return f"controller_value({member}_, &{cls}::{prop_name})"
    prop = next(p for p in table.properties if p.name == name)
    return f"{prop.group}_->{name}()"


def write_derived_header(table: Table, path: Path) -> None:
    groups = linked_groups(table)
    out = [
        "// Generated from the interface table by generate_interface.py: do not edit.",
        "#pragma once",
        "#include <QList>",
        "#include <QMetaObject>",
        "#include <QObject>",
        "#include <QPointer>",
        "#include <QtQml/qqmlregistration.h>",
        "",
        '#include "vokari/ui/runtime_text_bridge.hpp"',
        *[f'#include "vokari/ui/{header}.hpp"' for _, _, header in linked_controllers(table)],
        *[f'#include "{g.name}_state.hpp"' for g in groups],
        "",
        "namespace vokari::ui {",
        "",
        "// The window's derived states: each computed by its rule from the states it reads, again whenever",
        "// one of them changes, while the state objects it writes and reads are in place.",
        "class DerivedStates : public QObject {",
        "    Q_OBJECT",
        "    QML_ELEMENT",
    ]
    for g in groups:
        out.append(f"    Q_PROPERTY(vokari::ui::{g.type}* {g.name} READ {g.name} WRITE set_{g.name} NOTIFY links_changed)")
    out.append("    Q_PROPERTY(vokari::ui::RuntimeTextBridge* runtime_texts READ runtime_texts WRITE set_runtime_texts "
               "NOTIFY links_changed)")
    controllers = linked_controllers(table)
    for m, cls, _ in controllers:
        out.append(f"    Q_PROPERTY(vokari::ui::{cls}* {m} READ {m} WRITE set_{m} NOTIFY links_changed)")
    out += ["", "public:", "    explicit DerivedStates(QObject* parent = nullptr);", ""]
    for g in groups:
        out.append(f"    {g.type}* {g.name}() const {{ return {g.name}_; }}")
        out.append(f"    void set_{g.name}({g.type}* value);")
    out += [
        "    RuntimeTextBridge* runtime_texts() const { return runtime_texts_; }",
        "    void set_runtime_texts(RuntimeTextBridge* value);",
        *[line for m, cls, _ in controllers for line in (f"    {cls}* {m}() const {{ return {m}_; }}",
                                                         f"    void set_{m}({cls}* value);")],
        "    // Every state object is in place: the derived states follow their inputs.",
        "    bool linked() const;",
        "",
        "Q_SIGNALS:",
        "    void links_changed();",
        "",
        "private:",
        "    void relink();",
    ]
    for p in table.derived():
        out.append(f"    void compute_{p.name}();")
    out.append("")
    for g in groups:
        out.append(f"    QPointer<{g.type}> {g.name}_;")
    out += ["    QPointer<RuntimeTextBridge> runtime_texts_;",
            *[f"    QPointer<{cls}> {m}_;" for m, cls, _ in controllers],
            "    QList<QMetaObject::Connection> connections_;",
            "};", "", "}  // namespace vokari::ui", ""]
    path.write_text("\n".join(out), encoding="utf-8")


def write_derived_source(table: Table, path: Path) -> None:
    groups = linked_groups(table)
    derived = table.derived()
    names = {p.name: p for p in table.properties}
    types = {g.name: g.type for g in table.groups.values()}
    out = [
        "// Generated from the interface table by generate_interface.py: do not edit.",
        '#include "derived_states.hpp"',
        "",
        '#include "vokari/ui/derived_rules.hpp"',
        "",
        "namespace vokari::ui {",
        "",
    ]
    if linked_controllers(table):
        out += ["namespace {", "",
                "// A controller not linked (yet) reads as its property's empty value.",
                "template <class Controller, class Value>",
                "Value controller_value(const QPointer<Controller>& controller, Value (Controller::*read)() const) {",
                "    return controller ? (controller.data()->*read)() : Value{};",
                "}", "",
                "}  // namespace", ""]
    out += ["DerivedStates::DerivedStates(QObject* parent) : QObject(parent) {}", ""]
    for g in groups:
        out += [f"void DerivedStates::set_{g.name}({g.type}* value) {{",
                f"    if ({g.name}_ == value) return;",
                f"    {g.name}_ = value;",
                "    relink();",
                "    Q_EMIT links_changed();",
                "}", ""]
    out += ["void DerivedStates::set_runtime_texts(RuntimeTextBridge* value) {",
            "    if (runtime_texts_ == value) return;",
            "    runtime_texts_ = value;",
            "    relink();",
            "    Q_EMIT links_changed();",
            "}", ""]
    for m, cls, _ in linked_controllers(table):
        out += [f"void DerivedStates::set_{m}({cls}* value) {{",
                f"    if ({m}_ == value) return;",
                f"    {m}_ = value;",
                "    relink();",
                "    Q_EMIT links_changed();",
                "}", ""]
    out.append("bool DerivedStates::linked() const {")
    out.append("    return " + (" && ".join(f"{g.name}_" for g in groups) or "true") + ";")
    out += ["}", ""]
    out += ["void DerivedStates::relink() {",
            "    for (const auto& connection : connections_) disconnect(connection);",
            "    connections_.clear();"]
    for p in derived:
        out.append(f"    if ({present(table, p)}) {{")
        for name in p.inputs:
            if name == RUNTIME_TEXTS:
                out.append("        if (runtime_texts_)")
                out.append(f"            connections_.append(connect(runtime_texts_, &RuntimeTextBridge::revision_changed, "
                           f"this, &DerivedStates::compute_{p.name}));")
                continue
            if controlled := controller_input(name):
                m, cls, prop_name = controlled
                out.append(f"        if ({m}_)")
                out.append(f"            connections_.append(connect({m}_, &{cls}::{prop_name}_changed, this, "
                           f"&DerivedStates::compute_{p.name}));")
                continue
            g = names[name].group
            out.append(f"        connections_.append(connect({g}_, &{types[g]}::{name}_changed, this, "
                       f"&DerivedStates::compute_{p.name}));")
        out.append("    }")
    for p in derived:
        out.append(f"    compute_{p.name}();")
    out += ["}", ""]
    for p in derived:
        args = ", ".join(input_expr(table, n) for n in p.inputs)
        out += [f"void DerivedStates::compute_{p.name}() {{",
                f"    if (!({present(table, p)})) return;",
                f"    {p.group}_->set_{p.name}(derived_rules::{p.rule}({args}));",
                "}", ""]
    out += ["}  // namespace vokari::ui", ""]
    path.write_text("\n".join(out), encoding="utf-8")
