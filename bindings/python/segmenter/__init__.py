"""Sentence segmentation: the segmenter's text library through ctypes.

    >>> import segmenter
    >>> s = segmenter.Segmenter("en")
    >>> s.segment("She said \u201cStop.\u201d Then she left.")
    ['She said \u201cStop.\u201d', 'Then she left.']
    >>> s.spans("He left. Then she came.")
    [(0, 8), (9, 23)]

Spans are [start, end) in characters of the Python string; the blanks
between sentences belong to none, and the text after the last sentence end
is the last sentence. Any Unicode text is taken: the library gives a
character that Windows-1252 (the segmenter's code page) lacks to the
segmenter as one of its kind, so it neither makes nor hides a sentence end.
A NUL character ends one text and starts the next.

Each call hands the library the text as Latin-1 where every character fits
(a copy of the string's own bytes, for the strings that Python keeps a
byte a character), else encodes it to UTF-8 once; it makes one call of the
library,
which releases the interpreter's lock while it works, so threads that
segment run in parallel. A Segmenter may be shared by any number of
threads: each call takes a handle of its own from the Segmenter's pool and
puts it back after.

The libraries are looked up in the folder named by the environment variable
SEGMENTER_LIBRARY_DIR, then where the build or the installation put them.
"""

import array
import ctypes
import os
import re
import threading

from ._languages import LANGUAGES
from ._version import __version__

try:
    from . import _location
except ImportError:  # the module as it stands in the source tree
    _location = None

__all__ = ["Segmenter", "Error", "LibraryNotFound", "spans", "segment", "__version__"]


class LibraryNotFound(OSError):
    """The segmenter's shared libraries could not be loaded."""


class Error(Exception):
    """What the library refused: a word list it cannot read or with a bad
    line (`line` names it), a text too large, ... `status` is the library's
    status code."""

    def __init__(self, message, status, line=0):
        super().__init__(message)
        self.status = status
        self.line = line


# The library's statuses and records, as <segmenter/text.h> has them.
_OK, _NO_MEMORY = 0, 2
_UTF8, _LATIN1 = 0, 2
_BYTES, _CODE_POINTS = 0, 1
_LINE_BREAKS = {"never": 0, "always": 1, "auto": 2}


class _Error(ctypes.Structure):
    _fields_ = [("status", ctypes.c_int32), ("reserved", ctypes.c_int32),
                ("offset", ctypes.c_int64), ("line", ctypes.c_int64), ("index", ctypes.c_int64),
                ("message", ctypes.c_char * 512)]


class _Options(ctypes.Structure):
    _fields_ = [("struct_size", ctypes.c_uint32), ("encoding", ctypes.c_int32),
                ("invalid", ctypes.c_int32), ("unit", ctypes.c_int32),
                ("line_breaks", ctypes.c_int32), ("exact", ctypes.c_int32)]


class _LanguageOptions(ctypes.Structure):
    _fields_ = [("struct_size", ctypes.c_uint32), ("embedded_only", ctypes.c_int32),
                ("abbreviation_files", ctypes.POINTER(ctypes.c_char_p)),
                ("abbreviation_file_count", ctypes.c_size_t),
                ("word_files", ctypes.POINTER(ctypes.c_char_p)),
                ("word_file_count", ctypes.c_size_t)]


class _Piece(ctypes.Structure):
    _fields_ = [("begin", ctypes.c_int64), ("boundary", ctypes.c_int64),
                ("spans", ctypes.c_void_p), ("count", ctypes.c_size_t)]


_library = None
_library_lock = threading.Lock()


def _library_dirs():
    dirs = []
    if os.environ.get("SEGMENTER_LIBRARY_DIR"):
        dirs.append(os.environ["SEGMENTER_LIBRARY_DIR"])
    if _location is not None:
        here = os.path.dirname(os.path.abspath(__file__))
        dirs.append(os.path.normpath(os.path.join(here, _location.LIBRARY_DIR)))
    return dirs


def _load():
    global _library
    if _library is not None:
        return _library
    with _library_lock:
        if _library is not None:
            return _library
        name = _location.TEXT if _location else "libsegmenter-text.so.1"
        tried = []
        for folder in _library_dirs():
            path = os.path.join(folder, name)
            tried.append(folder)
            if not os.path.exists(path):
                continue
            try:
                library = ctypes.CDLL(path)  # a CDLL call releases the interpreter's lock
            except OSError as error:
                raise LibraryNotFound("cannot load the segmenter libraries in %s: %s"
                                      % (folder, error)) from error
            _declare(library)
            _library = library
            return library
        raise LibraryNotFound(
            "cannot find the segmenter libraries (%s) in %s; set SEGMENTER_LIBRARY_DIR to the "
            "folder that holds them" % (name, ", ".join(tried) or "no folder"))


def _declare(lib):
    i32, ptr, size = ctypes.c_int32, ctypes.c_void_p, ctypes.c_size_t
    error = ctypes.POINTER(_Error)
    lib.segtext_status_message.argtypes = [i32]
    lib.segtext_status_message.restype = ctypes.c_char_p
    lib.segtext_options_init.argtypes = [ctypes.POINTER(_Options)]
    lib.segtext_options_init.restype = None
    lib.segtext_language_options_init.argtypes = [ctypes.POINTER(_LanguageOptions)]
    lib.segtext_language_options_init.restype = None
    lib.segtext_language_open.argtypes = [ctypes.c_char_p, ctypes.POINTER(_LanguageOptions),
                                          ctypes.POINTER(ptr), error]
    lib.segtext_language_open.restype = i32
    lib.segtext_language_release.argtypes = [ptr]
    lib.segtext_language_release.restype = None
    lib.segtext_segmenter_create.argtypes = [ptr, ctypes.POINTER(_Options), ctypes.POINTER(ptr),
                                             error]
    lib.segtext_segmenter_create.restype = i32
    lib.segtext_segmenter_destroy.argtypes = [ptr]
    lib.segtext_segmenter_destroy.restype = None
    lib.segtext_segment_all.argtypes = [ptr, ctypes.c_char_p, size, ctypes.POINTER(ptr),
                                        ctypes.POINTER(size), error]
    lib.segtext_segment_all.restype = i32
    lib.segtext_plan_pieces.argtypes = [ptr, ptr, size, size, ctypes.POINTER(size), size,
                                        ctypes.POINTER(size), error]
    lib.segtext_plan_pieces.restype = i32
    lib.segtext_segment_piece.argtypes = [ptr, ptr, size, size, size, ctypes.POINTER(_Piece),
                                          error]
    lib.segtext_segment_piece.restype = i32


def _raise(error):
    message = error.message.decode("utf-8", "replace")
    if error.status == _NO_MEMORY:
        raise MemoryError(message or "memory ran out in the segmenter")
    if not message:
        message = _library.segtext_status_message(error.status).decode("utf-8", "replace")
    raise Error(message, error.status, error.line)


def _code(language):
    if isinstance(language, str):
        if language.lower() not in LANGUAGES:
            names = ", ".join(LANGUAGES)
            raise ValueError("unknown language %r (%s or a number)" % (language, names))
        return LANGUAGES[language.lower()]
    if isinstance(language, int) and not isinstance(language, bool):
        return language
    raise TypeError("language must be a name or an int")


def _paths(paths, what):
    if isinstance(paths, (str, bytes, os.PathLike)):
        raise TypeError("%s must be a list of paths" % what)
    return [os.fsencode(path) for path in paths]


# Lone surrogates (from surrogateescape) have no UTF-8 form; each is read as
# U+FFFD, one character for one, so the offsets stay those of the string.
_SURROGATE = re.compile("[\ud800-\udfff]")


def _utf8(text):
    try:
        return text.encode("utf-8")
    except UnicodeEncodeError:
        return _SURROGATE.sub("\ufffd", text).encode("utf-8")


class Segmenter:
    """Sentences of any Python string.

    `language`: a name of LANGUAGES ("en", the default, "de", "fr", "es",
    "it", "nl", "pt" or their English names), or a language code (others:
    no language-specific word lists). `line_mode`: a line
    break ends a sentence (the same as line_breaks="always"). `line_breaks`:
    "auto" (a line break ends a sentence where the lines of a paragraph each
    hold one, a heading or an item, not in hard-wrapped prose), "never" or
    "always". `exact`: exactly the sentence ends of the library's C
    interface, without the refinements (line breaks "never", or "always"
    with line_mode). `abbreviations` and `words`: lists of paths of the
    user's word lists (formats in the manual page of segment), added to the
    language's own."""

    def __init__(self, language="en", line_mode=False, abbreviations=(), words=(),
                 line_breaks="auto", exact=False):
        code = _code(language)
        if line_breaks not in _LINE_BREAKS:
            raise ValueError("line_breaks must be 'auto', 'never' or 'always', not %r"
                             % (line_breaks,))
        abbreviation_paths = _paths(abbreviations, "abbreviations")
        word_paths = _paths(words, "words")
        lib = _load()
        self._lib = lib
        self._language = None
        # Free handles for UTF-8 and for Latin-1 input.
        self._free = {_UTF8: [], _LATIN1: []}
        self._closed = False
        options = _LanguageOptions()
        lib.segtext_language_options_init(ctypes.byref(options))
        # The arrays must live through the call.
        abbreviation_array = (ctypes.c_char_p * max(1, len(abbreviation_paths)))(
            *abbreviation_paths)
        word_array = (ctypes.c_char_p * max(1, len(word_paths)))(*word_paths)
        options.abbreviation_files = abbreviation_array
        options.abbreviation_file_count = len(abbreviation_paths)
        options.word_files = word_array
        options.word_file_count = len(word_paths)
        error = _Error()
        language_handle = ctypes.c_void_p()
        if lib.segtext_language_open(str(code).encode(), ctypes.byref(options),
                                     ctypes.byref(language_handle), ctypes.byref(error)) != _OK:
            _raise(error)
        self._language = language_handle
        self._options = {}
        # A byte of Latin-1 is a character: its spans in bytes are in characters.
        for encoding, unit in ((_UTF8, _CODE_POINTS), (_LATIN1, _BYTES)):
            options = self._options[encoding] = _Options()
            lib.segtext_options_init(ctypes.byref(options))
            options.encoding = encoding
            options.unit = unit
            options.line_breaks = _LINE_BREAKS["always" if line_mode else line_breaks]
            options.exact = 1 if exact else 0
        # The first handle now, so that a Segmenter that cannot work fails here.
        self._free[_UTF8].append(self._new_handle(_UTF8))

    def _new_handle(self, encoding):
        handle = ctypes.c_void_p()
        error = _Error()
        if self._lib.segtext_segmenter_create(self._language, ctypes.byref(self._options[encoding]),
                                              ctypes.byref(handle), ctypes.byref(error)) != _OK:
            _raise(error)
        return handle

    def spans(self, text):
        """The sentences of `text` as (start, end) character offsets."""
        if not isinstance(text, str):
            raise TypeError("text must be a str")
        if self._closed:
            raise ValueError("the segmenter is closed")
        # Latin-1 costs a copy where Python keeps a byte a character (any
        # text of ASCII and Latin-1 letters), and fails at the first wider
        # character, which UTF-8 then takes.
        try:
            data = text.encode("latin-1")
            encoding = _LATIN1
        except UnicodeEncodeError:
            data = _utf8(text)
            encoding = _UTF8
        free = self._free[encoding]
        # list.pop and list.append are atomic under the interpreter's lock:
        # each thread works on a handle no other thread holds.
        try:
            handle = free.pop()
        except IndexError:
            handle = self._new_handle(encoding)
        try:
            found = ctypes.c_void_p()
            count = ctypes.c_size_t()
            error = _Error()
            if self._lib.segtext_segment_all(handle, data, len(data), ctypes.byref(found),
                                             ctypes.byref(count), ctypes.byref(error)) != _OK:
                _raise(error)
            # The spans stay the handle's until its next call: copy them out first.
            flat = array.array("q")
            flat.frombytes(ctypes.string_at(found, count.value * 16) if count.value else b"")
        finally:
            free.append(handle)
            if self._closed:  # closed while this call ran
                self._drain()
        pairs = iter(flat)
        return list(zip(pairs, pairs))

    def _drain(self):
        for free in self._free.values():
            while True:
                try:
                    handle = free.pop()
                except IndexError:
                    break
                self._lib.segtext_segmenter_destroy(handle)

    def segment(self, text):
        """The sentences of `text` as strings."""
        return [text[s:e] for s, e in self.spans(text)]

    def close(self):
        """Releases the handles; the object is unusable afterwards. Calls
        still running on other threads finish first."""
        if self._closed:
            return
        self._closed = True
        self._drain()
        if self._language:
            self._lib.segtext_language_release(self._language)
            self._language = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass


# One Segmenter per language and mode for the functions below, made at the
# first call and shared by every later one (a Segmenter is safe to share).
_shared = {}
_shared_lock = threading.Lock()


def _shared_segmenter(language, line_mode):
    key = (_code(language), bool(line_mode))
    found = _shared.get(key)
    if found is None:
        with _shared_lock:
            found = _shared.get(key)
            if found is None:
                found = _shared[key] = Segmenter(key[0], line_mode=key[1])
    return found


def spans(text, language="en", line_mode=False):
    """The sentence spans of `text` with the module's shared Segmenter."""
    return _shared_segmenter(language, line_mode).spans(text)


def segment(text, language="en", line_mode=False):
    """The sentences of `text` with the module's shared Segmenter."""
    return _shared_segmenter(language, line_mode).segment(text)
