"""`python -m segmenter` of the installed package against the segment tool:
the same bytes on standard output, the same messages and exit statuses.

SEG_TOOL_DIR names the built programs, SEG_TEST_DATA_DIR the sample texts
(data/), SEG_PYTHON_DATA_DIR tests/data."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.environ["SEG_TOOL_DIR"], "segment")
SAMPLES = os.environ["SEG_TEST_DATA_DIR"]


def both(args, stdin=b""):
    """(tool, module) results of the same arguments."""
    tool = subprocess.run([TOOL, *args], input=stdin, capture_output=True)
    module = subprocess.run([sys.executable, "-m", "segmenter", *args], input=stdin,
                            capture_output=True)
    return tool, module


class SameAsTheTool(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        d = cls.dir.name
        english = os.path.join(SAMPLES, "sample-en.txt")
        with open(english, "rb") as f:
            cls.english_cp1252 = english
            cls.english_utf8 = os.path.join(d, "en-utf8.txt")
            with open(cls.english_utf8, "wb") as out:
                out.write(f.read().decode("cp1252").encode("utf-8"))
        cls.german_cp1252 = os.path.join(SAMPLES, "sample-de.txt")
        # Every kind of character the printers treat apart: escapes of JSON,
        # separators, characters outside the code page, folded spaces, and
        # invalid UTF-8 where it may be replaced.
        cls.mixed = os.path.join(d, "mixed.txt")
        with open(cls.mixed, "wb") as out:
            out.write("Caf\u00e9 one.\tTab \"quoted\\\" \x01 x.\u2028Next \U0001F600 one.\x0c"
                      "\u3000Wide\u3002 Done. \u4ed6\u8d70\u4e86\u3002".encode("utf-8")
                      + b" Bad \xff\xfe here. End \xc3")
        cls.plain = os.path.join(d, "plain.txt")
        with open(cls.plain, "wb") as out:
            out.write(b"He left. Then she came.\nOk.")

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def assert_same(self, args, stdin=b""):
        tool, module = both(args, stdin)
        self.assertEqual(tool.returncode, module.returncode, args)
        self.assertEqual(tool.stdout, module.stdout, args)
        if tool.returncode == 2:  # bad usage: the same complaint, its own help hint
            self.assertEqual(tool.stderr.split(b"\n")[0], module.stderr.split(b"\n")[0], args)
        else:
            self.assertEqual(tool.stderr, module.stderr, args)

    def test_formats_units_and_modes_on_the_samples(self):
        cases = [
            (["-e", "cp1252", self.english_cp1252]),
            (["-e", "cp1252", "-l", "de", self.german_cp1252]),
            (["--encoding=cp1252", "--language=0", "--line-mode", self.german_cp1252]),
            ([self.english_utf8]),
        ]
        for base in cases:
            for form in (["-f", "lines"], ["-f", "spans"], ["--format=jsonl"]):
                for units in ([], ["-u", "characters"]):
                    with self.subTest(args=base + form + units):
                        self.assert_same(form + units + base)

    def test_characters_the_printers_treat_apart(self):
        for form in ("lines", "spans", "jsonl"):
            for units in ("bytes", "characters"):
                with self.subTest(form=form, units=units):
                    self.assert_same(["--invalid=replace", "-f", form, "-u", units, self.mixed])

    def test_files_standard_input_and_failures(self):
        cases = [
            ["-f", "jsonl", self.plain, self.plain],       # labelled by file
            ["-f", "spans", self.plain, "-"],              # standard input among files
            ["-f", "spans", self.mixed, self.plain],       # invalid UTF-8: status 1, others done
            ["-f", "jsonl", "/nonexistent/file", self.plain],
            ["-l", "xx", self.plain],                      # bad usage: status 2
        ]
        for args in cases:
            with self.subTest(args=args):
                self.assert_same(args, stdin=b"From standard input. Yes.")

    def test_no_file_reads_standard_input(self):
        self.assert_same(["-f", "spans", "--line-mode"], stdin=b"One line\nAnother line. Two.")


if __name__ == "__main__":
    unittest.main()
