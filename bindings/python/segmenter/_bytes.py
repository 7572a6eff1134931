"""Sentences of bytes, as the segment tool reads files: the text library
decodes them (UTF-8 or Windows-1252) and counts the spans in bytes or
characters of the input, so that the tool's results come out exactly."""
import array
import codecs
import ctypes
from typing import List, Optional, Tuple, Union

from . import _Error, _LanguageOptions, _Options, _Piece, _code, _load, _raise

_ENCODINGS = {"utf-8": 0, "cp1252": 1}
_INVALID = {"error": 0, "replace": 1}
_UNITS = {"bytes": 0, "characters": 1, "utf16": 2}
_OK, _INVALID_ARGUMENT, _INVALID_UTF8, _NO_SPACE = 0, 1, 3, 9


class InvalidText(ValueError):
    """Input that is not valid UTF-8: `offset` is the byte where the fault
    starts; `spans` are the sentences that the bytes before it settle, as
    the tool prints them before it reports the fault."""

    def __init__(self, offset: int, spans: List[Tuple[int, int]], name: str = "") -> None:
        where = "'%s': " % name if name else ""
        super().__init__("%sinvalid UTF-8 at byte %d" % (where, offset))
        self.offset = offset
        self.spans = spans
        self.name = name
        # The records of those sentences, where segmenter.output made them.
        self.records: List[Tuple[int, int, str]] = []

    def __reduce__(self):  # travels between processes whole
        return (InvalidText, (self.offset, self.spans, self.name))


class ByteSegmenter:
    """One handle of the text library over bytes. `encoding` "utf-8" or
    "cp1252", `invalid` "error" or "replace", `units` "bytes",
    "characters" or "utf16"; `exact` as the tool's --exact. Serves one
    thread at a time."""

    def __init__(self, language: Union[str, int] = "en", line_mode: bool = False,
                 encoding: str = "utf-8", invalid: str = "error", units: str = "bytes",
                 exact: bool = False) -> None:
        lib = self._lib = _load()
        self._language = self._handle = None
        language_options = _LanguageOptions()
        lib.segtext_language_options_init(ctypes.byref(language_options))
        error = _Error()
        opened = ctypes.c_void_p()
        if lib.segtext_language_open(str(_code(language)).encode(),
                                     ctypes.byref(language_options), ctypes.byref(opened),
                                     ctypes.byref(error)) != _OK:
            _raise(error)
        self._language = opened
        options = _Options()
        lib.segtext_options_init(ctypes.byref(options))
        options.encoding = _ENCODINGS[encoding]
        options.invalid = _INVALID[invalid]
        options.unit = _UNITS[units]
        if line_mode:  # else the library's default, as the tool and the Segmenter take it
            options.line_breaks = 1
        options.exact = 1 if exact else 0
        handle = ctypes.c_void_p()
        if lib.segtext_segmenter_create(opened, ctypes.byref(options), ctypes.byref(handle),
                                        ctypes.byref(error)) != _OK:
            self.close()
            _raise(error)
        self._handle = handle

    def spans(self, data: bytes, name: str = "") -> List[Tuple[int, int]]:
        """[(start, end)] of the sentences of `data`; raises InvalidText
        (naming `name`) for invalid UTF-8 when `invalid` is "error"."""
        found = ctypes.c_void_p()
        count = ctypes.c_size_t()
        error = _Error()
        status = self._lib.segtext_segment_all(self._handle, data, len(data), ctypes.byref(found),
                                               ctypes.byref(count), ctypes.byref(error))
        flat = array.array("q")
        if count.value:
            flat.frombytes(ctypes.string_at(found, count.value * 16))
        pairs = iter(flat)
        spans = list(zip(pairs, pairs))
        if status == _INVALID_UTF8:
            raise InvalidText(error.offset, spans, name)
        if status != _OK:
            _raise(error)
        return spans

    def plan_pieces(self, address: int, length: int, piece_size: int) -> Optional[List[int]]:
        """Where to cut the `length` bytes at `address` into pieces of about
        `piece_size` bytes; None for a text that is not cut (invalid UTF-8
        or a NUL byte: segment it whole)."""
        capacity = length // piece_size + 2
        while True:
            cuts = (ctypes.c_size_t * capacity)()
            count = ctypes.c_size_t()
            error = _Error()
            status = self._lib.segtext_plan_pieces(self._handle, address, length, piece_size,
                                                   cuts, capacity, ctypes.byref(count),
                                                   ctypes.byref(error))
            if status == _NO_SPACE:
                capacity = count.value
                continue
            if status in (_INVALID_UTF8, _INVALID_ARGUMENT):
                return None
            if status != _OK:
                _raise(error)
            return list(cuts[:count.value])

    def piece(self, address: int, length: int, start: int,
              stop: int) -> Tuple[int, List[Tuple[int, int]]]:
        """The boundary and the spans of the piece from `start` to `stop` of
        the `length` bytes at `address`, as segtext_segment_piece gives
        them; the boundary -1 when the piece must be joined to the next."""
        piece = _Piece()
        error = _Error()
        if self._lib.segtext_segment_piece(self._handle, address, length, start, stop,
                                           ctypes.byref(piece), ctypes.byref(error)) != _OK:
            _raise(error)
        flat = array.array("q")
        if piece.count:
            flat.frombytes(ctypes.string_at(piece.spans, piece.count * 16))
        pairs = iter(flat)
        return piece.boundary, list(zip(pairs, pairs))

    def close(self) -> None:
        """Releases the handle and the language."""
        if self._handle:
            self._lib.segtext_segmenter_destroy(self._handle)
        if self._language:
            self._lib.segtext_language_release(self._language)
        self._handle = self._language = None

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:
            pass


def text_of(data: bytes, encoding: str) -> str:
    """The characters of `data` as the tool prints them: invalid UTF-8 as
    U+FFFD, each maximal invalid part one; in Windows-1252 the five bytes
    it leaves unassigned keep their C1 code points."""
    if encoding == "cp1252":
        return data.decode("cp1252", "segmenter.cp1252")
    return data.decode("utf-8", "replace")


def _keep_c1(error: UnicodeError) -> Tuple[str, int]:
    assert isinstance(error, UnicodeDecodeError)
    return chr(error.object[error.start]), error.start + 1


codecs.register_error("segmenter.cp1252", _keep_c1)
