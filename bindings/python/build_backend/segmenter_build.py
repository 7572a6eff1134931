"""The Python package's build backend: CMake builds the libraries, this
bundles them with the module into a wheel. Standard library only, so that
`pip install --no-build-isolation .` needs nothing beyond pip, CMake and a
C++ compiler, all of which Debian packages.

The wheel holds the module, the shared libraries (with the compiled-in word
lists inside them) under the names their loader asks for, and the type
stubs. The German morphology still reads the installed system word lists
from the folders the build names, as the native build does.

config_settings (pip's --config-settings / -C):
  build-dir  the CMake build folder (default build/python-wheel in the tree)
  jobs       parallel build jobs (default CMAKE_BUILD_PARALLEL_LEVEL or all cores)
"""
import base64
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import zipfile

NAME = "segmenter"
SUMMARY = "Sentence segmentation of English and German text"
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))


def _version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"project\(\s*segmenter\s+VERSION\s+([0-9.]+)", f.read())
    if not found:
        raise RuntimeError("no project version in CMakeLists.txt")
    return found.group(1)


def _metadata():
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    return ("Metadata-Version: 2.1\n"
            "Name: %s\n"
            "Version: %s\n"
            "Summary: %s\n"
            "License: see LICENSE\n"
            "Requires-Python: >=3.8\n"
            "Provides-Extra: nltk\n"
            "Provides-Extra: dask\n"
            "Description-Content-Type: text/markdown\n"
            "\n%s" % (NAME, _version(), SUMMARY, readme))


def _tag():
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return "py3-none-" + platform


def _dist_info():
    return "%s-%s.dist-info" % (NAME, _version())


def _wheel_file():
    return ("Wheel-Version: 1.0\nGenerator: segmenter_build\nRoot-Is-Purelib: false\nTag: %s\n"
            % _tag())


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    folder = os.path.join(metadata_directory, _dist_info())
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "METADATA"), "w", encoding="utf-8") as f:
        f.write(_metadata())
    with open(os.path.join(folder, "WHEEL"), "w", encoding="utf-8") as f:
        f.write(_wheel_file())
    return _dist_info()


def _setting(config_settings, key, default):
    value = (config_settings or {}).get(key)
    return value if value else default


def _build(config_settings):
    """Builds the libraries and the module; returns the build folder."""
    build = os.path.abspath(_setting(config_settings, "build-dir",
                                     os.path.join(ROOT, "build", "python-wheel")))
    cmake = shutil.which("cmake")
    if cmake is None:
        raise RuntimeError("building the segmenter needs CMake (Debian: apt-get install cmake)")
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        # The release preset's optimisation, less its training run.
        configure = [cmake, "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                     "-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON",
                     "-DSEG_BUILD_TESTS=OFF", "-DSEG_BUILD_BENCHMARKS=OFF",
                     "-DPython3_EXECUTABLE=" + sys.executable]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True, stdout=sys.stderr)
    jobs = _setting(config_settings, "jobs",
                    os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1))
    subprocess.run([cmake, "--build", build, "--target", "seg_python_package", "-j", jobs],
                   check=True, stdout=sys.stderr)
    return build


def _soname(library_dir, name):
    """The name a library's users load it by: the link that CMake points at
    the real file (libx.so.1 -> libx.so.1.0.0), else the file's own name."""
    for entry in sorted(os.listdir(library_dir)):
        path = os.path.join(library_dir, entry)
        if os.path.islink(path) and os.readlink(path) == name:
            return entry
    return name


def _package_files(build):
    """[(name in the wheel, bytes)] of the package."""
    module_dir = os.path.join(build, "python", NAME)
    location = {}
    with open(os.path.join(module_dir, "_location.py"), encoding="utf-8") as f:
        exec(compile(f.read(), "_location.py", "exec"), location)
    library_dir = location["LIBRARY_DIR"]
    files = []
    names = {}
    for key, value in sorted(location.items()):
        if key.isupper() and key != "LIBRARY_DIR" and isinstance(value, str):
            names[key] = _soname(library_dir, value)
            with open(os.path.join(library_dir, value), "rb") as f:
                files.append((NAME + "/" + names[key], f.read()))
    # The wheel's module loads the libraries from its own folder.
    text = '"""Where the segmenter\'s libraries are: beside the module."""\nLIBRARY_DIR = "."\n'
    text += "".join('%s = "%s"\n' % (key, name) for key, name in sorted(names.items()))
    files.append((NAME + "/_location.py", text.encode("utf-8")))
    for entry in sorted(os.listdir(module_dir)):
        if entry == "_location.py" or not (entry.endswith((".py", ".pyi")) or entry == "py.typed"):
            continue
        with open(os.path.join(module_dir, entry), "rb") as f:
            files.append((NAME + "/" + entry, f.read()))
    for notice in ("LICENSE", "THIRD-PARTY-NOTICES.md"):
        with open(os.path.join(ROOT, notice), "rb") as f:
            files.append((_dist_info() + "/" + notice, f.read()))
    return files


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d\n" % (name, digest, len(data))


def _write_zip(path, files):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.external_attr = (0o755 if name.endswith((".so", ".dll")) or ".so." in name
                                  else 0o644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(info, data)


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    files = _package_files(_build(config_settings))
    info = _dist_info()
    files.append((info + "/METADATA", _metadata().encode("utf-8")))
    files.append((info + "/WHEEL", _wheel_file().encode("utf-8")))
    record = "".join(_record_line(name, data) for name, data in files)
    record += info + "/RECORD,,\n"
    files.append((info + "/RECORD", record.encode("utf-8")))
    name = "%s-%s-%s.whl" % (NAME, _version(), _tag())
    os.makedirs(wheel_directory, exist_ok=True)
    _write_zip(os.path.join(wheel_directory, name), files)
    return name


def _source_files():
    """The tracked files of the tree (all but build output when not a git
    checkout)."""
    try:
        out = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], check=True,
                             capture_output=True).stdout
        return sorted(p for p in out.decode("utf-8").split("\0") if p)
    except (OSError, subprocess.CalledProcessError):
        found = []
        for folder, dirs, names in os.walk(ROOT):
            dirs[:] = [d for d in dirs if d not in ("build", ".git", "node_modules")]
            found += [os.path.relpath(os.path.join(folder, n), ROOT) for n in names]
        return sorted(found)


def build_sdist(sdist_directory, config_settings=None):
    base = "%s-%s" % (NAME, _version())
    name = base + ".tar.gz"
    os.makedirs(sdist_directory, exist_ok=True)
    with tarfile.open(os.path.join(sdist_directory, name), "w:gz", format=tarfile.PAX_FORMAT) as tar:
        for path in _source_files():
            full = os.path.join(ROOT, path)
            if os.path.isfile(full):
                tar.add(full, arcname=base + "/" + path, recursive=False)
        info = tarfile.TarInfo(base + "/PKG-INFO")
        data = _metadata().encode("utf-8")
        info.size = len(data)
        tar.addfile(info, io.BytesIO(data))
    return name
