"""Runs one suite of this folder with the installed package's interpreter,
from a folder outside the source tree, so that nothing but the wheel's
module can be imported.

Usage: run_suite.py VENV_PYTHON WORK_DIR SUITE [MODULE]
Exits 77 (skipped) when MODULE (a package the suite needs, such as nltk)
cannot be imported there.
"""
import os
import subprocess
import sys

SKIP = 77


def main():
    python, work, suite = sys.argv[1:4]
    need = sys.argv[4] if len(sys.argv) > 4 else None
    if not os.path.exists(python):
        print("skipped: no installed package at %s" % python)
        return SKIP
    if need and subprocess.run([python, "-c", "import " + need]).returncode != 0:
        print("skipped: %s cannot import %s" % (python, need))
        return SKIP
    here = os.path.dirname(os.path.abspath(__file__))
    cwd = os.path.join(work, "elsewhere")
    os.makedirs(cwd, exist_ok=True)
    env = dict(os.environ, PYTHONPATH=here)
    env.pop("SEGMENTER_LIBRARY_DIR", None)
    return subprocess.run([python, "-m", "unittest", "-v", suite], cwd=cwd, env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
