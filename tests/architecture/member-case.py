#!/usr/bin/env python3
"""Fails when a data member of a class or struct is not PascalCase.

Reads every header and source under src, tools, tests, bench and fuzz of ROOT (or the folders
given after it) without a compiler: comments and literals are blanked, the braces give the
scopes, and a statement at class scope that declares no function is a data member. It is the
quick side of .clang-tidy's rule, for machines without clang-tidy.

Usage: member-case.py ROOT [FOLDER...]
"""

import os
import re
import sys

FOLDERS = ("src", "tools", "tests", "bench", "fuzz")
BLANKS = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|^\s*#[^\n]*',
                    re.S | re.M)
CLASS_HEAD = re.compile(r"^(\s|template\s*<[^{;]*>|const\b|static\b|constexpr\b|inline\b)*"
                        r"\b(class|struct|union)\b")
LEADERS = re.compile(r"^\s*((public|protected|private)(\s+(slots|Q_SLOTS))?\s*:(?!:)|"
                     r"(signals|Q_SIGNALS)\s*:|[A-Z][A-Z0-9_]+(\s*\([^()]*\))?(?=\s))")
SKIPPED = re.compile(r"^\s*(using|typedef|friend|static_assert|template|enum|class|struct|union|"
                     r"namespace|~)\b|\boperator\b")


def blank(match):
    return re.sub(r"[^\n]", " ", match.group(0))


def declared_names(statement):
    """The names a class-scope statement declares as data, if it declares data."""
    while True:
        stripped = LEADERS.sub("", statement, count=1)
        if stripped == statement:
            break
        statement = stripped
    if SKIPPED.search(statement):
        return []
    while True:
        inner = re.sub(r"<[^<>]*>", " ", statement)
        if inner == statement:
            break
        statement = inner
    names = []
    for declarator in statement.split(","):
        declarator = re.split(r"=|\{|(?<!:):(?!:)", declarator)[0]
        if "(" in declarator or ")" in declarator:
            return []
        declarator = re.sub(r"\[[^\]]*\]", " ", declarator)
        words = re.findall(r"[A-Za-z_]\w*", declarator)
        if words:
            names.append(words[-1])
    # A statement of one word is a macro or a continuation, not a declaration with a type.
    first = re.findall(r"[A-Za-z_]\w*", statement.split(",")[0])
    return names if len(first) >= 2 else []


def members(code):
    """(offset, name) of every data member in Code, comments and literals blanked."""
    found = []
    stack = []
    level = [False, 0, [], 0]
    for match in re.finditer(r"[{};]", code):
        char, at = match.group(0), match.start()
        if char == "{":
            head = code[level[1]:at]
            stack.append(level)
            # [a class scope, where the statement at this level starts, braces folded into it,
            # where the scope opened]
            level = [bool(CLASS_HEAD.search(head)), at + 1, [], at]
            continue
        if char == "}":
            if not stack:
                level = [False, at + 1, [], at]
                continue
            opened = level[3]
            level = stack.pop()
            rest = code[at + 1:at + 80].lstrip()
            if rest[:1] in (";", ","):
                level[2].append((opened, at + 1))
            else:
                level[1], level[2] = at + 1, []
            continue
        if level[0]:
            statement, start = "", level[1]
            for begin, end in level[2]:
                statement += code[start:begin] + "{}"
                start = end
            statement += code[start:at]
            for name in declared_names(statement):
                found.append((at, name))
        level[1], level[2] = at + 1, []
    return found


def check_file(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    code = BLANKS.sub(blank, text)
    faults = []
    for offset, name in members(code):
        if not re.match(r"[A-Z]", name):
            line = code.count("\n", 0, offset) + 1
            faults.append(f"{path}:{line}: data member '{name}' is not PascalCase")
    return faults


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    folders = sys.argv[2:] or FOLDERS
    faults = []
    for folder in folders:
        for directory, subfolders, files in os.walk(os.path.join(root, folder)):
            subfolders[:] = sorted(each for each in subfolders if not each.startswith("build"))
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    faults += check_file(os.path.join(directory, name))
    for fault in faults:
        print(os.path.relpath(fault, root) if fault.startswith(root) else fault)
    if faults:
        print(f"{len(faults)} data members not PascalCase; scripts/house-case.py renames them")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
