"""Runs the examples of README.md exactly as printed, against an installed
prefix: a block after `<!-- readme-test: file NAME -->` is written to NAME,
one after `<!-- readme-test: run -->` runs in bash (after the `setup`
block), and its standard output must equal the block after the next
`<!-- readme-test: output -->`.

Usage: readme_examples.py README PREFIX WORK_DIR [FAMILY [NAME=VALUE]...]

With FAMILY (e.g. js), only the marks of that family run (`js-file`,
`js-run`, `js-output`, `js-setup`), with the variables NAME=VALUE beside
PREFIX; without it, only the marks of no family.
"""
import os
import re
import shutil
import subprocess
import sys

MARK = re.compile(r"<!-- readme-test: ([\w-]+)(?: (\S+))? -->\n```[^\n]*\n(.*?)```", re.S)


def main():
    readme, prefix, work = (os.path.abspath(arg) for arg in sys.argv[1:4])
    family = sys.argv[4] + "-" if len(sys.argv) > 4 else ""
    extra = dict(arg.split("=", 1) for arg in sys.argv[5:])
    with open(readme, encoding="utf-8") as f:
        blocks = [(kind[len(family):], name, body) for kind, name, body in MARK.findall(f.read())
                  if kind.startswith(family) and "-" not in kind[len(family):]]
    shutil.rmtree(work, ignore_errors=True)
    setup = "".join(body for kind, _, body in blocks if kind == "setup")
    failures = 0
    section = 0
    directory = None
    pending = None  # (command, its output)
    for kind, name, body in blocks:
        if kind == "file":
            if directory is None:
                section += 1
                directory = os.path.join(work, "example%d" % section)
                os.makedirs(directory)
            with open(os.path.join(directory, name), "w", encoding="utf-8") as f:
                f.write(body)
        elif kind == "run":
            if directory is None:
                section += 1
                directory = os.path.join(work, "example%d" % section)
                os.makedirs(directory)
            env = {"PATH": "/usr/bin:/bin", "PREFIX": prefix, "HOME": work, "LANG": "C.UTF-8",
                   **extra}
            result = subprocess.run(["bash", "-euo", "pipefail", "-c", setup + body], cwd=directory,
                                    env=env, capture_output=True)
            pending = (body, result)
        elif kind == "output":
            command, result = pending
            got = result.stdout.decode("utf-8", "replace")
            if result.returncode != 0 or got != body:
                failures += 1
                print("FAIL: %s\nstatus %d\nexpected:\n%s\ngot:\n%s\nstandard error:\n%s"
                      % (command, result.returncode, body, got,
                         result.stderr.decode("utf-8", "replace")))
            directory = None
    runs = sum(1 for kind, _, _ in blocks if kind == "run")
    if runs == 0:
        print("FAIL: no examples found in " + readme)
        return 1
    print("%d README examples run, %d failed" % (runs, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
