#!/usr/bin/env python3
"""Writes the stand-in table for characters that Windows-1252 lacks.

The segmenter reads Windows-1252 bytes. A character outside that code page is
passed as a byte (or two, or none) of the same kind, so that it neither makes
nor hides a sentence boundary: a capital for a capital, a small letter for a
small letter, a neutral symbol for a symbol or an emoji, a full stop for a
sentence-final mark of another script, nothing for a combining mark.

One table serves the text library and, through it, every door. It is
generated once and committed (text/unicode_kinds.hpp), so that every machine builds the same
library whatever its python3's Unicode database. The table is pinned to
PINNED_UNICODE: a python3 with another database refuses to write it unless
asked to move the pin (--unicode VERSION, naming the new database).

    gen_unicode_kinds.py HEADER                    rewrite it
    gen_unicode_kinds.py --check HEADER            is it up to date?
                                                   (77: another database)
    gen_unicode_kinds.py --unicode 15.1.0 HEADER   move the pin as well
"""
import os
import sys
import unicodedata

# The Unicode version the committed table was generated from.
PINNED_UNICODE = "14.0.0"


# (name, stand-in bytes, what it stands for). The order gives the numbers.
KINDS = [
    ("symbol", b"\xa4", "symbols, emoji, other numbers, private use, unassigned"),
    ("drop", b"", "combining marks, format characters, C1 controls"),
    ("upper", b"\xc4", "capitals, title-case letters, letters of caseless scripts"),
    ("lower", b"\xe4", "small letters and modifier letters"),
    ("digit", b"0", "decimal digits of other scripts"),
    ("space", b" ", "spaces"),
    ("no_break_space", b"\xa0", "no-break spaces"),
    ("line", b"\n", "line separators"),
    ("paragraph", b"\n\n", "paragraph separators"),
    ("hyphen", b"-", "hyphens"),
    ("dash", b"\x96", "dashes"),
    ("open", b"(", "opening brackets"),
    ("close", b")", "closing brackets"),
    ("open_quote", b"\x93", "opening quotation marks"),
    ("close_quote", b"\x94", "closing quotation marks"),
    ("full_stop", b".", "full stops of other scripts"),
    ("question", b"?", "question marks of other scripts"),
    ("exclamation", b"!", "exclamation marks of other scripts"),
    ("comma", b",", "commas"),
    ("colon", b":", "colons"),
    ("semicolon", b";", "semicolons"),
    # A wide full stop carries its own spacing: before a letter or digit it
    # stands for the mark and a space.
    ("wide_full_stop", b".", "ideographic full stops"),
    ("wide_question", b"?", "full-width question marks"),
    ("wide_exclamation", b"!", "full-width exclamation marks"),
    ("connector", b"_", "connector punctuation"),
    ("full_width_ascii", b"", "full-width forms of ASCII: the ASCII character"),
]
KIND = {name: number for number, (name, _, _) in enumerate(KINDS)}

FULL_STOPS = [0x0589, 0x06D4, 0x0700, 0x0701, 0x0702, 0x0964, 0x0965, 0x104A, 0x104B,
              0x1362, 0x166E, 0x1803, 0x1809, 0x1944, 0x1945, 0x2E3C, 0xA4FF, 0xA60E,
              0xA6F3, 0xA876, 0xA877, 0xFE52]
QUESTIONS = [0x037E, 0x055E, 0x061F, 0x1367, 0x1945, 0x2047, 0x2048, 0x2049, 0x203D,
             0x2E2E, 0xA60F, 0xFE56]
EXCLAMATIONS = [0x055C, 0x07F9, 0x1944, 0x203C, 0xFE57]
COMMAS = [0x055D, 0x060C, 0x07F8, 0x1363, 0x1802, 0x1808, 0x3001, 0xA4FE, 0xA60D,
          0xFE50, 0xFE51, 0xFF64]
COLONS = [0x1365, 0x1366, 0x1804, 0xFE55]
SEMICOLONS = [0x0387, 0x061B, 0x1364, 0xFE54]
WIDE_FULL_STOPS = [0x3002, 0xFF61]
OPEN_QUOTES = [0x300C, 0x300E, 0x301D, 0xFE41, 0xFE43, 0xFF62]
CLOSE_QUOTES = [0x300D, 0x300F, 0x301E, 0x301F, 0xFE42, 0xFE44, 0xFF63]
NO_BREAK_SPACES = [0x2007, 0x202F]


def in_cp1252(code_point):
    if code_point < 0x80 or 0xA0 <= code_point <= 0xFF:
        return True
    if code_point in (0x81, 0x8D, 0x8F, 0x90, 0x9D):
        return True  # the bytes the code page leaves unassigned keep them
    try:
        chr(code_point).encode("cp1252")
        return True
    except UnicodeEncodeError:
        return False


def kind_of(code_point):
    c = chr(code_point)
    category = unicodedata.category(c)
    for table, name in ((FULL_STOPS, "full_stop"), (QUESTIONS, "question"),
                        (EXCLAMATIONS, "exclamation"), (COMMAS, "comma"),
                        (COLONS, "colon"), (SEMICOLONS, "semicolon"),
                        (WIDE_FULL_STOPS, "wide_full_stop"), (OPEN_QUOTES, "open_quote"),
                        (CLOSE_QUOTES, "close_quote"), (NO_BREAK_SPACES, "no_break_space")):
        if code_point in table:
            return name
    if code_point == 0xFF01:
        return "wide_exclamation"
    if code_point == 0xFF1F:
        return "wide_question"
    if 0xFF01 <= code_point <= 0xFF5E:
        return "full_width_ascii"
    if code_point == 0x85:
        return "line"
    if category in ("Lu", "Lt", "Lo"):
        return "upper"
    if category in ("Ll", "Lm"):
        return "lower"
    if category in ("Mn", "Mc", "Me", "Cf", "Cc"):
        return "drop"
    if category == "Nd":
        return "digit"
    if category == "Zs":
        return "space"
    if category == "Zl":
        return "line"
    if category == "Zp":
        return "paragraph"
    if category == "Pd":
        return "hyphen" if "HYPHEN" in unicodedata.name(c, "") else "dash"
    if category == "Ps":
        return "open"
    if category == "Pe":
        return "close"
    if category == "Pi":
        return "open_quote"
    if category == "Pf":
        return "close_quote"
    if category == "Pc":
        return "connector"
    return "symbol"


def ranges():
    """[first, last, kind] for every code point outside the code page whose
    kind is not `symbol`, the answer for anything not listed."""
    out = []
    for code_point in range(0x80, 0x110000):
        if 0xD800 <= code_point <= 0xDFFF or in_cp1252(code_point):
            continue
        kind = KIND[kind_of(code_point)]
        if out and out[-1][2] == kind and out[-1][1] == code_point - 1:
            out[-1][1] = code_point
        else:
            out.append([code_point, code_point, kind])
    # Neighbouring ranges of one kind merge across code points of the code
    # page and surrogates, which never reach the table.
    merged = []
    for first, last, kind in out:
        if merged and merged[-1][2] == kind and all(
                in_cp1252(c) or 0xD800 <= c <= 0xDFFF
                for c in range(merged[-1][1] + 1, first)):
            merged[-1][1] = last
        else:
            merged.append([first, last, kind])
    return [r for r in merged if r[2] != KIND["symbol"]]


def cpp_text(table):
    lines = [
        "// Generated by gen_unicode_kinds.py from the Unicode %s database;"
        % unicodedata.unidata_version,
        "// do not edit. The kind of every character that Windows-1252 lacks and",
        "// the bytes that stand in for it.",
        "// clang-format off",
        "#ifndef SEGMENTER_UNICODE_KINDS_HPP_",
        "#define SEGMENTER_UNICODE_KINDS_HPP_",
        "",
        "#include <cstdint>",
        "",
        "namespace segmenter::unicode {",
        "",
        "enum class Kind : uint8_t {",
    ]
    for name, stand_in, what in KINDS:
        lines.append("  %s,  // %s" % (name, what))
    lines += ["};", "", "// The bytes that stand in for each kind, in Windows-1252.",
              "inline constexpr const char* stand_in_bytes[] = {"]
    for name, stand_in, _ in KINDS:
        lines.append('    "%s",  // %s' % ("".join("\\x%02X" % b for b in stand_in), name))
    lines += ["};", "", "struct KindRange {", "  char32_t first;", "  char32_t last;",
              "  Kind kind;", "};", "",
              "// Sorted, disjoint; a character in none of them is a symbol.",
              "inline constexpr KindRange kind_ranges[] = {"]
    row = []
    for first, last, kind in table:
        row.append("{0x%X, 0x%X, Kind(%d)}," % (first, last, kind))
        if len(row) == 3:
            lines.append("    " + " ".join(row))
            row = []
    if row:
        lines.append("    " + " ".join(row))
    lines += ["};", "", "}  // namespace segmenter::unicode", "",
              "#endif  // SEGMENTER_UNICODE_KINDS_HPP_", "// clang-format on", ""]
    return "\n".join(lines)


def main():
    args = sys.argv[1:]
    check = args[:1] == ["--check"]
    if check:
        args = args[1:]
    wanted = PINNED_UNICODE
    if args[:1] == ["--unicode"] and len(args) >= 2:
        wanted = args[1]
        args = args[2:]
    if len(args) != 1:
        sys.exit("usage: gen_unicode_kinds.py [--check] [--unicode VERSION] HEADER")
    if unicodedata.unidata_version != wanted:
        if check:  # nothing to compare with: the test that runs this skips
            print("this python3 has the Unicode %s database, not %s"
                  % (unicodedata.unidata_version, wanted))
            sys.exit(77)
        sys.exit("gen_unicode_kinds.py: this python3 has the Unicode %s database, the table is "
                 "pinned to %s; run it with a python3 of %s, or move the pin with --unicode %s "
                 "(and change PINNED_UNICODE)" % (unicodedata.unidata_version, wanted, wanted,
                                                   unicodedata.unidata_version))
    path = args[0]
    text = cpp_text(ranges())
    if check:
        try:
            with open(path, encoding="ascii") as f:
                if f.read() == text:
                    return
        except OSError:
            pass
        sys.exit("gen_unicode_kinds.py: not what the Unicode %s database gives: %s"
                 % (wanted, path))
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="ascii") as out:
        out.write(text)


if __name__ == "__main__":
    main()
