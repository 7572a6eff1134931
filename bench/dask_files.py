#!/usr/bin/python3
"""segmenter.dask.segment_files on a LocalCluster beside the segment tool run
over the same files one after the other, and beside one Python process.

    bench/dask_files.py --build build/release TEXT.txt [--files 20] [--copies 20]

TEXT.txt is Windows-1252 or UTF-8 prose; the benchmark writes --files files
of --copies copies of it in UTF-8 (and one file of all of them, for the cut
of a large file) into a temporary folder, checks every output against the
tool's and prints the best of --runs for each way. The build needs the
release preset's tool and Python package (build/<preset>/python).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time


def best(runs, work):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    print("    (%s)" % " ".join("%.2f" % t for t in times), flush=True)
    return min(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("text")
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--files", type=int, default=20)
    parser.add_argument("--copies", type=int, default=20)
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--threads", type=int, default=2, help="threads a worker")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--language", default="en")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    sys.path.insert(0, os.path.join(build, "python"))
    import segmenter.dask
    from distributed import Client, LocalCluster

    tool = os.path.join(build, "bin", "segment")
    with open(args.text, "rb") as f:
        raw = f.read()
    try:
        raw.decode("utf-8")
        text = raw
    except UnicodeDecodeError:
        text = raw.decode("cp1252").encode("utf-8")
    work = tempfile.mkdtemp(prefix="dask-bench-")
    try:
        paths = []
        for k in range(args.files):
            path = os.path.join(work, "part-%02d.txt" % k)
            with open(path, "wb") as f:
                f.write(text * args.copies)
            paths.append(path)
        large = os.path.join(work, "all.txt")
        with open(large, "wb") as f:
            for _ in range(args.files):
                f.write(text * args.copies)
        megabytes = len(text) * args.copies * args.files / 1e6
        expected = os.path.join(work, "tool")
        os.makedirs(expected)

        def tool_run(files):
            for path in files:
                with open(os.path.join(expected, os.path.basename(path) + ".jsonl"), "wb") as out:
                    subprocess.run([tool, "--format", "jsonl", "--language", args.language, path],
                                   stdout=out, check=True)

        def check(out_dir, files):
            for path in files:
                name = os.path.basename(path) + ".jsonl"
                with open(os.path.join(out_dir, name), "rb") as got, \
                        open(os.path.join(expected, name), "rb") as want:
                    if got.read() != want.read():
                        sys.exit("%s differs from the tool's" % name)

        one = os.path.join(work, "one")
        os.makedirs(one)

        def one_process(files):
            for path in files:
                segmenter.dask.segment_file(path, one, args.language)

        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=args.threads,
                               processes=True, dashboard_address=None)
        client = Client(cluster)
        out = os.path.join(work, "dask")

        def on_dask(files):
            segmenter.dask.segment_files(files, out, args.language, client=client)

        try:
            on_dask(paths[:1])  # the workers import the package first
            for label, files in (("%d files" % args.files, paths), ("one large file", [large])):
                rows = [("tool, one file after the other", best(args.runs, lambda: tool_run(files))),
                        ("segment_file in one process", best(args.runs, lambda: one_process(files))),
                        ("segment_files, %d workers x %d threads" % (args.workers, args.threads),
                         best(args.runs, lambda: on_dask(files)))]
                check(one, files)
                check(out, files)
                print("%s, %.0f MB in all:" % (label, megabytes))
                base = rows[0][1]
                for name, seconds in rows:
                    print("  %-40s %6.2f s %7.1f MB/s  %4.2fx the tool" %
                          (name, seconds, megabytes / seconds, base / seconds))
        finally:
            client.close()
            cluster.close()
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
