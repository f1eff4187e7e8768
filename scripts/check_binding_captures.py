#!/usr/bin/env python3
"""Finds lambdas that use a structured binding of the function around them.

C++20 lets a lambda capture a structured binding; g++ 12 accepts it, clang 14 (the fuzz build's
compiler) refuses it ("reference to local binding ... declared in enclosing function"), so a
change that g++ takes breaks the clang build unseen. The rule: a lambda written where a structured
binding is in scope names none of its bindings, in its capture list or its body; copy the value
into a plain local first.

    check_binding_captures.py DIR...      report each lambda; exit 1 if any
    check_binding_captures.py --self-test run the table of good and bad snippets

A binding is in scope from its declaration to the end of the block around it, or, for one in a
range-for header, to the end of the loop's body.
"""
from __future__ import annotations

import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from check_coroutine_arguments import SOURCE_SUFFIXES, matching, strip_code  # noqa: E402

IDENT = r"[A-Za-z_]\w*"
BINDING = re.compile(rf"\bauto\s*(?:&&|&)?\s*\[\s*({IDENT}(?:\s*,\s*{IDENT})*)\s*\]\s*(=|:|\{{|\()")
# What may stand before a lambda's opening bracket (an array subscript follows a name, `)` or `]`).
LAMBDA_BEFORE = re.compile(r"(?:^|[=(,{;:?!&|+\-*/%<>]|\breturn|\bco_await|\bco_return|\bco_yield)\s*$")
AFTER_CAPTURES = re.compile(r"\s*(?:<[^<>{};]*>\s*)?(\(|\{|mutable\b|->|noexcept\b|constexpr\b)")


def block_end(text: str, i: int) -> int:
    """The index of the brace that closes the block holding position `i` (or the text's end)."""
    depth = 0
    for j in range(i, len(text)):
        c = text[j]
        if c == "{":
            depth += 1
        elif c == "}":
            if depth == 0:
                return j
            depth -= 1
    return len(text)


def binding_scope(text: str, m: re.Match[str]) -> tuple[int, int]:
    start = m.end()
    if m.group(2) == ":":
        # A range-for: the header's closing parenthesis, then the loop's body.
        opening = text.rfind("(", 0, m.start())
        header_end = matching(text, opening) if opening >= 0 else start
        k = header_end
        while k < len(text) and text[k].isspace():
            k += 1
        if k < len(text) and text[k] == "{":
            return start, matching(text, k)
        return start, text.find(";", k) + 1 or len(text)
    return start, block_end(text, start)


def lambdas(text: str, start: int, end: int):
    """(position, captures, parameters, body) of each lambda opening in [start, end)."""
    i = text.find("[", start, end)
    while i >= 0:
        close = matching(text, i)
        after = AFTER_CAPTURES.match(text, close)
        if after and LAMBDA_BEFORE.search(text[max(0, i - 12):i]) and not text.startswith("[[", i):
            k = after.start(1)
            params = ""
            if text[k] == "(":
                params_end = matching(text, k)
                params, k = text[k + 1:params_end - 1], params_end
            body_open = text.find("{", k)
            if body_open >= 0 and ";" not in text[k:body_open]:
                yield i, text[i + 1:close - 1], params, text[body_open:matching(text, body_open)]
        i = text.find("[", i + 1, end)


def split_top(captures: str) -> list[str]:
    """The capture list's entries, split at its top-level commas."""
    parts, depth, start = [], 0, 0
    for k, c in enumerate(captures):
        if c in "({[":
            depth += 1
        elif c in ")}]":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(captures[start:k])
            start = k + 1
    parts.append(captures[start:])
    return parts


def offending_lambdas(text: str) -> list[tuple[int, str]]:
    found: dict[int, str] = {}
    for m in BINDING.finditer(text):
        names = [n.strip() for n in m.group(1).split(",")]
        scope_start, scope_end = binding_scope(text, m)
        for at, captures, params, body in lambdas(text, scope_start, scope_end):
            # An init-capture (`[x = binding]`) copies the value where the binding is in scope, and
            # its name, like a parameter's, hides the binding in the body.
            entries = split_top(captures)
            simple = " ".join(c for c in entries if "=" not in c or c.strip() == "=")
            hidden = {m.group(1) for c in entries if (m := re.match(rf"\s*&?\s*({IDENT})\s*=", c))}
            hidden |= {m.group(1) for p in split_top(params) if (m := re.search(rf"({IDENT})\s*(?:=[^,]*)?$", p.strip()))}
            used = [n for n in names if n not in hidden and re.search(rf"(?<![\w.>:]){n}\b", simple + " " + body)]
            if used and at not in found:
                found[at] = ", ".join(used)
    return sorted(found.items())


def scan(roots: list[Path]) -> list[str]:
    problems: list[str] = []
    for root in roots:
        files = [root] if root.is_file() else sorted(p for p in root.rglob("*") if p.suffix in SOURCE_SUFFIXES)
        for path in files:
            if "/build" in path.as_posix():
                continue
            text = strip_code(path.read_text(encoding="utf-8", errors="replace"))
            for at, names in offending_lambdas(text):
                line = text.count("\n", 0, at) + 1
                problems.append(f"{path}:{line}: a lambda uses the structured binding(s) {names} of its enclosing "
                                "function: copy them into plain locals first (clang 14 refuses it)")
    return problems


CASES = [
    # (snippet, names reported)
    ("void f(M m) { auto [a, b] = m.pair(); run([&] { use(a); }); }", ["a"]),
    ("void f(M m) { const auto& [key, value] = *m.begin(); auto g = [value] { return value; }; }", ["value"]),
    ("void f(M m) { for (auto& [k, v] : m) { post([&, k] { k.go(); }); } }", ["k"]),
    ("void f(M m) { auto [a, b] = m.pair(); const auto copy = a; run([copy] { use(copy); }); }", []),
    ("void f(M m) { for (auto& [k, v] : m) { use(v); } run([&] { int v = 1; use(v); }); }", []),
    ("void f(M m) { auto [a, b] = m.pair(); x[a] = b; int y[2]; y[0] = a; }", []),
    ("void f(M m) { { auto [a, b] = m.pair(); use(a); } run([&] { use(a); }); }", []),
    ("void f(M m) { auto [a, b] = m.pair(); run([&](int n) -> int { return s.a + n; }); }", []),
    ("void f(M m) { auto [a, b] = m.pair(); co_await g([&]() mutable { use(b); }); }", ["b"]),
    ("[[nodiscard]] int f(M m) { auto [a, b] = m.pair(); return a; }", []),
    ("void f(M m) { auto [a, b] = m.pair(); go([x = a, y = std::move(b)] { use(x, y); }); }", []),
    ("void f(M m) { auto [a, b] = m.pair(); go([x = a, &b] { use(x); }); }", ["b"]),
    ("void f(M m) { auto [a, b] = m.pair(); go([a = std::move(a)]() mutable { use(std::move(a)); }); }", []),
    ("void f(M m) { auto [a, b] = m.pair(); go([](int a, const T& b) { use(a, b); }); }", []),
]


def self_test() -> int:
    failures = 0
    for snippet, expected in CASES:
        got = [names for _, joined in offending_lambdas(strip_code(snippet)) for names in joined.split(", ")]
        if got != expected:
            failures += 1
            print(f"FAIL: {snippet!r}: reported {got}, expected {expected}")
    print(f"{len(CASES) - failures} of {len(CASES)} cases pass")
    return 1 if failures else 0


def main(argv: list[str]) -> int:
    if argv[1:] == ["--self-test"]:
        return self_test()
    problems = scan([Path(a) for a in argv[1:]])
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} lambda(s) use a structured binding")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
