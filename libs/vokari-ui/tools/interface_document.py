"""The interface document: the window's interface for people, written beside the generated code."""
from __future__ import annotations

from pathlib import Path


def write_document(table, path: Path) -> None:
    # The interface for people: each entry with the other labels it is known by.
    def cell(text: str) -> str:
        return text.replace("|", "\\|").replace("\n", " ")

    def labels(entry) -> str:
        return ", ".join(f"`{n}`" for n in entry.spec_names)

    out = ["# The main window's interface", "",
           "Generated from libs/vokari-ui/interface by generate_interface.py. \"Also known as\" lists the",
           "other labels of a state; only the name is code.", "",
           "## State groups", "", "| group | type | where its states sit | meaning |", "|---|---|---|---|"]
    for g in table.groups.values():
        out.append(f"| `{g.name}` | {g.type} | {'the window root' if g.on_root else 'its state object'} | {cell(g.doc)} |")
    out += ["", "## Properties", "", "| name | group | type | dir | also known as | meaning |", "|---|---|---|---|---|---|"]
    for p in table.properties:
        out.append(f"| `{p.name}` | {p.group} | {p.type} | {p.dir} | {labels(p)} | {cell(p.doc)} |")
    out += ["", "## Enums", ""]
    for e in table.enums.values():
        out.append(f"- `{e.name}`: " + ", ".join(f"{label} = {value}" for label, value in e.values)
                   + (f" ({e.doc})" if e.doc else ""))
    out += ["", "## Planned", "", "Entries kept for screens that are not built yet; nothing is generated for them.", "",
            "| name | kind | also known as | meaning |", "|---|---|---|---|"]
    for p in table.planned:
        out.append(f"| `{p.name}` | property {p.type} | {labels(p)} | {cell(p.doc)} |")
    path.write_text("\n".join(out) + "\n", encoding="utf-8")
