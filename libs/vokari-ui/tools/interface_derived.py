"""The derived states: each computed in C++ by the controller of its group (groups.toml names it)
from the states it reads, and written by it alone.

An entry derives with `rule = "<function>"` and `inputs = [<states>]`: the function is
`vokari::ui::derived_rules::<function>` (derived_rules.hpp), called with the inputs' values in that
order; `runtime_texts` among the inputs passes the run-time text bridge (or null), and an input
"<controller>.<property>" a property of one of the window's controllers (without one it reads as
its empty value). The rule runs again whenever an input signals a change, a derived input included;
each controller computes its states in the order below, each after the derived states it reads.

Written here: `derived_inputs.hpp` (what a controller's rules read, handed to it once linked), one
`<controller>_derived.inc` per controller, the members its class declares for its rules, and
`controller_derivations.cpp`, their definitions.
"""
from __future__ import annotations

from pathlib import Path

from interface_table import CONTROLLERS, RUNTIME_TEXTS, Property, Table, controller_input, state_inputs


def linked_controllers(table: Table) -> list[tuple[str, str, str]]:
    # The controllers the derivations read: member name, class and header, in CONTROLLERS' order.
    used = {controller_input(n)[0] for p in table.derived() for n in p.inputs if controller_input(n)}
    return [(m, cls, header) for m, (cls, header) in CONTROLLERS.items() if m in used]


def rule_groups(table: Table, prop: Property) -> list[str]:
    # The groups one rule writes or reads: it follows its inputs while all of them are in place.
    names = {p.name: p for p in table.properties}
    used = {prop.group, *(names[n].group for n in state_inputs(prop))}
    return [g.name for g in table.groups.values() if g.name in used]


def controller_rules(table: Table, member: str) -> list[Property]:
    # The derived states one controller computes, in the tables' order of computation.
    return [p for p in table.derived() if table.groups[p.group].controller == member]


def present(table: Table, prop: Property) -> str:
    return " && ".join(f"derived_inputs_.{g}" for g in rule_groups(table, prop))


def input_expr(table: Table, name: str) -> str:
    if name == RUNTIME_TEXTS:
        return "derived_inputs_.runtime_texts.data()"
    if controlled := controller_input(name):
        member, cls, prop_name = controlled
        return f"controller_value(derived_inputs_.{member}, &{cls}::{prop_name})"
    prop = next(p for p in table.properties if p.name == name)
    return f"derived_inputs_.{prop.group}->{name}()"


def write_inputs_header(table: Table, path: Path) -> None:
    groups = list(table.groups.values())
    controllers = linked_controllers(table)
    out = [
        "// Generated from the interface table by generate_interface.py: do not edit.",
        "#pragma once",
        "#include <QPointer>",
        "",
        "namespace vokari::ui {",
        "",
        "class RuntimeTextBridge;",
        *[f"class {g.type};" for g in groups],
        *[f"class {cls};" for _, cls, _ in controllers],
        "",
        "// What the derived states read: the state objects, the run-time texts they translate with and",
        "// the controllers whose properties they follow. A rule whose objects are not all here waits.",
        "struct DerivedInputs {",
        *[f"    QPointer<{g.type}> {g.name};" for g in groups],
        "    QPointer<RuntimeTextBridge> runtime_texts;",
        *[f"    QPointer<{cls}> {m};" for m, cls, _ in controllers],
        "};",
        "",
        "}  // namespace vokari::ui",
        "",
    ]
    path.write_text("\n".join(out), encoding="utf-8")


def inc_name(member: str) -> str:
    return f"{CONTROLLERS[member][1]}_derived.inc"


def write_controller_inc(table: Table, member: str, path: Path) -> None:
    # Included at the end of the controller's class body: plain members, nothing for moc.
    out = [
        "// Generated from the interface table by generate_interface.py: do not edit.",
        "// The derived states this controller computes and alone writes; included in its class.",
        "public:",
        "    // From here on its derived states follow `inputs` (a rule whose state objects are not all",
        "    // there waits); each is computed once now.",
        "    void link_derived(const vokari::ui::DerivedInputs& inputs);",
        "    // Every state object its rules write and read is linked.",
        "    bool derived_linked() const;",
        "",
        "private:",
        *[f"    void compute_{p.name}();" for p in controller_rules(table, member)],
        "    vokari::ui::DerivedInputs derived_inputs_;",
        "    QList<QMetaObject::Connection> derived_connections_;",
        "",
    ]
    path.write_text("\n".join(out), encoding="utf-8")


def write_derivations_source(table: Table, path: Path) -> None:
    names = {p.name: p for p in table.properties}
    types = {g.name: g.type for g in table.groups.values()}
    out = [
        "// Generated from the interface table by generate_interface.py: do not edit.",
        *[f'#include "vokari/ui/{header}.hpp"' for _, header in CONTROLLERS.values()],
        '#include "vokari/ui/derived_rules.hpp"',
        '#include "vokari/ui/runtime_text_bridge.hpp"',
        *[f'#include "{g.name}_state.hpp"' for g in table.groups.values()],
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
    for member, (cls, _) in CONTROLLERS.items():
        rules = controller_rules(table, member)
        used = [g.name for g in table.groups.values() if any(g.name in rule_groups(table, p) for p in rules)]
        out += [f"bool {cls}::derived_linked() const {{",
                "    return " + (" && ".join(f"derived_inputs_.{g}" for g in used) or "true") + ";",
                "}", "",
                f"void {cls}::link_derived(const DerivedInputs& inputs) {{",
                "    for (const auto& connection : derived_connections_) disconnect(connection);",
                "    derived_connections_.clear();",
                "    derived_inputs_ = inputs;"]
        for p in rules:
            out.append(f"    if ({present(table, p)}) {{")
            for name in p.inputs:
                if name == RUNTIME_TEXTS:
                    out.append("        if (inputs.runtime_texts)")
                    out.append(f"            derived_connections_.append(connect(inputs.runtime_texts, "
                               f"&RuntimeTextBridge::revision_changed, this, &{cls}::compute_{p.name}));")
                    continue
                if controlled := controller_input(name):
                    m, ccls, prop_name = controlled
                    out.append(f"        if (inputs.{m})")
                    out.append(f"            derived_connections_.append(connect(inputs.{m}, &{ccls}::{prop_name}_changed, "
                               f"this, &{cls}::compute_{p.name}));")
                    continue
                g = names[name].group
                out.append(f"        derived_connections_.append(connect(inputs.{g}, &{types[g]}::{name}_changed, this, "
                           f"&{cls}::compute_{p.name}));")
            out.append("    }")
        for p in rules:
            out.append(f"    compute_{p.name}();")
        out += ["}", ""]
        for p in rules:
            args = ", ".join(input_expr(table, n) for n in p.inputs)
            out += [f"void {cls}::compute_{p.name}() {{",
                    f"    if (!({present(table, p)})) return;",
                    f"    derived_inputs_.{p.group}->set_{p.name}(derived_rules::{p.rule}({args}));",
                    "}", ""]
    out += ["}  // namespace vokari::ui", ""]
    path.write_text("\n".join(out), encoding="utf-8")


def write_derived(table: Table, include_dir: Path, source_dir: Path) -> list[tuple[Path, Path]]:
    # Writes into the staging folders; returns (staged, final) pairs.
    pairs = []
    staged = include_dir / ".staging" / "derived_inputs.hpp"
    write_inputs_header(table, staged)
    pairs.append((staged, include_dir / "derived_inputs.hpp"))
    for member in CONTROLLERS:
        staged = include_dir / ".staging" / inc_name(member)
        write_controller_inc(table, member, staged)
        pairs.append((staged, include_dir / inc_name(member)))
    staged = source_dir / ".staging" / "controller_derivations.cpp"
    write_derivations_source(table, staged)
    pairs.append((staged, source_dir / "controller_derivations.cpp"))
    return pairs
