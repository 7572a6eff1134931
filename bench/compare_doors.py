#!/usr/bin/env python3
"""The doors side by side, in one run, on UTF-8 text: the text library in
process (with the six functions and ICU beside it, from seg_text_benchmarks),
the segment tool and ICU as whole processes, the Python module beside PyICU,
and segment on several threads.

    bench/compare_doors.py --build build/release-bench EN.txt DE.txt

EN.txt and DE.txt are UTF-8 prose (convert Windows-1252 text with
`iconv -f cp1252 -t utf-8`). The build needs the benchmarks
(seg_text_benchmarks, seg_icu_sentences: the release-bench preset) and ICU.
The Python rows need PyICU (Debian's python3-icu) in the interpreter given
by --python; without it they are left out. Each time is the best of --runs
(other work on the machine only ever slows a run down); MB/s are of the
UTF-8 bytes.
"""
import argparse
import filecmp
import json
import os
import subprocess
import sys
import tempfile
import time

PYTHON_TIMING = r"""
import json, sys, time
sys.path.insert(0, sys.argv[1])
import segmenter
try:
    import icu
except ImportError:
    icu = None
path, language, runs = sys.argv[2], sys.argv[3], int(sys.argv[4])
with open(path, encoding="utf-8") as f:
    text = f.read()
# One character outside Windows-1252, halfway through.
middle = len(text) // 2
wide = text[:middle] + "\U0001F600" + text[middle + 1:]

def best(call):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)

s = segmenter.Segmenter(language)
found = {"module": best(lambda: s.spans(text)), "module_wide": best(lambda: s.spans(wide))}
if icu is not None:
    locale = icu.Locale("de_DE" if language == "de" else "en_US")
    def pyicu(t):
        iterator = icu.BreakIterator.createSentenceInstance(locale)
        iterator.setText(t)
        return list(iterator)
    found["pyicu"] = best(lambda: pyicu(text))
    found["pyicu_wide"] = best(lambda: pyicu(wide))
print(json.dumps(found))
"""


def best_time(command, runs, stdout=subprocess.DEVNULL):
    """The shortest wall time of `runs` runs of a whole process."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=stdout)
        times.append(time.perf_counter() - start)
    return min(times)


def in_process(build, en, de, repetitions):
    """{(row, language): MB/s} from seg_text_benchmarks, the text library's
    side-by-side run (each figure the best of its repetitions)."""
    program = os.path.join(build, "bin", "seg_text_benchmarks")
    env = dict(os.environ, SEG_BENCH_EN=en, SEG_BENCH_DE=de)
    result = subprocess.run(
        [program, "--benchmark_format=json", "--benchmark_repetitions=%d" % repetitions,
         "--benchmark_min_time=0.2", "--benchmark_enable_random_interleaving=true"],
        check=True, capture_output=True, env=env, text=True)
    rates = {}
    for row in json.loads(result.stdout)["benchmarks"]:
        if row.get("run_type") == "aggregate" or "bytes_per_second" not in row:
            continue
        # BM_<Row>/language:<0|1>
        name, _, argument = row["run_name"].partition("/")
        key = (name[len("BM_"):], "de" if argument.endswith(":0") else "en")
        rates[key] = max(rates.get(key, 0.0), row["bytes_per_second"] / 1e6)
    return rates


def big_file(paths, size, folder):
    """A file of at least `size` bytes: the texts over and over."""
    path = os.path.join(folder, "big.txt")
    texts = []
    for p in paths:
        with open(p, "rb") as f:
            texts.append(f.read())
    with open(path, "wb") as f:
        written = 0
        while written < size:
            for t in texts:
                f.write(t)
                f.write(b"\n\n")
                written += len(t) + 2
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("en")
    parser.add_argument("de")
    parser.add_argument("--build", default="build/release-bench")
    parser.add_argument("--python", default=sys.executable,
                        help="the interpreter for the Python rows (one with PyICU)")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--big-mb", type=int, default=256,
                        help="the size of the text for the threads rows")
    args = parser.parse_args()
    segment = os.path.join(args.build, "bin", "segment")
    icu_program = os.path.join(args.build, "bin", "seg_icu_sentences")
    texts = {"en": os.path.abspath(args.en), "de": os.path.abspath(args.de)}
    sizes = {language: os.path.getsize(path) for language, path in texts.items()}

    rows = []  # (label, {language: MB/s})

    def rate(language, seconds):
        return sizes[language] / seconds / 1e6

    library = in_process(args.build, texts["en"], texts["de"], args.runs)
    for key, label in [("TextLibraryUtf8", "text library, UTF-8, in process"),
                       ("SixFunctionsCp1252", "six functions, Windows-1252, in process"),
                       ("IcuUtf8UText", "ICU iterator, UTF-8 (UText), in process"),
                       ("IcuUtf16", "ICU iterator, UTF-16, in process")]:
        rows.append((label, {language: library.get((key, language)) for language in texts}))

    whole = {}
    for language, path in texts.items():
        whole[("segment", language)] = rate(language, best_time(
            [segment, "--language=" + language, "--format=spans", path], args.runs))
        whole[("icu8", language)] = rate(language, best_time(
            [icu_program, "--language=" + language, path], args.runs))
        whole[("icu16", language)] = rate(language, best_time(
            [icu_program, "--utf16", "--language=" + language, path], args.runs))
    rows.append(("segment --format=spans, whole process",
                 {language: whole[("segment", language)] for language in texts}))
    rows.append(("ICU, whole process, UTF-8",
                 {language: whole[("icu8", language)] for language in texts}))
    rows.append(("ICU, whole process, UTF-16",
                 {language: whole[("icu16", language)] for language in texts}))

    python_times = {}
    python_dir = os.path.join(args.build, "python")
    for language, path in texts.items():
        out = subprocess.run([args.python, "-c", PYTHON_TIMING, python_dir, path, language,
                              str(args.runs)], check=True, capture_output=True, text=True).stdout
        python_times[language] = json.loads(out)
    for key, label in [("module", "Python Segmenter.spans(str)"),
                       ("module_wide", "Python, one character outside Windows-1252"),
                       ("pyicu", "PyICU sentence iterator on the same str"),
                       ("pyicu_wide", "PyICU, one character outside Windows-1252")]:
        if all(key in python_times[language] for language in texts):
            rows.append((label, {language: rate(language, python_times[language][key])
                                 for language in texts}))

    with tempfile.TemporaryDirectory() as folder:
        big = big_file(list(texts.values()), args.big_mb << 20, folder)
        size = os.path.getsize(big)
        outputs = []
        threads = {}
        for jobs in (1, args.threads):
            out = os.path.join(folder, "spans-%d" % jobs)
            with open(out, "wb") as f:
                subprocess.run([segment, "--jobs=%d" % jobs, "--format=spans", big], check=True,
                               stdout=f)
            outputs.append(out)
            threads[jobs] = size / best_time(
                [segment, "--jobs=%d" % jobs, "--format=spans", big], max(3, args.runs // 3)) / 1e6
        identical = filecmp.cmp(outputs[0], outputs[1], shallow=False)

    def cell(value):
        return "%.0f MB/s" % value if value else "n/a"

    print("| | English | German |")
    print("|---|---|---|")
    for label, values in rows:
        print("| %s | %s | %s |" % (label, cell(values["en"]), cell(values["de"])))
    print()
    print("%d MB (the two texts over and over), segment --format=spans, whole process:"
          % (size // 1000000))
    print("| threads | speed | |")
    print("|---|---|---|")
    print("| 1 | %s | |" % cell(threads[1]))
    print("| %d | %s | %.1f times one thread, output %s |"
          % (args.threads, cell(threads[args.threads]), threads[args.threads] / threads[1],
             "identical" if identical else "DIFFERENT"))
    print()
    for language in texts:
        name = {"en": "English", "de": "German"}[language]
        seg = whole[("segment", language)]
        lib = library.get(("TextLibraryUtf8", language))
        line = "%s: segment / ICU whole process (UTF-8) %.2f" % (
            name, seg / whole[("icu8", language)])
        if lib:
            line += ", segment / text library in process %.2f" % (seg / lib)
        times = python_times[language]
        line += ", module wide / plain time %.2f" % (times["module_wide"] / times["module"])
        if "pyicu" in times:
            line += ", module / PyICU %.2f" % (times["pyicu"] / times["module"])
        print(line)
    return 0 if identical else 1


if __name__ == "__main__":
    sys.exit(main())
