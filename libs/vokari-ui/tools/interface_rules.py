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


def check_private_references(table, sources: list[Path]) -> None:
    # A private entry has no accessor: only the window's QML and the UI library's own code can
    # read it, so one that neither they nor another entry's binding read belongs in a planned table.
    texts = []
    for folder in sources:
        for path in sorted(folder.rglob("*")):
            if path.suffix in (".qml", ".cpp", ".hpp", ".js") and path.is_file():
                texts.append(path.read_text(encoding="utf-8"))
    corpus = "\n".join(texts)
    used = set(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", corpus))
    for m in re.findall(r"\bon([A-Z][A-Za-z0-9_]*?)Changed\b", corpus):
        used.add(m[0].lower() + m[1:])
    live = [p for p in table.properties if p.dir != "private" or p.name in used]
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
    if waiting:
        names = ", ".join(p.name for p in waiting)
        raise TableError(f"{waiting[0].origin}: private properties that nothing reads: {names}; "
                         "move them to a planned table")
