import ctypes
import os
from typing import Dict, List, Literal, NoReturn, Sequence, Tuple, Union

__version__: str
__all__ = ["Segmenter", "Error", "LibraryNotFound", "spans", "segment", "__version__"]
LANGUAGES: Dict[str, int]

_Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

class LibraryNotFound(OSError): ...

class Error(Exception):
    status: int
    line: int
    def __init__(self, message: str, status: int, line: int = ...) -> None: ...

class Segmenter:
    def __init__(self, language: Union[str, int] = ..., line_mode: bool = ...,
                 abbreviations: Sequence[_Path] = ..., words: Sequence[_Path] = ...,
                 line_breaks: Literal["auto", "never", "always"] = ...,
                 exact: bool = ...) -> None: ...
    def spans(self, text: str) -> List[Tuple[int, int]]: ...
    def segment(self, text: str) -> List[str]: ...
    def close(self) -> None: ...
    def __enter__(self) -> "Segmenter": ...
    def __exit__(self, *exc: object) -> None: ...

def spans(text: str, language: Union[str, int] = ..., line_mode: bool = ...) -> List[Tuple[int, int]]: ...
def segment(text: str, language: Union[str, int] = ..., line_mode: bool = ...) -> List[str]: ...

# What the package's own submodules share of the library's binding.
class _Error(ctypes.Structure):
    status: int
    reserved: int
    offset: int
    line: int
    index: int
    message: bytes

class _Options(ctypes.Structure):
    struct_size: int
    encoding: int
    invalid: int
    unit: int
    line_breaks: int
    exact: int

class _LanguageOptions(ctypes.Structure):
    struct_size: int
    embedded_only: int
    abbreviation_files: "ctypes._Pointer[ctypes.c_char_p]"
    abbreviation_file_count: int
    word_files: "ctypes._Pointer[ctypes.c_char_p]"
    word_file_count: int

class _Piece(ctypes.Structure):
    begin: int
    boundary: int
    spans: int  # None when there are none
    count: int

def _load() -> ctypes.CDLL: ...
def _code(language: Union[str, int]) -> int: ...
def _raise(error: _Error) -> NoReturn: ...
