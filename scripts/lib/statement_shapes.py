#!/usr/bin/env python3
"""Reads PostgreSQL's jsonlog lines on standard input and writes, as a JSON array with one
statement a line, one representative of every distinct shape of the SELECTs that reached the
server (shape: string literals and numbers blanked, blanks collapsed, case folded)."""
import json
import re
import sys

PREFIX = re.compile(r"^(?:statement|execute [^:]*): ", re.S)
SELECT = re.compile(r"^\s*\(*\s*select\b", re.I)
# psqlODBC's own look-ups in the catalogs, not a program's.
CATALOG = re.compile(r"\bpg_\w+|\btypname\b", re.I)
LITERAL = re.compile(r"'(?:[^']|'')*'")
NUMBER = re.compile(r"\b\d+(?:\.\d+)?\b")


def shape(sql):
    text = LITERAL.sub("''", sql)
    text = NUMBER.sub("0", text)
    return re.sub(r"\s+", " ", text).strip().lower()


def main():
    seen = {}
    for line in sys.stdin:
        try:
            entry = json.loads(line)
        except ValueError:
            continue
        match = PREFIX.match(entry.get("message", ""))
        if not match:
            continue
        sql = entry["message"][match.end():]
        if SELECT.match(sql) and not CATALOG.search(sql):
            seen.setdefault(shape(sql), sql)
    statements = sorted(seen.values(), key=shape)
    print("[")
    print(",\n".join(json.dumps(s, ensure_ascii=False) for s in statements))
    print("]")


if __name__ == "__main__":
    main()
