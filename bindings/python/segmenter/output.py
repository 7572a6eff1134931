"""The segment tool's records and output formats, byte for byte: shared by
`python -m segmenter` and segmenter.dask."""
import itertools
import re
import unicodedata
from typing import Iterable, List, Optional, Tuple

from ._bytes import ByteSegmenter, InvalidText, text_of

#: (start, end, text) of one sentence; offsets in the unit asked for.
Record = Tuple[int, int, str]


def records(segmenter: ByteSegmenter, data: bytes, encoding: str = "utf-8",
            units: str = "bytes", name: str = "") -> List[Record]:
    """(start, end, text) of each sentence of `data` as the tool prints them;
    `segmenter` was made with the same encoding and units. Invalid UTF-8
    raises InvalidText, whose `records` are those the tool prints before it
    reports the fault."""
    try:
        spans = segmenter.spans(data, name)
    except InvalidText as error:
        error.records = _with_text(error.spans, data[:error.offset], encoding, units)
        raise
    return _with_text(spans, data, encoding, units)


def _with_text(spans: List[Tuple[int, int]], data: bytes, encoding: str,
               units: str) -> List[Record]:
    if units == "bytes" or encoding == "cp1252":
        return [(s, e, text_of(data[s:e], encoding)) for s, e in spans]
    text = text_of(data, encoding)
    return [(s, e, text[s:e]) for s, e in spans]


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


_OTHER_CONTROLS = re.compile(rb"[\x00-\x08\x0b\x0c\x0e-\x1f]")
# Every byte but those: what is left after deleting these is a control.
_NOT_OTHER_CONTROLS = bytes(c for c in range(256) if not _OTHER_CONTROLS.match(bytes([c])))
_RECORD_HEAD = b'{"start":%d,"end":%d,"text":"'
_RECORD_TAIL = b'"}\n'


def jsonl_utf8(data: bytes, spans: List[Tuple[int, int]]) -> bytes:
    """What jsonl() gives for the byte spans of `data`, valid UTF-8, but
    escaped in a few passes over all the sentences at once: byte 0xFF,
    which valid UTF-8 never holds, parts them meanwhile, and one
    formatting of all the records puts in their offsets."""
    if not spans:
        return b""
    joined = b"\xff".join([data[s:e] for s, e in spans])
    escaped = (joined.replace(b"\\", b"\\\\").replace(b'"', b'\\"').replace(b"\n", b"\\n")
               .replace(b"\r", b"\\r").replace(b"\t", b"\\t")
               .replace("\u2028".encode(), b"\\u2028").replace("\u2029".encode(), b"\\u2029"))
    if escaped.translate(None, _NOT_OTHER_CONTROLS):
        escaped = _OTHER_CONTROLS.sub(lambda m: b"\\u%04x" % m.group()[0], escaped)
    template = (_RECORD_HEAD + escaped.replace(b"%", b"%%").replace(b"\xff", _RECORD_TAIL +
                                                                    _RECORD_HEAD) + _RECORD_TAIL)
    return template % tuple(itertools.chain.from_iterable(spans))
