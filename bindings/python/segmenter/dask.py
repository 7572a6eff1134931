"""Segmenting at corpus scale on a Dask cluster.

    from distributed import Client
    import segmenter.dask

    client = Client("tcp://scheduler:8786")       # or a LocalCluster's client
    written = segmenter.dask.segment_files(paths, "out", language="en", client=client)

Each file is read, segmented and written by a worker: `out/<file name>.jsonl`
holds exactly what `segment --format jsonl --language LANG FILE` prints for
it (UTF-8 input, byte offsets). The workers must see the input files and the
output folder at the same paths as the caller (a shared file system), and
have this package installed.

A file up to `piece_size` bytes is segmented whole by one worker. A larger
one is cut: a worker plans the cuts where the segmenter most likely starts a
fresh scan, the pieces run on any workers (each one reading its stretch of
the file and writing its JSON lines beside the output), and a last task
checks that each piece met the one before it, redoes the few that did not
(joined to the next) and puts the lines together, so that the result is
still byte for byte the tool's. A file with invalid UTF-8 or a NUL byte is
segmented whole. Within a call the worker's threads run the library without
the interpreter's lock; only the JSON lines take it.
"""
import bisect
import ctypes
import mmap
import shutil
import contextlib
import os
import threading
import uuid
from typing import (TYPE_CHECKING, Any, Dict, Iterable, Iterator, List, Optional, Sequence, Tuple,
                    Union)

from . import Segmenter
from ._bytes import ByteSegmenter, InvalidText
from .output import jsonl_utf8

if TYPE_CHECKING:
    import dask.bag

__all__ = ["segment_files", "segment_file", "spans_bag", "InvalidText"]


# A ByteSegmenter serves one thread at a time: each worker thread keeps its
# own, one a language. A Segmenter may be shared: one a process.
_local = threading.local()


def _file_segmenter(language: Union[str, int]) -> ByteSegmenter:
    cache: Optional[Dict[Union[str, int], ByteSegmenter]] = getattr(_local, "segmenters", None)
    if cache is None:
        cache = _local.segmenters = {}
    if language not in cache:
        cache[language] = ByteSegmenter(language)
    return cache[language]


def output_path(path: str, out_dir: str) -> str:
    """Where segment_files writes the sentences of `path`."""
    return os.path.join(out_dir, os.path.basename(path) + ".jsonl")


def segment_file(path: str, out_dir: str, language: Union[str, int] = "en") -> str:
    """Segments one file into output_path(path, out_dir) and returns that
    path; what a worker runs for each file. A file that is not valid UTF-8
    gets what the tool prints for it (the sentences before the fault), then
    raises InvalidText with the path as `name` and the fault's `offset`."""
    with open(path, "rb") as f:
        data = f.read()
    fault = None
    try:
        spans = _file_segmenter(language).spans(data, path)
    except InvalidText as error:
        spans, fault = error.spans, error
    target = output_path(path, out_dir)
    partial = target + ".part"
    with open(partial, "wb") as f:
        f.write(jsonl_utf8(data, spans))
    os.replace(partial, target)  # readers never see half a file
    if fault is not None:
        raise InvalidText(fault.offset, fault.spans, path)
    return target


# A piece's first lines are handed back with its boundary rather than
# written: the piece before it decides where they start to count, and its
# boundary lies at most a mebibyte past this piece's start.
_HEAD = 2 << 20


@contextlib.contextmanager
def _mapped(path: str) -> Iterator[Tuple[Any, int, int]]:
    """The file's bytes, their address and their length, read as used."""
    with open(path, "rb") as f:
        length = os.fstat(f.fileno()).st_size
        if length == 0:
            yield b"", 0, 0
            return
        mapped = mmap.mmap(f.fileno(), length, access=mmap.ACCESS_COPY)
    view = ctypes.c_char.from_buffer(mapped)
    try:
        yield mapped, ctypes.addressof(view), length
    finally:
        del view
        mapped.close()


def plan_file(path: str, language: Union[str, int], piece_size: int) -> Optional[List[int]]:
    """The cuts of a large file into pieces (see segment_files), or None
    when it is segmented whole."""
    with _mapped(path) as (_, address, length):
        return _file_segmenter(language).plan_pieces(address, length, piece_size)


def segment_piece(path: str, language: Union[str, int], start: int, stop: int,
                  part: str) -> Tuple[int, List[Tuple[int, bytes]]]:
    """One piece of a large file: its JSON lines from _HEAD bytes past its
    start on go to `part`; it returns its boundary (-1: join it to the next)
    and the (end, line) of each sentence before those."""
    with _mapped(path) as (data, address, length):
        boundary, spans = _file_segmenter(language).piece(address, length, start, stop)
        head = bisect.bisect_right([e for _, e in spans], start + _HEAD)
        # One record a line: the text's own line breaks are escaped.
        records = jsonl_utf8(data, spans[:head]).split(b"\n")[:-1]
        lines = [(e, record + b"\n") for (_, e), record in zip(spans, records)]
        with open(part, "wb") as f:
            f.write(jsonl_utf8(data, spans[head:]))
    return boundary, lines


def join_pieces(path: str, out_dir: str, language: Union[str, int], cuts: List[int],
                pieces: List[Tuple[int, List[Tuple[int, bytes]]]], parts: List[str]) -> str:
    """Puts the pieces of a large file together into output_path(path,
    out_dir): each piece's sentences that end past the boundary of the one
    before it, a piece that did not meet the next joined to it and run
    again here."""
    target = output_path(path, out_dir)
    partial = target + ".part"
    bounds = [0] + list(cuts)
    try:
        with _mapped(path) as (data, address, length), open(partial, "wb") as out:
            bounds.append(length)
            previous = -1
            k = 0
            while k + 1 < len(bounds):
                boundary, lines = pieces[k]
                if boundary > previous and previous <= bounds[k] + _HEAD:
                    out.writelines(line for end, line in lines if end > previous)
                    with open(parts[k], "rb") as f:
                        shutil.copyfileobj(f, out, 1 << 20)
                    previous = boundary
                    k += 1
                    continue
                segmenter = _file_segmenter(language)
                j = k + 1
                while True:
                    boundary, spans = segmenter.piece(address, length, bounds[k], bounds[j])
                    if boundary > previous:
                        break
                    j += 1
                out.write(jsonl_utf8(data, [(s, e) for s, e in spans if e > previous]))
                previous = boundary
                k = j
        os.replace(partial, target)
    finally:
        for part in parts:
            with contextlib.suppress(OSError):
                os.remove(part)
    return target


def segment_files(paths: Sequence[str], out_dir: str, language: Union[str, int] = "en",
                  client: Any = None, piece_size: int = 32 << 20) -> List[str]:
    """Segments each file of `paths` on the cluster of `client` (a
    distributed.Client; by default the current one, else Dask's local
    scheduler) and returns the paths written, in the order given. On a
    cluster, files larger than `piece_size` bytes are cut into pieces of
    about that size.

    Files whose names are equal would write one output: they are refused."""
    paths = [os.path.abspath(os.fspath(p)) for p in paths]
    out_dir = os.path.abspath(os.fspath(out_dir))
    seen: Dict[str, str] = {}
    for p in paths:
        other = seen.setdefault(os.path.basename(p), p)
        if other != p:
            raise ValueError("%s and %s would both write %s" % (other, p,
                                                              output_path(p, out_dir)))
    os.makedirs(out_dir, exist_ok=True)
    if client is None:
        try:
            from distributed import get_client
            client = get_client()
        except (ImportError, ValueError):
            client = None
    if client is None:
        import dask
        return list(dask.compute(*[dask.delayed(segment_file, pure=False)(p, out_dir, language)
                                   for p in paths]))
    # The biggest files first, so that none starts last and runs alone.
    order = sorted(range(len(paths)), key=lambda k: -_size(paths[k]))
    # Keys of this call alone: the scheduler may still hold the tasks of an
    # earlier call under a reused key, and would hand back their old result
    # without writing the file again.
    call = uuid.uuid4().hex
    def key(what: str, k: int) -> str:
        return "%s-%s-%d-%s" % (what, call, k, os.path.basename(paths[k]))

    large = [k for k in order if _size(paths[k]) > piece_size]
    plans = {k: client.submit(plan_file, paths[k], language, piece_size, pure=False,
                              key=key("plan-pieces", k))
             for k in large}
    futures = {k: client.submit(segment_file, paths[k], out_dir, language, pure=False,
                                key=key("segment-file", k))
               for k in order if k not in plans}
    for k in large:
        cuts = plans[k].result()
        if cuts is None:
            futures[k] = client.submit(segment_file, paths[k], out_dir, language, pure=False,
                                       key=key("segment-file", k))
            continue
        bounds = [0] + cuts + [_size(paths[k])]
        parts = ["%s.%s-%d" % (output_path(paths[k], out_dir), call, n)
                 for n in range(len(bounds) - 1)]
        pieces = [client.submit(segment_piece, paths[k], language, bounds[n], bounds[n + 1],
                                parts[n], pure=False, key=key("segment-piece-%d" % n, k))
                  for n in range(len(parts))]
        futures[k] = client.submit(join_pieces, paths[k], out_dir, language, cuts, pieces,
                                   parts, pure=False, key=key("join-pieces", k))
    return [futures[k].result() for k in range(len(paths))]


def _size(path: str) -> int:
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def _partition_spans(texts: Iterable[str], language: Union[str, int],
                     line_mode: bool) -> List[List[Tuple[int, int]]]:
    segmenter = Segmenter(language, line_mode=line_mode)
    try:
        return [segmenter.spans(text) for text in texts]
    finally:
        segmenter.close()


def spans_bag(texts: "dask.bag.Bag", language: Union[str, int] = "en",
              line_mode: bool = False) -> "dask.bag.Bag":
    """A bag of the sentence spans of each text of `texts` (a dask.bag of
    str): for each text, its [(start, end)] in characters, as
    Segmenter.spans gives them."""
    return texts.map_partitions(_partition_spans, language, line_mode)
