"""Installs the Python package as a user would, offline: `pip install
--no-build-isolation` of the source tree into one virtual environment and
`pip wheel` into a second one, from the wheel; then checks, from a folder
outside the tree, that each imports with the project's version. The suites
of this folder then run in the second one (run_suite.py).

Usage: install_package.py SOURCE_DIR WORK_DIR PYTHON VERSION
Exits 77 (skipped) when PYTHON has no venv or pip, which Debian packages
apart (python3-venv, python3-pip; scripts/install-deps installs them).
"""
import glob
import os
import shutil
import subprocess
import sys

SKIP = 77


def run(command, **kwargs):
    print("+ " + " ".join(command), flush=True)
    return subprocess.run(command, check=True, **kwargs)


def check_import(venv, elsewhere, version):
    out = run([os.path.join(venv, "bin", "python"), "-c",
               "import segmenter; print(segmenter.__version__); print(segmenter.__file__)"],
              cwd=elsewhere, capture_output=True, text=True).stdout.split("\n")
    if out[0] != version:
        sys.exit("the installed package says version %r, the project %r" % (out[0], version))
    if not os.path.realpath(out[1]).startswith(os.path.realpath(venv) + os.sep):
        sys.exit("segmenter came from %s, not from the environment %s" % (out[1], venv))


def main():
    source, work, python, version = sys.argv[1:5]
    probe = subprocess.run([python, "-c", "import venv, ensurepip"], capture_output=True)
    if probe.returncode != 0:
        print("skipped: %s lacks venv or ensurepip (Debian: python3-venv)" % python)
        return SKIP
    shutil.rmtree(work, ignore_errors=True)
    elsewhere = os.path.join(work, "elsewhere")
    os.makedirs(elsewhere)
    build = "build-dir=" + os.path.join(work, "build")
    jobs = "jobs=" + os.environ.get("SEG_PACKAGE_JOBS", "2")
    offline = ["--no-build-isolation", "--no-index", "--config-settings", build,
               "--config-settings", jobs]
    source_venv = os.path.join(work, "from-source")
    run([python, "-m", "venv", "--system-site-packages", source_venv])
    run([os.path.join(source_venv, "bin", "pip"), "install", *offline, source])
    check_import(source_venv, elsewhere, version)

    dist = os.path.join(work, "dist")
    run([os.path.join(source_venv, "bin", "pip"), "wheel", "--no-deps", "-w", dist, *offline,
         source])
    wheels = glob.glob(os.path.join(dist, "segmenter-%s-*.whl" % version))
    if len(wheels) != 1:
        sys.exit("expected one wheel in %s, found %s" % (dist, wheels))
    wheel_venv = os.path.join(work, "from-wheel")
    run([python, "-m", "venv", "--system-site-packages", wheel_venv])
    run([os.path.join(wheel_venv, "bin", "pip"), "install", "--no-index", wheels[0]])
    check_import(wheel_venv, elsewhere, version)
    print("wheel %s: %d bytes" % (os.path.basename(wheels[0]), os.path.getsize(wheels[0])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
