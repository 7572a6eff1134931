"""The native text library's spans of a UTF-8 file in UTF-16 units, and its
speed: prints {"spans": [[s, e], ...], "mb_per_s": N} (the best of five runs),
through the Python module of a build tree.

Usage: native.py PYTHON_DIR FILE LANGUAGE [exact]   (PYTHON_DIR: <build>/python)"""
import json
import sys
import time


def main():
    folder, path, language = sys.argv[1:4]
    exact = sys.argv[4:] == ["exact"]
    sys.path.insert(0, folder)
    from segmenter._bytes import ByteSegmenter

    segmenter = ByteSegmenter(language, units="utf16", exact=exact)
    with open(path, "rb") as f:
        data = f.read()
    best = None
    for _ in range(5):
        start = time.perf_counter()
        spans = segmenter.spans(data)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    print(json.dumps({"spans": spans, "mb_per_s": len(data) / best / 1e6}))


if __name__ == "__main__":
    main()
