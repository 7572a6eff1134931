"""The installed package: what the wheel holds and where it loads from, its
version and type information, and its results against the native tool
(which reads the installed system word lists) on the samples."""
import json
import os
import subprocess
import tempfile
import unittest

import segmenter
from segmenter._bytes import ByteSegmenter, InvalidText
from segmenter.output import records

TOOL = os.path.join(os.environ["SEG_TOOL_DIR"], "segment")
SAMPLES = os.environ["SEG_TEST_DATA_DIR"]
PACKAGE = os.path.dirname(os.path.abspath(segmenter.__file__))


class ThePackage(unittest.TestCase):
    def test_loads_its_own_libraries(self):
        segmenter.Segmenter("de").spans("Er kam. Sie ging.")
        with open("/proc/self/maps", encoding="utf-8") as f:
            loaded = {line.split()[-1] for line in f if "/" in line}
        ours = [p for p in loaded if "segmenter" in os.path.basename(p)
                or "qatokenizer" in p or "qlmorph" in p]
        self.assertTrue(ours)
        for path in ours:
            self.assertEqual(os.path.dirname(os.path.realpath(path)), os.path.realpath(PACKAGE))

    def test_version_and_type_information(self):
        tool = subprocess.run([TOOL, "--version"], capture_output=True, text=True, check=True)
        self.assertEqual(tool.stdout.split()[-1], segmenter.__version__)
        for name in ("py.typed", "__init__.pyi"):
            self.assertTrue(os.path.exists(os.path.join(PACKAGE, name)), name)

    def test_samples_as_the_tool_with_the_system_word_lists(self):
        for name, language in (("sample-en.txt", "en"), ("sample-de.txt", "de")):
            for line_mode in (False, True):
                with self.subTest(name=name, line_mode=line_mode):
                    path = os.path.join(SAMPLES, name)
                    args = [TOOL, "-e", "cp1252", "-f", "jsonl", "-l", language, path]
                    if line_mode:
                        args.insert(1, "--line-mode")
                    tool = [json.loads(line) for line in subprocess.run(
                        args, capture_output=True, check=True).stdout.splitlines()]
                    with open(path, "rb") as f:
                        data = f.read()
                    ours = records(ByteSegmenter(language, line_mode, "cp1252"), data, "cp1252")
                    self.assertEqual([(r["start"], r["end"], r["text"]) for r in tool], ours)

    def test_errors_are_exceptions_with_their_offsets(self):
        with self.assertRaises(InvalidText) as caught:
            ByteSegmenter().spans(b"One. Two.\nThree four. Five six.\n\nSeven \xff eight.")
        self.assertEqual(caught.exception.offset, 39)
        self.assertEqual(caught.exception.spans, [(0, 4), (5, 9), (10, 21), (22, 31)])
        self.assertEqual(ByteSegmenter(invalid="replace").spans(b"A \xff\xfe here. Then more."),
                         [(0, 10), (11, 21)])
        with tempfile.NamedTemporaryFile("w", suffix=".txt") as words:
            words.write("good noun\nbad nonclass\n")
            words.flush()
            with self.assertRaises(segmenter.Error) as caught:
                segmenter.Segmenter("en", words=[words.name])
            self.assertEqual(caught.exception.line, 2)


if __name__ == "__main__":
    unittest.main()
