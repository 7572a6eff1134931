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

Each file is segmented whole by one worker: the text library's C interface
tells no caller where its scans start, and a piece run from anywhere else
may end sentences differently near its start, so a cluster goes faster by
running many files at once, not by splitting one. Within a call the worker's
threads run the library without the interpreter's lock; only the JSON lines
take it.
"""
import os
import threading
import uuid
from typing import TYPE_CHECKING, Any, Dict, Iterable, List, Optional, Sequence, Tuple, Union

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


def segment_files(paths: Sequence[str], out_dir: str, language: Union[str, int] = "en",
                  client: Any = None) -> List[str]:
    """Segments each file of `paths` on the cluster of `client` (a
    distributed.Client; by default the current one, else Dask's local
    scheduler) and returns the paths written, in the order given.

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
    futures = {k: client.submit(segment_file, paths[k], out_dir, language, pure=False,
                                key="segment-file-%s-%d-%s" % (call, k,
                                                               os.path.basename(paths[k])))
               for k in order}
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
