"""The naming and coding rules of the window's interface tables, which the generator enforces.

Kept apart from the generator so that other tools (scripts/window_state_counts.py) can read them.
"""
from __future__ import annotations

import re
from pathlib import Path


class TableError(Exception):
    pass


# A name that says where it sits instead of what it holds: a trailing letter or number
# (`voice_form_text_c`, `device_anchor_1`) or a bare kind word (`route_flag`, `list_overlay_int`).
POSITIONAL = re.compile(r"_(?:[a-wz]|\d+)$|(?:^|_)(?:flag|int|metric)(?:_|$)")
# Two or more small numbers that a doc gives meanings ("0 idle, 1 connecting", "0, 1 or 2"): the
# property is a coded state and wants an enum.
DOC_CODE = re.compile(r"(?<![\w.\-\u2212])([-\u2212]?\d{1,2})(?=\s+(?:[a-zA-Z\"\u201c]|\()|\s*,\s*[-\u2212]?\d|\s+(?:or|to)\s+[-\u2212]?\d)")
# Coded int properties that are still waiting for their enum; the list only shrinks.
CODED_INTS_AWAITING_ENUMS: set[str] = set()


def check_names_and_codes(table) -> None:
    for entry in table.properties:
        if POSITIONAL.search(entry.name):
            raise TableError(f"{entry.origin}: {entry.name!r} is a positional name: name it after its role")
    by_name = {p.name: p for p in table.properties}
    for name in sorted(CODED_INTS_AWAITING_ENUMS):
        prop = by_name.get(name)
        if prop is not None and prop.type != "int":
            raise TableError(f"property {name} has its enum now: take it off the list of coded ints awaiting one")
    for prop in table.properties:
        if prop.type != "int" or prop.name in CODED_INTS_AWAITING_ENUMS:
            continue
        if len(set(DOC_CODE.findall(prop.doc))) >= 2:
            raise TableError(f"{prop.origin}: property {prop.name}: its doc lists codes; give it an enum type")


def source_texts(folders: list[Path], suffixes: tuple[str, ...]) -> list[str]:
    texts = []
    for folder in folders:
        for path in sorted(folder.rglob("*")):
            if path.suffix in suffixes and path.is_file() and "generated" not in path.parts:
                texts.append(path.read_text(encoding="utf-8"))
    return texts


# The object before the dot (none after a call or an index), and the member after it, overlapping
# so that each step of `window.session.level` counts.
MEMBER = re.compile(r"(?:(\w+)|[)\]])\s*(?=\.\s*(\w+))")
HANDLER = re.compile(r"\bon([A-Z]\w*?)Changed\b")
DECLARED = re.compile(r"\bproperty\s+[\w.<>]+\s+(\w+)")
ITEM_ID = re.compile(r"^\s*id\s*:\s*(\w+)", re.M)
GETTER_CALL = re.compile(r"(?:\.|->)\s*(?:get_)?(\w+)\s*\(")
GETTER_POINTER = re.compile(r"State::(\w+)\b(?!\s*\()")
READ_BY_NAME = re.compile(r"\bproperty\s*\(\s*\"(\w+)\"")


def qml_read_names(texts: list[str]) -> set[str]:
    # A read is `<object>.name` on an object that is no item of the same file (the states reach a
    # file as properties, never as ids), or a change handler in a file without a property of
    # that name of its own.
    names: set[str] = set()
    for text in texts:
        ids = set(ITEM_ID.findall(text)) | {"parent", "this"}
        names.update(m.group(2) for m in MEMBER.finditer(text) if m.group(1) not in ids)
        own = set(DECLARED.findall(text))
        handled = {h[0].lower() + h[1:] for h in HANDLER.findall(text)}
        names.update(handled - own)
    return names


def cpp_read_names(text: str) -> set[str]:
    # A getter called on a state object or the window, a pointer to the state's getter, or a read
    # by name; a setter or a write by name is no read.
    return set(GETTER_CALL.findall(text)) | set(GETTER_POINTER.findall(text)) | set(READ_BY_NAME.findall(text))


def check_references(table, sources: list[Path], program: list[Path] = ()) -> None:
    # A private entry has no accessor: only the window's QML and the UI library's own code can
    # read it. With the program's folders, every entry is checked: a state that no screen shows
    # and no code decides with is a write that goes nowhere.
    read = qml_read_names(source_texts(sources, (".qml", ".js")))
    read |= cpp_read_names("\n".join(source_texts([*sources, *program], (".cpp", ".hpp"))))
    live = [p for p in table.properties if (not program and p.dir != "private") or p.name in read]
    waiting = [p for p in table.properties if p not in live]
    grew = True
    while grew:
        grew = False
        for prop in list(waiting):
            if any(prop.name in p.inputs or (p.bind and re.search(rf"(?<![\w.]){prop.name}(?!\w)", p.bind))
                   for p in live):
                live.append(prop)
                waiting.remove(prop)
                grew = True
    private = [p for p in waiting if p.dir == "private"]
    if private:
        names = ", ".join(p.name for p in private)
        raise TableError(f"{private[0].origin}: private properties that nothing reads: {names}; "
                         "move them to a planned table")
    if waiting:
        names = ", ".join(p.name for p in waiting)
        raise TableError(f"{waiting[0].origin}: states that no screen shows and no code reads: {names}; "
                         "remove them and their writers")


# The reader rules on small sources: (kind, text, whether it reads `level`).
SELF_TEST_CASES = [
    ("qml", "Text { text: window.session.level }", True),
    ("qml", "Item {\n    id: root\n    property real level: 0\n    width: root.level\n}", False),
    ("qml", "Item {\n    id: meter\n    Bar { width: meter.level }\n}", False),
    ("qml", "Connections { target: window.session; function onLevelChanged() { bar.restart() } }", True),
    ("qml", "Item {\n    property real level: 0\n    onLevelChanged: bar.restart()\n}", False),
    ("qml", "Item { property real level: session ? session.level : 0 }", True),
    ("qml", "Text { text: rows[0].level + panel_of(window).level }", True),
    ("cpp", "if (states_.session->level() > 0.5) show();", True),
    ("cpp", "states_.session->set_level(0.5);", False),
    ("cpp", "return state_line<&WindowStates::session, &SessionState::level>();", True),
    ("cpp", "watch(&SessionState::set_level);", False),
    ("cpp", "connect(wizard, &ui::WizardController::level, this, &Probe::show);", False),
    ("cpp", "const double v = holder->property(\"level\").toDouble();", True),
    ("cpp", "write_state(window, \"level\", 0.5);", False),
    ("cpp", "if (w.get_level() > 0.5) stop();", True),
    ("cpp", "w.set_level(0.5);", False),
]


def self_test() -> int:
    wrong = [(text, reads) for kind, text, reads in SELF_TEST_CASES
             if ("level" in (qml_read_names([text]) if kind == "qml" else cpp_read_names(text))) != reads]
    for text, reads in wrong:
        print(f"{'missed' if reads else 'wrongly taken for'} a read: {text!r}")
    print(f"{len(SELF_TEST_CASES) - len(wrong)} of {len(SELF_TEST_CASES)} reader cases hold")
    return 1 if wrong else 0


if __name__ == "__main__":
    import sys
    sys.exit(self_test() if sys.argv[1:] == ["--self-test"] else 2)
