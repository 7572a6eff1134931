"""The segment tool's output formats, byte for byte, and the decoding of its
inputs: shared by `python -m segmenter` and segmenter.dask."""
import bisect
import codecs
import unicodedata
from typing import TYPE_CHECKING, Iterable, Iterator, List, Optional, Tuple

if TYPE_CHECKING:
    from . import Segmenter

#: (start, end, text) of one sentence; offsets in the unit asked for.
Record = Tuple[int, int, str]


def _keep_c1(error: UnicodeError) -> Tuple[str, int]:
    # The five bytes that Windows-1252 leaves unassigned keep their C1
    # control code points, as the library reads them.
    assert isinstance(error, UnicodeDecodeError)
    return chr(error.object[error.start]), error.start + 1


codecs.register_error("segmenter.cp1252", _keep_c1)


def decode(data: bytes, encoding: str = "utf-8", invalid: str = "error") -> str:
    """The text of `data` as the tool reads it. UTF-8 that is not valid
    raises UnicodeDecodeError (its `start` is the byte offset) unless
    `invalid` is "replace": then each maximal invalid part is one U+FFFD."""
    if encoding == "cp1252":
        return data.decode("cp1252", "segmenter.cp1252")
    return data.decode("utf-8", "replace" if invalid == "replace" else "strict")


def _pieces(data: bytes) -> Tuple[List[int], List[int], List[bool]]:
    """Where each valid run and each replaced part of `data` starts, in
    characters and in bytes, and which are replaced parts."""
    chars: List[int] = []
    byte_starts: List[int] = []
    replaced: List[bool] = []
    at = char = 0
    while at < len(data):
        try:
            run = data[at:].decode("utf-8")
            bad = None
        except UnicodeDecodeError as error:
            run = data[at:at + error.start].decode("utf-8")
            bad = (at + error.start, at + error.end)
        if run:
            chars.append(char)
            byte_starts.append(at)
            replaced.append(False)
            char += len(run)
            at += len(run.encode("utf-8"))
        if bad is None:
            break
        chars.append(char)
        byte_starts.append(bad[0])
        replaced.append(True)
        char += 1
        at = bad[1]
    return chars, byte_starts, replaced


def byte_offsets(data: bytes, text: str, spans: Iterable[Tuple[int, int]],
                 encoding: str = "utf-8") -> Iterator[Tuple[int, int]]:
    """The character spans of `text` (decoded from `data` by decode()) as
    byte spans of `data`; spans come in text order."""
    if encoding == "cp1252" or len(data) == len(text):  # a byte a character
        yield from spans
        return
    if data.count("\ufffd".encode("utf-8")) == text.count("\ufffd"):
        # Valid UTF-8: count the bytes of each stretch once.
        char = byte = 0
        for start, end in spans:
            byte += len(text[char:start].encode("utf-8"))
            first = byte
            byte += len(text[start:end].encode("utf-8"))
            char = end
            yield first, byte
        return
    chars, byte_starts, replaced = _pieces(data)

    def one(k: int) -> int:
        if k >= len(text):
            return len(data)
        p = bisect.bisect_right(chars, k) - 1
        if replaced[p]:
            return byte_starts[p]
        return byte_starts[p] + len(text[chars[p]:k].encode("utf-8"))

    for start, end in spans:
        yield one(start), one(end)


def records(segmenter: "Segmenter", data: bytes, encoding: str = "utf-8", invalid: str = "error",
            units: str = "bytes") -> Iterator[Record]:
    """(start, end, text) of each sentence of `data` as the tool finds them,
    offsets in `units` ("bytes" or "characters") of the input; raises
    UnicodeDecodeError on invalid UTF-8 unless `invalid` is "replace"."""
    text = decode(data, encoding, invalid)
    spans = segmenter.spans(text)
    if units == "bytes":
        return ((b[0], b[1], text[s:e])
                for b, (s, e) in zip(byte_offsets(data, text, spans, encoding), spans))
    return ((s, e, text[s:e]) for s, e in spans)


def _is_space(c: str) -> bool:
    if c in " \t\n\v\f\r\x85":
        return True
    code = ord(c)
    if code < 0x100 or code in (0x2007, 0x202F):
        return False
    try:
        c.encode("cp1252")
        return False
    except UnicodeEncodeError:
        return unicodedata.category(c) in ("Zs", "Zl", "Zp")


def fold_spaces(text: str) -> str:
    """Each run of white space as one space, as the lines format prints."""
    out = []
    space = False
    for c in text:
        if _is_space(c):
            space = True
            continue
        if space:
            out.append(" ")
        space = False
        out.append(c)
    return "".join(out)


_JSON_ESCAPES = {ord('"'): '\\"', ord("\\"): "\\\\", ord("\n"): "\\n", ord("\r"): "\\r",
                 ord("\t"): "\\t", 0x2028: "\\u2028", 0x2029: "\\u2029"}
for _c in range(0x20):
    _JSON_ESCAPES.setdefault(_c, "\\u%04x" % _c)


def json_string(text: str) -> str:
    """`text` as a JSON string, escaped as the tool escapes it. A lone
    surrogate (from undecodable input) is written as U+FFFD."""
    return '"' + text.translate(_JSON_ESCAPES) + '"'


def format_record(form: str, record: Record, file: Optional[str] = None) -> bytes:
    """One sentence in the tool's format "lines", "spans" or "jsonl"; `file`
    labels the record as the tool does when it reads several files."""
    start, end, text = record
    if form == "lines":
        return (fold_spaces(text) + "\n").encode("utf-8", "replace")
    label = "" if file is None else file
    if form == "spans":
        return ("%s%s%d %d\n" % (label, ":" if file is not None else "", start, end)).encode(
            "utf-8", "surrogateescape")
    if form == "jsonl":
        head = "" if file is None else '"file":%s,' % json_string(file)
        return ('{%s"start":%d,"end":%d,"text":%s}\n' % (head, start, end, json_string(text))
                ).encode("utf-8", "replace")
    raise ValueError("unknown format %r (lines, spans or jsonl)" % form)


def jsonl(records: Iterable[Record]) -> bytes:
    """The tool's --format jsonl output of one file's sentences."""
    return b"".join(format_record("jsonl", r) for r in records)
