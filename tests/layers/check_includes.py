#!/usr/bin/env python3
"""Fails on an include that runs against the layers of the source tree.

The layers are the table under "## Allowed includes" in doc/HACKING.md: each
row names folders and the folders their files may include; a file may always
include its own folder and names without a folder (its neighbours and the
generated tables). `*` in a folder stands for one path part, `*` alone for
any folder.

Usage: check_includes.py ROOT [RULES_FILE]
Prints each include against the table as FILE:LINE: ... and exits 1.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SKIPPED = {"build", ".git", "node_modules"}


def read_rules_text(text):
    """The rows of the table as (folder patterns, allowed patterns)."""
    rows = []
    in_section = False
    for line in text.splitlines():
        if line.startswith("## "):
            in_section = line.strip() == "## Allowed includes"
            continue
        if not in_section or not line.startswith("|"):
            continue
        cells = line.strip().strip("|").split("|")
        if len(cells) < 2:
            continue
        folders = re.findall(r"`([^`]+)`", cells[0])
        allowed = re.findall(r"`([^`]+)`", cells[1])
        if folders:
            rows.append((folders, allowed))
    return rows


def read_rules(path):
    with open(path, encoding="utf-8") as f:
        rows = read_rules_text(f.read())
    if not rows:
        sys.exit(f"{path}: no table under '## Allowed includes'")
    return rows


def matches(pattern, path):
    """Whether `path` lies in the folder `pattern` ("tools/*/" or "lang/")."""
    if pattern == "*":
        return True
    parts = pattern.rstrip("/").split("/")
    names = path.split("/")
    if len(names) <= len(parts):
        return False
    return all(p == "*" or p == n for p, n in zip(parts, names))


def own_folder(pattern, path):
    """The folder of `path` that `pattern` names, as a prefix."""
    depth = len(pattern.rstrip("/").split("/"))
    return "/".join(path.split("/")[:depth]) + "/"


# Folders whose files are not part of a shipped library: only they may be
# granted tools/ or bindings/.
OUTSIDE_LIBRARIES = ("tools/", "bindings/", "tests/", "bench/", "fuzz/")
NEVER_FOR_LIBRARIES = ("tools/", "bindings/")


def table_faults(rules):
    """Rows that let a library folder include tools/ or bindings/."""
    faults = []
    for folders, allowed in rules:
        for folder in folders:
            if folder == "*" or folder.startswith(OUTSIDE_LIBRARIES):
                continue
            for grant in allowed:
                if grant == "*" or grant.startswith(NEVER_FOR_LIBRARIES):
                    faults.append(f"the table lets {folder} include {grant}: no library file may")
    return faults


def check(root, rules):
    faults = table_faults(rules)
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED and not d.startswith("build"))
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.relpath(os.path.join(top, name), root).replace(os.sep, "/")
            # The most specific row that covers the file.
            row = None
            for folders, allowed in rules:
                for pattern in folders:
                    if matches(pattern, path) and (
                        row is None or len(pattern) > len(row[0])
                    ):
                        row = (pattern, folders, allowed)
            if row is None:
                faults.append(f"{path}: its folder is in no row of the table")
                continue
            pattern, folders, allowed = row
            if "*" in allowed:
                continue
            mine = [own_folder(pattern, path)] + [f for f in folders if "*" not in f]
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or "/" not in m.group(1):
                        continue
                    target = m.group(1)
                    first = target.split("/")[0]
                    known = os.path.isdir(os.path.join(root, first)) or first == "segmenter"
                    if not known:
                        continue  # an outside library's header
                    if any(matches(a, target) for a in mine + allowed):
                        continue
                    faults.append(f"{path}:{number}: includes {target}, which {pattern} may not")
    return faults


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    root = sys.argv[1]
    rules = read_rules(sys.argv[2] if len(sys.argv) == 3 else os.path.join(root, "doc", "HACKING.md"))
    faults = check(root, rules)
    for fault in faults:
        print(fault)
    if faults:
        sys.exit(1)
    print("every include keeps to the layers")


if __name__ == "__main__":
    main()
