"""Sentence segmentation: the segmenter's shared libraries through ctypes.

    >>> import segmenter
    >>> s = segmenter.Segmenter("en")
    >>> s.segment("She said \u201cStop.\u201d Then she left.")
    ['She said \u201cStop.\u201d', 'Then she left.']
    >>> s.spans("He left. Then she came.")
    [(0, 8), (9, 23)]

Spans are [start, end) in characters of the Python string; the blanks
between sentences belong to none, and the text after the last sentence end
is the last sentence. Any Unicode text is taken: a character that
Windows-1252 (the library's code page) lacks stands in as one of its kind,
so it neither makes nor hides a sentence end. A NUL character ends one text
and starts the next. Memory that runs out in the library, in its scan or in
its tokenizer, raises MemoryError rather than lose a sentence end.

The libraries are looked up in the folder named by the environment variable
SEGMENTER_LIBRARY_DIR, then where the build or the installation put them.
A Segmenter serves one thread at a time.
"""

import bisect
import ctypes
import os

from . import _kinds
from ._languages import LANGUAGES

try:
    from . import _location
except ImportError:  # the module as it stands in the source tree
    _location = None

__all__ = ["Segmenter", "LibraryNotFound", "spans", "segment"]


class LibraryNotFound(OSError):
    """The segmenter's shared libraries could not be loaded."""


_CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int32)
_libraries = None


def _library_dirs():
    dirs = []
    if os.environ.get("SEGMENTER_LIBRARY_DIR"):
        dirs.append(os.environ["SEGMENTER_LIBRARY_DIR"])
    if _location is not None:
        here = os.path.dirname(os.path.abspath(__file__))
        dirs.append(os.path.normpath(os.path.join(here, _location.LIBRARY_DIR)))
    return dirs


def _load():
    global _libraries
    if _libraries is not None:
        return _libraries
    names = (_location.SEGMENTER, _location.TOKENIZER) if _location else (
        "libsegmenter.so.1", "libqatokenizer.so.1")
    tried = []
    for folder in _library_dirs():
        paths = [os.path.join(folder, name) for name in names]
        tried.append(folder)
        if not all(os.path.exists(path) for path in paths):
            continue
        try:
            segmenter, tokenizer = (ctypes.CDLL(path) for path in paths)
            morphology = ctypes.CDLL(os.path.join(folder, _location.MORPHOLOGY if _location
                                                  else "qlmorphNol.dll"))
        except OSError as error:
            raise LibraryNotFound("cannot load the segmenter libraries in %s: %s"
                                  % (folder, error)) from error
        _declare(segmenter, tokenizer, morphology)
        _libraries = (segmenter, tokenizer, morphology)
        return _libraries
    raise LibraryNotFound(
        "cannot find the segmenter libraries (%s) in %s; set SEGMENTER_LIBRARY_DIR to the "
        "folder that holds them" % (", ".join(names), ", ".join(tried) or "no folder"))


def _declare(segmenter, tokenizer, morphology):
    i32, ptr = ctypes.c_int32, ctypes.c_void_p
    segmenter.init_segmenter.argtypes = [i32, i32, i32, _CALLBACK]
    segmenter.init_segmenter.restype = ptr
    segmenter.deinit_segmenter.argtypes = [ptr]
    segmenter.deinit_segmenter.restype = None
    segmenter.segmenter_use_tokenizer.argtypes = [ptr, ptr]
    segmenter.segmenter_use_tokenizer.restype = i32
    segmenter.segmenter_use_morph.argtypes = [ptr, ptr]
    segmenter.segmenter_use_morph.restype = i32
    segmenter.segmentation.argtypes = [ctypes.c_char_p, i32, ptr, ctypes.POINTER(i32),
                                       ctypes.POINTER(i32)]
    segmenter.segmentation.restype = i32
    tokenizer.qa_tokenizer_create.argtypes = [i32]
    tokenizer.qa_tokenizer_create.restype = ptr
    tokenizer.qa_tokenizer_destroy.argtypes = [ptr]
    tokenizer.qa_tokenizer_destroy.restype = None
    tokenizer.qa_tokenizer_memory_failures.argtypes = [ptr]
    tokenizer.qa_tokenizer_memory_failures.restype = ctypes.c_uint32
    morphology.qal_morph_create.argtypes = [i32]
    morphology.qal_morph_create.restype = ptr
    morphology.qal_morph_destroy.argtypes = [ptr]
    morphology.qal_morph_destroy.restype = None


# The code page: Latin-1 but for 0x80-0x9F, where five bytes keep their C1
# control code points.
_CP1252 = {}
for _byte in range(256):
    try:
        _CP1252[bytes([_byte]).decode("cp1252")] = _byte
    except UnicodeDecodeError:
        _CP1252[chr(_byte)] = _byte

_FIRSTS = [first for first, _, _ in _kinds.RANGES]
_KIND = {name: number for number, name in enumerate(_kinds.KIND_NAMES)}
_WIDE = {_KIND["wide_full_stop"], _KIND["wide_question"], _KIND["wide_exclamation"]}
_LETTER_OR_DIGIT = {_KIND["upper"], _KIND["lower"], _KIND["digit"]}
_CP1252_LETTERS = {0x83, 0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F, 0xAA, 0xB5, 0xBA}


def _kind(code_point):
    k = bisect.bisect_right(_FIRSTS, code_point) - 1
    if k >= 0 and _kinds.RANGES[k][1] >= code_point:
        return _kinds.RANGES[k][2]
    return _KIND["symbol"]


def _is_alnum(c):
    byte = _CP1252.get(c)
    if byte is not None:
        if byte < 0x80:
            return c.isascii() and c.isalnum()
        return byte in _CP1252_LETTERS or (byte >= 0xC0 and byte not in (0xD7, 0xF7))
    kind = _kind(ord(c))
    if kind == _KIND["full_width_ascii"]:
        return _is_alnum(chr(ord(c) - 0xFEE0))
    return kind in _LETTER_OR_DIGIT


def _to_cp1252(text):
    """The library's bytes for `text` and, for each byte, the index of the
    character it stands for."""
    try:
        encoded = text.encode("cp1252")
        return encoded, None  # one byte per character
    except UnicodeEncodeError:
        pass
    out = bytearray()
    owner = []
    for index, c in enumerate(text):
        byte = _CP1252.get(c)
        if byte is not None:
            out.append(byte)
            owner.append(index)
            continue
        kind = _kind(ord(c))
        if kind == _KIND["full_width_ascii"]:
            stand_in = bytes([ord(c) - 0xFEE0])
        else:
            stand_in = _kinds.STAND_IN_BYTES[kind]
            if kind in _WIDE and index + 1 < len(text) and _is_alnum(text[index + 1]):
                stand_in += b" "
        out += stand_in
        owner.extend([index] * len(stand_in))
    return bytes(out), owner


_BLANKS = b" \t\n\v\f\r\xa0\x00"


def _ranges(data, ends):
    """[start, end) of each sentence in `data`, trimmed of blanks."""
    out = []
    previous = 0
    for end in ends + [len(data)]:
        end = max(0, min(end, len(data)))
        if end <= previous:
            continue
        start, stop = previous, end
        while start < stop and data[start] in _BLANKS:
            start += 1
        while stop > start and data[stop - 1] in _BLANKS:
            stop -= 1
        if stop > start:
            out.append((start, stop))
        previous = end
    return out


class Segmenter:
    """A segmenter with its tokenizer and morphology.

    `language`: a name of LANGUAGES ("en", the default, "de", "fr", "es",
    "it", "nl", "pt" or their English names), or a language code (others:
    no language-specific word lists). `line_mode`: a line
    break ends a sentence."""

    def __init__(self, language="en", line_mode=False):
        if isinstance(language, str):
            if language.lower() not in LANGUAGES:
                names = ", ".join(LANGUAGES)
                raise ValueError("unknown language %r (%s or a number)" % (language, names))
            code = LANGUAGES[language.lower()]
        elif isinstance(language, int) and not isinstance(language, bool):
            code = language
        else:
            raise TypeError("language must be a name or an int")
        self._lib, self._tokenizer_lib, self._morph_lib = _load()
        self._ends = []
        self._start = ctypes.c_int32(0)
        self._end = ctypes.c_int32(0)
        self._callback = _CALLBACK(self._on_sentence)
        self._handle = self._tokenizer = self._morph = None
        self._tokenizer = self._tokenizer_lib.qa_tokenizer_create(code)
        self._morph = self._morph_lib.qal_morph_create(code)
        self._handle = self._lib.init_segmenter(code, 0, 1 if line_mode else 0, self._callback)
        if not self._handle or not self._tokenizer:
            self.close()
            raise MemoryError("cannot create a segmenter")
        self._lib.segmenter_use_tokenizer(self._handle, self._tokenizer)
        if self._morph:
            self._lib.segmenter_use_morph(self._handle, self._morph)

    def _on_sentence(self, _user_data, end):
        # An exception cannot leave a ctypes callback: it is noted, and
        # raised once the library has returned.
        try:
            self._ends.append(self._start.value + end)
        except MemoryError:
            self._callback_failed = True

    def _reported_ends(self, data):
        self._ends = []
        self._callback_failed = False
        # Covering the last byte makes the scans run to the end of the text;
        # a text with a byte then always yields the stretch that holds it, and
        # none means that a scan ran out of memory.
        found = self._lib.segmentation(data, max(len(data) - 1, 0), self._handle,
                                       ctypes.byref(self._start), ctypes.byref(self._end))
        if self._callback_failed or (found == 0 and len(data) > 0):
            raise MemoryError("memory ran out in the segmenter's scan")
        return self._ends

    def spans(self, text):
        """The sentences of `text` as (start, end) character offsets."""
        if not isinstance(text, str):
            raise TypeError("text must be a str")
        if self._handle is None:
            raise ValueError("the segmenter is closed")
        data, owner = _to_cp1252(text)
        # A tokenizer call without memory reads as "no sentence end" inside
        # the library: its handle counts such calls, and any costs an end.
        tokenizer_failures = self._tokenizer_lib.qa_tokenizer_memory_failures(self._tokenizer)
        ranges = []
        base = 0
        for piece in data.split(b"\0"):
            if len(piece) > 0x7FFFFFFE:
                raise ValueError("a text is larger than 2 GiB")
            ranges.extend((base + s, base + e) for s, e in _ranges(piece, self._reported_ends(piece)))
            base += len(piece) + 1
        if self._tokenizer_lib.qa_tokenizer_memory_failures(self._tokenizer) != tokenizer_failures:
            raise MemoryError("memory ran out in the tokenizer")
        if owner is None:
            return ranges
        return [(owner[s], self._end_of(owner, e, len(text))) for s, e in ranges]

    @staticmethod
    def _end_of(owner, end, length):
        # Just past the character of the sentence's last byte, and past any
        # character after it that stands in as nothing.
        last = owner[end - 1]
        for k in (end, end + 1):
            if k < len(owner) and owner[k] != last:
                return owner[k]
        return length

    def segment(self, text):
        """The sentences of `text` as strings."""
        return [text[s:e] for s, e in self.spans(text)]

    def close(self):
        """Releases the handles; the object is unusable afterwards."""
        if self._handle:
            self._lib.deinit_segmenter(self._handle)
        if self._morph:
            self._morph_lib.qal_morph_destroy(self._morph)
        if self._tokenizer:
            self._tokenizer_lib.qa_tokenizer_destroy(self._tokenizer)
        self._handle = self._tokenizer = self._morph = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass


def spans(text, language="en"):
    """The sentence spans of `text` with a new Segmenter."""
    with Segmenter(language) as s:
        return s.spans(text)


def segment(text, language="en"):
    """The sentences of `text` with a new Segmenter."""
    with Segmenter(language) as s:
        return s.segment(text)
