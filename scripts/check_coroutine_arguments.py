#!/usr/bin/env python3
"""Finds temporaries handed to a coroutine inside a co_await expression.

The rule: GCC 12 may destroy a temporary that is an argument of a coroutine call inside co_await
twice (a braced T{...}, a std::string made from a literal, a lambda, nullptr turned into a
std::shared_ptr, a call's returned object...), so every argument of such a call must be a plain
name, a member access, std::move of one, or a literal or cast of scalar type; anything else is
bound to a named local first, and the local is passed.

    check_coroutine_arguments.py DIR...      report each offending call; exit 1 if any
    check_coroutine_arguments.py --self-test run the table of good and bad lines

A coroutine is a function declared returning Task<...> or awaitable<...> (any namespace) in the
scanned sources; calls are matched by the function's name.
"""
from __future__ import annotations

import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".cc", ".ipp")
COROUTINE_DECL = re.compile(
    r"(?:^|[\s(,;{}])(?:[\w:]+::)?(?:Task|awaitable)\s*<")
IDENT = r"[A-Za-z_]\w*"
# A name with its member accesses, subscripts of names or literals, and dereferences.
ACCESS = rf"[*&]*\s*(?:this\s*->\s*)?{IDENT}(?:\s*::\s*{IDENT})*(?:\s*(?:\.|->)\s*{IDENT}|\s*\[\s*(?:{IDENT}|\d+)\s*\])*"
SCALAR = r"(?:bool|char|short|int|long|unsigned|signed|float|double|(?:std::)?u?int(?:8|16|32|64)_t|(?:std::)?size_t|(?:std::)?ptrdiff_t)"
# Numbers, with the duration suffixes (a std::chrono duration has no destructor to run twice).
NUMBER = r"[-+]?(?:0[xX][0-9a-fA-F']+|\d[\d']*(?:\.\d*)?(?:[eE][-+]?\d+)?)(?:[uUlLfF]*|ms|us|ns|s|min|h)"
PLAIN_ARGUMENT = re.compile(
    rf"^(?!nullptr\b|std::nullopt\b)(?:{ACCESS}|std::move\(\s*{ACCESS}\s*\)|{NUMBER}|true|false|'(?:\\.|[^'\\])+'"
    rf"|static_cast<\s*(?:const\s+)?{SCALAR}(?:\s+{SCALAR})*\s*>\(\s*(?:{ACCESS}|{NUMBER})\s*\))$")


def strip_code(text: str) -> str:
    """Blanks comments and the insides of string and character literals, keeping line breaks."""
    out: list[str] = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + "".join("\n" for ch in text[i:end] if ch == "\n"))
            i = end
        elif c in "\"'":
            # A digit separator (1'000) is not a character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            body = "x" if c == "'" else ""
            out.append(c + body + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def matching(text: str, i: int) -> int:
    """The index just past the bracket that closes the one at `i` (round, curly or square)."""
    pairs = {"(": ")", "{": "}", "[": "]"}
    stack = [pairs[text[i]]]
    j = i + 1
    while j < len(text) and stack:
        c = text[j]
        if c in pairs:
            stack.append(pairs[c])
        elif c == stack[-1]:
            stack.pop()
        elif c in ")}]":
            return j  # unbalanced: stop here
        j += 1
    return j


def split_arguments(inner: str) -> list[str]:
    args, depth, angle, start = [], 0, 0, 0
    for k, c in enumerate(inner):
        if c in "({[":
            depth += 1
        elif c in ")}]":
            depth -= 1
        elif c == "<" and depth == 0 and re.search(r"(?:_cast|[\w:]\w*)\s*$", inner[:k]) and \
                re.match(r"[^;(){}]*>", inner[k + 1:]) and not inner[k + 1:k + 2] in "<=":
            angle += 1
        elif c == ">" and angle and inner[k - 1] != "-":
            angle -= 1
        elif c == "," and depth == 0 and angle == 0:
            args.append(inner[start:k])
            start = k + 1
    tail = inner[start:]
    if args or tail.strip():
        args.append(tail)
    return [a.strip() for a in args]


def coroutine_declarations(texts: list[str]) -> dict[str, list[list[str | None]]]:
    """Each coroutine's name with the default argument (or None) of every parameter, one list per
    declaration."""
    found: dict[str, list[list[str | None]]] = {}
    for text in texts:
        for m in COROUTINE_DECL.finditer(text):
            # Skip the return type's template arguments, then read the declared name.
            k = m.end() - 1
            depth = 0
            while k < len(text):
                if text[k] == "<":
                    depth += 1
                elif text[k] == ">":
                    depth -= 1
                    if depth == 0:
                        break
                elif text[k] in ";{}":
                    break
                k += 1
            decl = re.match(rf"\s*>\s*(?:{IDENT}\s*::\s*)*({IDENT})\s*\(", text[k:])
            if not decl or decl.group(1) == "operator":
                continue
            open_at = k + decl.end() - 1
            params = split_arguments(text[open_at + 1:matching(text, open_at) - 1])
            defaults = [p.split("=", 1)[1].strip() if re.search(r"[^=!<>]=[^=]", p) else None for p in params]
            found.setdefault(decl.group(1), []).append(defaults)
    return found


def coroutine_names(texts: list[str]) -> set[str]:
    return set(coroutine_declarations(texts))


def await_operand_end(text: str, i: int) -> int:
    """Where the operand of a co_await starting at `i` ends: the end of its statement or of the
    bracket that holds it."""
    j = i
    while j < len(text):
        c = text[j]
        if c in "({[":
            j = matching(text, j)
            continue
        if c in ";)}]" or (c == "," and False):
            return j
        j += 1
    return j


def offending_calls(text: str, coroutines: dict[str, list[list[str | None]]]) -> list[tuple[int, str, str]]:
    """(offset, call, argument) for each argument of a coroutine call inside co_await that is not
    plain, a default argument left to the declaration included. `text` is already stripped."""
    found = []
    for m in re.finditer(r"\bco_await\b", text):
        start = m.end()
        end = await_operand_end(text, start)
        operand = text[start:end]
        for call in re.finditer(rf"({IDENT})\s*\(", operand):
            if call.group(1) not in coroutines:
                continue
            open_at = call.end() - 1
            close = matching(operand, open_at)
            args = split_arguments(operand[open_at + 1:close - 1])
            for arg in args:
                if arg and not PLAIN_ARGUMENT.match(arg):
                    found.append((start + call.start(), call.group(1), arg))
            # The defaults a declaration of that name would fill in.
            for defaults in coroutines[call.group(1)]:
                if len(defaults) <= len(args) or any(d is None for d in defaults[len(args):]):
                    continue
                for d in defaults[len(args):]:
                    if not PLAIN_ARGUMENT.match(d):
                        found.append((start + call.start(), call.group(1), f"default {d}"))
                        break
    return found


def scan(roots: list[Path]) -> list[str]:
    files = sorted(p for r in roots for p in (r.rglob("*") if r.is_dir() else [r])
                   if p.suffix in SOURCE_SUFFIXES and p.is_file())
    stripped = {p: strip_code(p.read_text(encoding="utf-8", errors="replace")) for p in files}
    coroutines = coroutine_declarations(list(stripped.values()))
    report = []
    for p, text in stripped.items():
        for offset, name, arg in offending_calls(text, coroutines):
            line = text.count("\n", 0, offset) + 1
            report.append(f"{p}:{line}: {name}(... {' '.join(arg.split())} ...) inside co_await: bind the argument to a named local first")
    return report


# Good and bad lines, each under the coroutines that the table declares.
SELF_TEST_DECLARATIONS = """
Task<int> fetch(const std::string& url, int tries);
boost::asio::awaitable<void> send(Request request);
engine::Task<std::optional<std::string>> Account::admit(Identity identity, std::shared_ptr<Prefetch> p);
int plain_call(std::string s);
asio::awaitable<Result> open(std::string url, int tries = 1, std::optional<Tls> tls = std::nullopt);
"""
SELF_TEST_CASES = [
    # (line, offending)
    ("auto r = co_await fetch(url, 3);", False),
    ("auto r = co_await fetch(self->url, tries);", False),
    ("auto r = co_await fetch(request.url, static_cast<int>(count));", False),
    ("co_await send(std::move(request));", False),
    ("co_await admit(identity, prefetch);", False),
    ("co_await admit(*identity, items[0]);", False),
    ("co_await admit(this->identity, ptr->prefetch);", False),
    ("co_await fetch(url, 1'000);", False),
    ("co_await fetch(url, 250ms);", False),
    ("auto n = plain_call(std::string(\"x\")); co_await fetch(url, n);", False),
    ("co_await other_awaitable(Request{1, 2});", False),
    ("auto x = fetch(std::string(\"a\"), 1);", False),
    ("co_await admit(Identity{user, 2}, prefetch);", True),
    ("co_await fetch(\"https://example.com\", 1);", True),
    ("co_await fetch(std::string(url), 1);", True),
    ("co_await admit(identity, nullptr);", True),
    ("co_await send(make_request(url));", True),
    ("co_await admit(identity, std::make_shared<Prefetch>());", True),
    ("co_await send([&] { return 1; });", True),
    ("auto r = co_await fetch(url + \"/v1\", 2);", True),
    ("co_return co_await fetch(\n    prefix + path,\n    1);", True),
    ("auto r = co_await client.fetch(url, {});", True),
    ("co_await admit(Identity{}, p); // comment co_await fetch(url, 1)", True),
    ("// co_await admit(Identity{}, p);", False),
    ("co_await open(url, 2, tls);", False),
    ("co_await open(url, 2);", True),
    ("co_await open(url);", True),
]


def self_test() -> int:
    coroutines = coroutine_declarations([strip_code(SELF_TEST_DECLARATIONS)])
    failures = 0
    if set(coroutines) != {"fetch", "send", "admit", "open"}:
        print(f"declarations: found {sorted(coroutines)}")
        failures += 1
    for line, bad in SELF_TEST_CASES:
        got = bool(offending_calls(strip_code(line), coroutines))
        if got != bad:
            print(f"{'missed' if bad else 'wrongly flagged'}: {line!r}")
            failures += 1
    print(f"{len(SELF_TEST_CASES) - failures} of {len(SELF_TEST_CASES)} table cases hold" if not failures
          else f"{failures} failures")
    return 1 if failures else 0


def main(argv: list[str]) -> int:
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    report = scan([Path(a) for a in argv[1:]])
    for line in report:
        print(line)
    if report:
        print(f"{len(report)} coroutine call(s) take a temporary inside co_await", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
