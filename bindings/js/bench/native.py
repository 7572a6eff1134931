"""The native text library's spans of a UTF-8 file in UTF-16 units, and its
speed: prints {"spans": [[s, e], ...], "mb_per_s": N} (the best of five runs).

Usage: native.py LIBRARY_DIR FILE LANGUAGE"""
import ctypes
import json
import sys
import time


class Error(ctypes.Structure):
    _fields_ = [("status", ctypes.c_int32), ("reserved", ctypes.c_int32),
                ("offset", ctypes.c_int64), ("line", ctypes.c_int64), ("index", ctypes.c_int64),
                ("message", ctypes.c_char * 512)]


class Options(ctypes.Structure):
    _fields_ = [("struct_size", ctypes.c_uint32), ("encoding", ctypes.c_int32),
                ("invalid", ctypes.c_int32), ("unit", ctypes.c_int32),
                ("line_breaks", ctypes.c_int32), ("exact", ctypes.c_int32)]


class Span(ctypes.Structure):
    _fields_ = [("start", ctypes.c_int64), ("end", ctypes.c_int64)]


def main():
    folder, path, language = sys.argv[1:4]
    lib = ctypes.CDLL(folder + "/libsegmenter-text.so")
    error = Error()
    opened, segmenter = ctypes.c_void_p(), ctypes.c_void_p()
    lib.segtext_language_open(language.encode(), None, ctypes.byref(opened), ctypes.byref(error))
    options = Options()
    lib.segtext_options_init(ctypes.byref(options))
    options.unit = 2  # UTF-16 units
    lib.segtext_segmenter_create(opened, ctypes.byref(options), ctypes.byref(segmenter),
                                 ctypes.byref(error))
    with open(path, "rb") as f:
        data = f.read()
    spans, count = ctypes.POINTER(Span)(), ctypes.c_size_t()
    best = None
    for _ in range(5):
        start = time.perf_counter()
        status = lib.segtext_segment_all(segmenter, data, ctypes.c_size_t(len(data)),
                                         ctypes.byref(spans), ctypes.byref(count),
                                         ctypes.byref(error))
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    if status != 0:
        sys.exit("status %d: %s" % (status, error.message.decode()))
    print(json.dumps({"spans": [[spans[k].start, spans[k].end] for k in range(count.value)],
                      "mb_per_s": len(data) / best / 1e6}))


if __name__ == "__main__":
    main()
