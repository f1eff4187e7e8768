"""The window's interface tables read into one checked table: entries, enums, row types and groups.

Every rule that refuses a table lives here or in interface_rules.py; the writers only format.
"""
from __future__ import annotations

import re
import tomllib
from dataclasses import dataclass, field
from pathlib import Path

from interface_rules import TableError, check_names_and_codes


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
                "derived", "derived_states", "window_states",
                # the window's controllers, made by its C++ beside the state objects
                "session_controller", "service_keys", "account_controller", "wizard_controller", "navigation",
                "history_controller", "devices_controller", "voices_controller", "settings_controller",
                "venue_controller"}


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
    # A derived state: the C++ rule (a function of vokari::ui::derived_rules) and the states it reads,
    # in the rule's argument order; "runtime_texts" hands the rule the run-time text bridge.
    rule: str | None = None
    inputs: list[str] = field(default_factory=list)
    # A size the window measures from its own items and writes (never the application): it has no
    # start of its own.
    measured: bool = False
    # The window's scripts only read it: its property has no WRITE, so a write from QML is refused
    # when the QML is compiled and linted. The program and the window's C++ write it through its
    # typed setter.
    qml_read_only: bool = False
    spec_names: list[str] = field(default_factory=list)
    doc: str = ""
    origin: str = ""
    planned: bool = False
    # The screen group whose state object holds the property (table metadata, never guessed).
    group: str = ""


@dataclass
class Group:
    name: str
    type: str
    doc: str
    origin: str
    # The group's states still sit on the window's root, until its screens take the typed object.
    on_root: bool = False
    # The controller (its member name in CONTROLLERS) that alone writes the group and computes its derived states;
    # a group that names none is the window's own, its navigation's.
    controller: str = "navigation"


@dataclass
class Table:
    enums: dict[str, Enum] = field(default_factory=dict)
    rows: dict[str, Row] = field(default_factory=dict)
    properties: list[Property] = field(default_factory=list)
    # Entries kept for screens not built yet: documented, never generated.
    planned: list[Property] = field(default_factory=list)
    groups: dict[str, Group] = field(default_factory=dict)

    def group_properties(self, group: str) -> list[Property]:
        # The states the group's object holds, the derived ones among them.
        return [p for p in self.properties if p.group == group]

    def holder(self, prop: Property) -> str:
        # The root member that holds the property: its group's object, or "" for the root itself.
        if self.groups[prop.group].on_root:
            return ""
        return prop.group

    def derived(self) -> list[Property]:
        # The derived states, each after every derived state it reads.
        by_name = {p.name: p for p in self.properties if p.rule is not None}
        ordered: list[Property] = []
        done: set[str] = set()

        def visit(prop: Property, path: tuple[str, ...]) -> None:
            if prop.name in done:
                return
            if prop.name in path:
                raise TableError(f"{prop.origin}: derived state {prop.name} reads itself through "
                                 + " -> ".join(path[path.index(prop.name):]))
            for name in prop.inputs:
                if name in by_name:
                    visit(by_name[name], (*path, prop.name))
            done.add(prop.name)
            ordered.append(prop)
        for prop in by_name.values():
            visit(prop, ())
        return ordered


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
        unknown = set(data) - {"enum", "row", "property", "state_group"}
        if unknown:
            raise TableError(f"{origin}: unknown sections {sorted(unknown)}")
        for g in data.get("state_group", []):
            unknown = set(g) - {"name", "type", "doc", "on_root", "controller"}
            if unknown:
                raise TableError(f"{origin}: state group {g.get('name')}: unknown keys {sorted(unknown)}")
            group = Group(g.get("name", ""), g.get("type", ""), g.get("doc", ""), origin, bool(g.get("on_root", False)),
                          g.get("controller", "navigation"))
            if group.controller not in CONTROLLERS:
                raise TableError(f"{origin}: state group {group.name}: {group.controller!r} is none of the window's "
                                 "controllers")
            if not NAME.match(group.name) or group.name in table.groups:
                raise TableError(f"{origin}: state group {group.name!r} is invalid or defined twice")
            if not TYPE_NAME.match(group.type) or not group.type.endswith("State"):
                raise TableError(f"{origin}: state group {group.name}: its type {group.type!r} must be a name ending in State")
            claim(group.name, "state group", origin)
            table.groups[group.name] = group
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
            unknown = set(p) - {"name", "type", "dir", "start", "start_tr", "bind", "rule", "inputs", "measured",
                                "qml_read_only", "spec_names", "doc", "group"}
            if unknown:
                raise TableError(f"{origin}: property {p.get('name')}: unknown keys {sorted(unknown)}")
            prop = Property(p["name"], p["type"], p.get("dir", "inout"), p.get("start"), p.get("start_tr"),
                            p.get("bind"), spec_names=spec_name_list(p, origin), doc=p.get("doc", ""),
                            origin=origin, planned=planned, group=p.get("group", ""), rule=p.get("rule"),
                            inputs=list(p.get("inputs", [])), measured=bool(p.get("measured", False)),
                            qml_read_only=bool(p.get("qml_read_only", False)))
            if prop.dir not in DIRECTIONS:
                raise TableError(f"{origin}: property {prop.name}: dir must be one of {DIRECTIONS}")
            if sum(x is not None for x in (prop.start, prop.start_tr, prop.bind, prop.rule)) > 1:
                raise TableError(f"{origin}: property {prop.name}: give one of start, start_tr, bind, rule")
            check_derivation(prop)
            claim(prop.name, "property", origin)
            (table.planned if planned else table.properties).append(prop)

    for prop in [*table.properties, *(p for p in table.planned if isinstance(p, Property))]:
        check_type(table, prop.type, f"{prop.origin}: property {prop.name}")
    for row in table.rows.values():
        for fname, t in row.fields:
            if t.startswith(("model:", "struct:")):
                raise TableError(f"row {row.name}: field {fname} may not nest a row type")
            check_type(table, t, f"row {row.name}")
    check_groups(table)
    check_inputs(table)
    check_facade_names(table)
    check_names_and_codes(table)
    return table


def check_groups(table: Table) -> None:
    # Every generated state has its group; a planned entry may name one ahead of its screen.
    types = [g.type for g in table.groups.values()]
    if len(set(types)) != len(types):
        raise TableError("two state groups share a type name")
    for prop in [*table.properties, *(p for p in table.planned if isinstance(p, Property))]:
        if not prop.group and prop.planned:
            continue
        if prop.group not in table.groups:
            raise TableError(f"{prop.origin}: property {prop.name}: group {prop.group!r} is not a state group "
                             f"(one of {sorted(table.groups)})")


# The input that is no state: the run-time text bridge, for rules that translate.
RUNTIME_TEXTS = "runtime_texts"
RULE = re.compile(r"^[a-z][a-z0-9_]*$")
# The window's controllers, by the member name the window's C++ makes each under: its class and its
# header vokari/ui/<header>.hpp. A rule's input may be a property of one of them, not a state:
# written "<controller>.<property>", its change signal <property>_changed.
CONTROLLERS = {
    "session_controller": ("SessionController", "session_controller"),
    "service_keys": ("ServiceKeysController", "service_keys_controller"),
    "account_controller": ("AccountController", "account_controller"),
    "wizard_controller": ("WizardController", "wizard_controller"),
    "navigation": ("NavigationController", "navigation_controller"),
    "history_controller": ("HistoryController", "history_controller"),
    "devices_controller": ("DevicesController", "devices_controller"),
    "voices_controller": ("VoicesController", "voices_controller"),
    "settings_controller": ("SettingsController", "settings_controller"),
    "venue_controller": ("VenueController", "venue_controller"),
}


def controller_input(name: str) -> tuple[str, str, str] | None:
    """The controller's member name, its class and its property, for a controller's input."""
    member, dot, prop = name.partition(".")
    if not dot or member not in CONTROLLERS or not RULE.match(prop):
        return None
    return member, CONTROLLERS[member][0], prop


def state_inputs(prop: "Property") -> list[str]:
    """The inputs of a rule that are states of the tables."""
    return [n for n in prop.inputs if n != RUNTIME_TEXTS and controller_input(n) is None]


def check_derivation(prop: Property) -> None:
    # A derived state is computed in C++ from its inputs; a binding is left only as the start of a
    # state the application writes (it follows its binding until the first write).
    if prop.bind is not None and prop.dir != "in" and not prop.planned:
        raise TableError(f"{prop.origin}: property {prop.name}: a bind is only the start of a state the application "
                         "writes (dir in); derive the others with a rule and its inputs")
    if prop.qml_read_only and prop.rule is not None:
        raise TableError(f"{prop.origin}: property {prop.name}: a derived state is read only already")
    if prop.measured and (prop.dir != "private" or prop.type != "real" or prop.start is not None or prop.rule):
        raise TableError(f"{prop.origin}: property {prop.name}: a measured size is a private real without a start or rule")
    if prop.rule is None:
        if prop.inputs:
            raise TableError(f"{prop.origin}: property {prop.name}: inputs without a rule")
        return
    if not RULE.match(prop.rule):
        raise TableError(f"{prop.origin}: property {prop.name}: rule {prop.rule!r} is not a C++ function name")
    if prop.dir not in ("private", "out"):
        raise TableError(f"{prop.origin}: property {prop.name}: a derived state is read only (dir private or out)")
    if not all(isinstance(n, str) for n in prop.inputs) or len(set(prop.inputs)) != len(prop.inputs):
        raise TableError(f"{prop.origin}: property {prop.name}: inputs must be distinct state names")


def check_inputs(table: Table) -> None:
    names = {p.name: p for p in table.properties}
    for prop in table.properties:
        for name in prop.inputs:
            if name == RUNTIME_TEXTS or controller_input(name):
                continue
            if name not in names:
                raise TableError(f"{prop.origin}: property {prop.name}: input {name!r} is not a state of the table")
            if table.groups[names[name].group].on_root:
                raise TableError(f"{prop.origin}: property {prop.name}: input {name} sits on the root, not in its "
                                 "group's object")
        if prop.rule is not None and table.groups[prop.group].on_root:
            raise TableError(f"{prop.origin}: property {prop.name}: a derived state needs its group's object")
    table.derived()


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
    return names


def check_facade_names(table: Table) -> None:
    seen: dict[str, str] = {}
    for name, what in facade_names(table):
        if name in seen:
            raise TableError(f"the facade would name both the {seen[name]} and the {what} {name}")
        seen[name] = what
