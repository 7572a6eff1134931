"""The installed package's type information, with Debian's mypy: the stubs
match the module as it runs, the package checks clean, and a user's faults
of type are found."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

GOOD = '''
import segmenter
from segmenter.nltk import SentenceTokenizer
s = segmenter.Segmenter("de", line_mode=True)
spans: list[tuple[int, int]] = s.spans("Er kam. Sie ging.")
first: str = s.segment("Er kam.")[0]
n: int = len(SentenceTokenizer("english").tokenize("One. Two."))
v: str = segmenter.__version__
'''

# Each line a fault that the annotations must catch.
BAD = [
    'segmenter.Segmenter("en").spans(b"bytes, not a str")',
    'x: str = segmenter.Segmenter("en").spans("One.")',
    'segmenter.Segmenter(line_mode="yes", language=1.5)',
    'segmenter.nltk.SentenceTokenizer().tokenize(42)',
]


# One cache for the suite's runs, so that only the first reads the standard
# library's stubs.
CACHE = tempfile.TemporaryDirectory()


def mypy(*args):
    return subprocess.run([sys.executable, "-m", "mypy", "--cache-dir", CACHE.name, *args],
                          capture_output=True, text=True)


class TypeInformation(unittest.TestCase):
    def test_the_stubs_match_the_module(self):
        result = subprocess.run([sys.executable, "-m", "mypy.stubtest", "segmenter", "--allowlist",
                                 os.path.join(HERE, "stubtest_allowlist.txt")],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_package_and_a_user_of_it_check_clean_and_faults_are_found(self):
        with tempfile.TemporaryDirectory() as folder:
            good = os.path.join(folder, "good.py")
            with open(good, "w") as f:
                f.write(GOOD)
            for args in (["-p", "segmenter"], [good]):
                result = mypy(*args)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            bad = os.path.join(folder, "bad.py")
            with open(bad, "w") as f:
                f.write("import segmenter\nimport segmenter.nltk\n" + "\n".join(BAD) + "\n")
            result = mypy(bad)
            self.assertEqual(result.returncode, 1, result.stdout)
            for number, line in enumerate(BAD, start=3):
                self.assertIn("bad.py:%d: error" % number, result.stdout, line)


if __name__ == "__main__":
    unittest.main()
