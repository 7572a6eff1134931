"""The Python module from the build tree: its results, its errors, and its
agreement with the segment tool and the C++ header on a shared set of texts.

Run by ctest with PYTHONPATH at the built module, SEG_TOOL_DIR at the built
programs and SEG_TEST_DATA_DIR at tests/data."""
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

import segmenter

TOOL_DIR = os.environ["SEG_TOOL_DIR"]
DATA_DIR = os.environ["SEG_TEST_DATA_DIR"]


def shared_texts():
    with open(os.path.join(DATA_DIR, "shared-texts.txt"), encoding="utf-8") as f:
        return f.read().split("\n=====\n")


def tool_spans(paths, language, extra=()):
    """{path: [(start, end, text)]} from segment --format=jsonl in characters."""
    out = subprocess.run([os.path.join(TOOL_DIR, "segment"), "--format=jsonl", "--units=characters",
                          "--language=" + language, *extra, *paths],
                         check=True, capture_output=True).stdout.decode("utf-8")
    found = {path: [] for path in paths}
    for line in out.split("\n")[:-1]:
        record = json.loads(line)
        found[record.get("file", paths[0])].append((record["start"], record["end"], record["text"]))
    return found


class SegmentAndSpans(unittest.TestCase):
    def test_sentences_and_spans(self):
        s = segmenter.Segmenter("en")
        self.assertEqual(s.segment("She said \u201cStop.\u201d Then she left."),
                         ["She said \u201cStop.\u201d", "Then she left."])
        self.assertEqual(s.spans("He left. Then she came."), [(0, 8), (9, 23)])
        self.assertEqual(s.spans("He left.  \n"), [(0, 8)])
        self.assertEqual(s.spans(""), [])
        self.assertEqual(s.spans(" \n "), [])
        # A NUL ends one text and starts another.
        self.assertEqual(s.spans("One. Two\0Three"), [(0, 4), (5, 8), (9, 14)])

    def test_character_offsets_of_any_unicode_text(self):
        s = segmenter.Segmenter("en")
        # An emoji outside the BMP is one character of a Python string.
        text = "Done. \U0001F600 Next one. \u4ed6\u8d70\u4e86\u3002\u5979\u6765\u4e86\u3002"
        spans = s.spans(text)
        self.assertEqual([text[a:b] for a, b in spans],
                         ["Done.", "\U0001F600 Next one.", "\u4ed6\u8d70\u4e86\u3002",
                          "\u5979\u6765\u4e86\u3002"])
        # A lone surrogate (from surrogateescape) is taken as a symbol.
        self.assertEqual(s.segment("Bad \udcff. Then."), ["Bad \udcff.", "Then."])

    def test_latin1_strings_give_what_their_utf8_gives(self):
        # Strings that Python keeps a byte a character go to the library as
        # Latin-1, whose C1 controls are no Windows-1252 characters (U+0085
        # is no ellipsis, U+0094 no quotation mark).
        from segmenter._bytes import ByteSegmenter
        texts = ["Er sagt nein\x85 Dann geht er. Sie bleibt\x94 hier.",
                 "One.\x85Two. Three\x80 four.\x9f Five. Caf\xe9 \xa0au lait.\0Stra\xdfe.",
                 "Plain ASCII. Two sentences.",
                 sample("de")[:20000].encode("latin-1", "ignore").decode("latin-1")]
        for language in ("en", "de"):
            s = segmenter.Segmenter(language)
            utf8 = ByteSegmenter(language, units="characters")
            try:
                for text in texts:
                    with self.subTest(language=language, text=text[:30]):
                        self.assertEqual(s.spans(text), utf8.spans(text.encode("utf-8")))
            finally:
                utf8.close()

    def test_languages_by_name_or_number(self):
        for language in ("de", "german", 0):
            self.assertEqual(segmenter.Segmenter(language).segment("Er ging. Dann kam sie."),
                             ["Er ging.", "Dann kam sie."])
        self.assertEqual(segmenter.segment("One. Two.", language=5), ["One.", "Two."])
        # The new languages by name: a title keeps its name, a closing
        # guillemet before the full stop does not hide the end.
        for language in ("fr", "french", 26226):
            self.assertEqual(
                segmenter.Segmenter(language).segment(
                    "Selon M. Parent, c'est \u00ab formel \u00bb. Il part."),
                ["Selon M. Parent, c'est \u00ab formel \u00bb.", "Il part."])
        with self.assertRaisesRegex(ValueError, "unknown language 'xx'"):
            segmenter.Segmenter("xx")
        with self.assertRaises(TypeError):
            segmenter.Segmenter(1.5)

    def test_misuse_raises_instead_of_crashing(self):
        s = segmenter.Segmenter()
        with self.assertRaises(TypeError):
            s.spans(b"bytes")
        with self.assertRaises(TypeError):
            s.spans(None)
        s.close()
        s.close()
        with self.assertRaisesRegex(ValueError, "closed"):
            s.spans("text")
        with segmenter.Segmenter() as t:
            self.assertEqual(t.segment("A b."), ["A b."])

    def test_missing_libraries_give_a_clear_error(self):
        with tempfile.TemporaryDirectory() as folder:
            package = os.path.join(folder, "segmenter")
            shutil.copytree(os.path.dirname(segmenter.__file__), package)
            with open(os.path.join(package, "_location.py"), "w") as f:
                f.write('LIBRARY_DIR = "/nonexistent"\nTEXT = "libsegmenter-text.so.1"\n')
            env = dict(os.environ, PYTHONPATH=folder, SEGMENTER_LIBRARY_DIR="/also/nonexistent")
            result = subprocess.run([sys.executable, "-c", "import segmenter; segmenter.Segmenter()"],
                                    env=env, capture_output=True, text=True)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("segmenter.LibraryNotFound: cannot find the segmenter libraries",
                          result.stderr)
            self.assertIn("/also/nonexistent", result.stderr)
            self.assertIn("SEGMENTER_LIBRARY_DIR", result.stderr)


def sample(language):
    with open(os.path.join(DATA_DIR, "..", "..", "data", "sample-%s.txt" % language),
              encoding="cp1252") as f:
        return f.read()


def cxx_spans(text, language):
    out = subprocess.run([os.path.join(TOOL_DIR, "seg_cxx_spans"), language],
                         input=text.encode("utf-8"), check=True, capture_output=True).stdout
    return [tuple(map(int, line.split())) for line in out.decode().splitlines()]


class Policies(unittest.TestCase):
    TEXT = ("Contents\nThe first part\nThe second part\n\n"
            "I live in the U.S. How about you? We met\nat noon.\n")

    def test_refined_by_default_and_exact_on_request(self):
        cases = [
            ({}, [(0, 8), (9, 23), (24, 39), (41, 59), (60, 74), (75, 90)]),
            ({"line_breaks": "never"}, [(0, 39), (41, 59), (60, 74), (75, 90)]),
            ({"line_breaks": "always"},
             [(0, 8), (9, 23), (24, 39), (41, 59), (60, 74), (75, 81), (82, 90)]),
            ({"exact": True}, [(0, 39), (41, 74), (75, 90)]),
            ({"exact": True, "line_mode": True},
             [(0, 8), (9, 23), (24, 39), (41, 74), (75, 81), (82, 90)]),
        ]
        for options, want in cases:
            with self.subTest(**options):
                with segmenter.Segmenter("en", **options) as s:
                    self.assertEqual(s.spans(self.TEXT), want)
        with self.assertRaises(ValueError):
            segmenter.Segmenter("en", line_breaks="sometimes")


class WordLists(unittest.TestCase):
    def test_users_lists_change_the_splits_and_bad_ones_raise(self):
        with tempfile.TemporaryDirectory() as folder:
            def write(name, content):
                path = os.path.join(folder, name)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(content)
                return path
            abbreviations = write("abbr.txt", "Abk.  inner\n")
            bad = write("bad.txt", "ok.\nAbk. sometimes\n")
            words = write("words.txt", "Zqx name\nQzx name\nXqz noun\n")
            text = "Die Abk. Wort steht hier."
            self.assertEqual(segmenter.Segmenter("de").spans(text), [(0, 8), (9, 25)])
            self.assertEqual(segmenter.Segmenter("de", abbreviations=[abbreviations]).spans(text),
                             [(0, 25)])
            self.assertEqual(segmenter.Segmenter("de", words=[words]).spans(text),
                             [(0, 8), (9, 25)])
            with self.assertRaises(segmenter.Error) as raised:
                segmenter.Segmenter("de", abbreviations=[abbreviations, bad])
            self.assertEqual(raised.exception.line, 2)
            self.assertIn("bad.txt:2", str(raised.exception))
            for wrong, said in (([folder], "is a directory"),
                                ([os.path.join(folder, "missing.txt")], "No such file")):
                with self.subTest(wrong=wrong), self.assertRaisesRegex(segmenter.Error, said):
                    segmenter.Segmenter("de", abbreviations=wrong)
            with self.assertRaises(TypeError):
                segmenter.Segmenter("de", words=words)  # a path, not a list of them


class Threads(unittest.TestCase):
    def test_a_segmenter_shared_by_threads_gives_what_one_thread_gives(self):
        rng = random.Random(20270103)
        pieces = shared_texts() + sample("en").split("\n\n")
        texts = ["\n\n".join(rng.choice(pieces) for _ in range(rng.randint(1, 8)))
                 for _ in range(1000)]
        for language in ("en", "de"):
            s = segmenter.Segmenter(language)
            alone = [s.spans(text) for text in texts]
            with concurrent.futures.ThreadPoolExecutor(16) as pool:
                shared = list(pool.map(s.spans, texts))
            self.assertEqual(shared, alone)
            # And the module's own shared Segmenters.
            with concurrent.futures.ThreadPoolExecutor(16) as pool:
                by_module = list(pool.map(lambda t: segmenter.spans(t, language), texts))
            self.assertEqual(by_module, alone)


class Samples(unittest.TestCase):
    def test_the_module_and_the_cpp_header_agree_on_the_samples(self):
        for language in ("en", "de"):
            text = sample(language)
            spans = segmenter.Segmenter(language).spans(text)
            self.assertGreater(len(spans), 100)
            self.assertEqual(spans, cxx_spans(text, language))

    def test_one_character_outside_the_code_page_moves_nothing(self):
        # An em space for a space, an emoji for a symbol: characters of the
        # same kind that Windows-1252 lacks.
        text = sample("en")
        space = text.index(" ", len(text) // 2)
        symbol = "He paid \u00a4 5. Then he left. " + text
        pairs = [(text, text[:space] + "\u2003" + text[space + 1:]),
                 (symbol, symbol.replace("\u00a4", "\U0001F600", 1))]
        s = segmenter.Segmenter("en")
        for original, changed in pairs:
            with self.subTest(changed=changed[:40]):
                self.assertEqual(s.spans(changed), s.spans(original))


class Agreement(unittest.TestCase):
    """The module, the C++ header and the tool give the same spans."""

    def check_agreement(self, texts, language, line_mode=False):
        module = segmenter.Segmenter(language, line_mode=line_mode)
        with tempfile.TemporaryDirectory() as folder:
            paths = []
            for k, text in enumerate(texts):
                path = os.path.join(folder, "text%03d" % k)
                with open(path, "w", encoding="utf-8", newline="") as f:
                    f.write(text)
                paths.append(path)
            extra = ["--line-mode"] if line_mode else []
            by_tool = tool_spans(paths, language, extra)
            for path, text in zip(paths, texts):
                with self.subTest(text=text, language=language, line_mode=line_mode):
                    spans = module.spans(text)
                    self.assertEqual([(a, b, text[a:b]) for a, b in spans], by_tool[path])
                    if line_mode:
                        continue
                    cxx = subprocess.run([os.path.join(TOOL_DIR, "seg_cxx_spans"), language],
                                         input=text.encode("utf-8"), check=True,
                                         capture_output=True).stdout.decode()
                    self.assertEqual([tuple(map(int, line.split())) for line in cxx.splitlines()],
                                     spans)

    def test_shared_texts(self):
        for language in ("en", "de"):
            self.check_agreement(shared_texts(), language)

    def test_random_texts_streamed_and_whole(self):
        # The tool streams, cutting at blank lines; the module takes each text
        # whole. Random texts heavy in line breaks, marks and blocks.
        atoms = ["\n", "\n\n", "\r\n", " ", ".", ". ", "?", "!", ":t.", ":et.", "A", "The", "he",
                 "Mr.", "etc.", "(", ")", '"', "\u201c", "\u201d", "3", "12.", "\t", "  \n \n",
                 "Dr. Smith", "E.", "\u00e4h", "\u0416\u0436", "\U0001F600", "\u3002", "\xa0"]
        rng = random.Random(20261230)
        texts = ["".join(rng.choice(atoms) for _ in range(rng.randint(0, 400)))
                 for _ in range(60)]
        for language in ("en", "de"):
            for line_mode in (False, True):
                self.check_agreement(texts, language, line_mode)


if __name__ == "__main__":
    unittest.main()
