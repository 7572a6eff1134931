"""`python -m segmenter`: the segment tool's common options over the module.

    python -m segmenter [-l LANG] [-f lines|spans|jsonl] [-u bytes|characters]
                        [-e utf8|cp1252] [--invalid error|replace] [--line-mode] [FILE]...

Each FILE (or standard input, with none or "-") is a text of its own; the
output is the tool's, byte for byte, and so are the exit statuses: 1 when a
file could not be read or was not valid UTF-8 (the others are still done),
2 on bad usage.
"""
import argparse
import sys
from typing import BinaryIO, List, NoReturn, Optional, Sequence

from ._bytes import ByteSegmenter, InvalidText
from ._version import __version__
from .output import format_record, records

_ENCODINGS = {"utf8": "utf-8", "cp1252": "cp1252"}


_CHOICES = {"format": ["lines", "spans", "jsonl"], "units": ["bytes", "characters"],
            "encoding": ["utf8", "cp1252"], "invalid": ["error", "replace"]}


def _usage_error(message: str) -> "NoReturn":
    # The tool's wording and status.
    sys.stderr.write("segment: %s\nTry 'python -m segmenter --help'.\n" % message)
    sys.exit(2)


def _listed(words: List[str]) -> str:
    return ", ".join(words[:-1]) + " or " + words[-1]


class _Parser(argparse.ArgumentParser):
    def error(self, message: str) -> "NoReturn":
        _usage_error(message)


def _parser() -> argparse.ArgumentParser:
    p = _Parser(prog="python -m segmenter",
                description="Split texts into sentences and print them. With no FILE, or when "
                "FILE is -, read standard input.")
    p.add_argument("-l", "--language", default="en",
                   help="en (default), de, es, fr, it, nl or pt, an English name (french) "
                   "or a code; any other number: no language-specific word lists")
    p.add_argument("--line-mode", action="store_true", help="a line break ends a sentence")
    p.add_argument("-f", "--format", default="lines",
                   help="lines (default), spans (START END, END exclusive) or jsonl")
    p.add_argument("-u", "--units", default="bytes",
                   help="offsets in bytes (default) or characters (code points)")
    p.add_argument("-e", "--encoding", default="utf8",
                   help="the input's encoding (default utf8)")
    p.add_argument("--invalid", default="error",
                   help="invalid UTF-8: error (default) or replace (by U+FFFD)")
    p.add_argument("-V", "--version", action="version", version="segment " + __version__)
    p.add_argument("files", nargs="*", metavar="FILE")
    return p


def _language(name: str):
    try:
        return int(name)
    except ValueError:
        return name


def _read(name: str, stdin: BinaryIO) -> bytes:
    if name == "-":
        return stdin.read()
    with open(name, "rb") as f:
        return f.read()


def main(argv: Optional[Sequence[str]] = None) -> int:
    args = _parser().parse_args(argv)
    for option, words in _CHOICES.items():
        if getattr(args, option) not in words:
            _usage_error("invalid value '%s' for --%s (%s)" % (getattr(args, option), option,
                                                              _listed(words)))
    encoding = _ENCODINGS[args.encoding]
    try:
        segmenter = ByteSegmenter(_language(args.language), args.line_mode, encoding,
                                  args.invalid, args.units)
    except (ValueError, TypeError):
        _usage_error("invalid value '%s' for --language (a language name or a number)"
                     % args.language)
    files: List[str] = args.files or ["-"]
    labelled = len(files) > 1
    out = sys.stdout.buffer
    status = 0
    for name in files:
        shown = "standard input" if name == "-" else name
        try:
            data = _read(name, sys.stdin.buffer)
        except OSError as error:
            sys.stderr.write("segment: cannot open '%s': %s\n" % (name, error.strerror))
            status = 1
            continue
        label = name if labelled else None
        try:
            found = records(segmenter, data, encoding, args.units)
        except InvalidText as error:
            # What the bytes before the fault settle, then the fault.
            out.write(b"".join(format_record(args.format, r, label) for r in error.records))
            out.flush()
            sys.stderr.write("segment: '%s': invalid UTF-8 at byte %d (see --encoding and "
                             "--invalid)\n" % (shown, error.offset))
            status = 1
            continue
        out.write(b"".join(format_record(args.format, record, label) for record in found))
        out.flush()
    return status


if __name__ == "__main__":
    sys.exit(main())
