"""The Python module with each request of the segmenter's scan and of the
tokenizer failed in turn: every call raises MemoryError or gives the whole
result, never fewer sentences.

Run by ctest with the failing allocator of tests/cli preloaded
(SEG_FAIL_ALLOC_MODULE names it) and PYTHONPATH at the built module."""
import ctypes
import os
import unittest

import segmenter

TEXT = ("He left. Then she came. Mr. Smith stayed.\n\nA new one. Bye. \u00bbGo!\u00ab she said. "
        "J. R. Tolkien wrote it. The end")


class ExhaustedMemory(unittest.TestCase):
    def setUp(self):
        self.control = ctypes.CDLL(os.environ["SEG_FAIL_ALLOC_MODULE"])
        self.control.seg_fail_alloc_arm.argtypes = [ctypes.c_char_p, ctypes.c_long]
        self.control.seg_fail_alloc_arm.restype = None
        self.control.seg_fail_alloc_requests.restype = ctypes.c_long

    def tearDown(self):
        self.control.seg_fail_alloc_arm(b"", 0)

    def spans_with_failure(self, library, fail_at, line_mode):
        """A new segmenter's spans of TEXT with the library's fail_at-th request
        failed (0: none); the count of the library's requests."""
        self.control.seg_fail_alloc_arm(library, fail_at)
        try:
            with segmenter.Segmenter("en", line_mode=line_mode) as s:
                return s.spans(TEXT), self.control.seg_fail_alloc_requests()
        finally:
            self.control.seg_fail_alloc_arm(b"", 0)

    def test_every_failed_request_raises_or_gives_the_whole_result(self):
        # A handle keeps its scanner's buffers, so each attempt starts anew.
        for library in (b"libsegmenter", b"libqatokenizer"):
            for line_mode in (False, True):
                with self.subTest(library=library, line_mode=line_mode):
                    expected, requests = self.spans_with_failure(library, 0, line_mode)
                    self.assertGreaterEqual(len(expected), 8)
                    self.assertGreater(requests, 2)
                    raised = 0
                    for fail_at in range(1, requests + 1):
                        try:
                            got, _ = self.spans_with_failure(library, fail_at, line_mode)
                        except MemoryError:
                            raised += 1
                            continue
                        self.assertEqual(got, expected, "failing request %d of %d"
                                         % (fail_at, requests))
                    self.assertGreater(raised, 0)

if __name__ == "__main__":
    unittest.main()
