"""segmenter.dask on a LocalCluster of worker processes with Debian's Dask:
every file written by the workers as the tool prints it, in the order given,
and a bag of texts to a bag of their spans."""
import os
import shutil
import subprocess
import tempfile
import unittest

import dask.bag
from distributed import Client, LocalCluster

import segmenter
import segmenter.dask

TOOL = os.path.join(os.environ["SEG_TOOL_DIR"], "segment")
SAMPLES = os.environ["SEG_TEST_DATA_DIR"]


def tool_jsonl(path, language):
    return subprocess.run([TOOL, "--format", "jsonl", "--language", language, path],
                          capture_output=True, check=True).stdout


class OnACluster(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        cls.inputs = []
        # The samples in UTF-8, cut in pieces of several sizes, and a text
        # with characters outside Windows-1252, every JSON escape and the
        # marks of Python's formatting.
        for name in ("sample-en.txt", "sample-de.txt"):
            with open(os.path.join(SAMPLES, name), "rb") as f:
                text = f.read().decode("cp1252")
            for k, size in enumerate((len(text), 5000, 333)):
                path = os.path.join(cls.dir, "%s-%d.txt" % (name[:-4], k))
                with open(path, "w", encoding="utf-8", newline="") as f:
                    f.write(text[:size])
                cls.inputs.append(path)
        odd = os.path.join(cls.dir, "odd.txt")
        with open(odd, "w", encoding="utf-8", newline="") as f:
            f.write("Caf\u00e9 \"one\".\tTab\\ \x01 x.\u2028Next \U0001F600 one.\u3002 \u4ed6\u3002"
                    " 100% sure, %d %s.\r\n")
        cls.inputs.insert(2, odd)
        cls.empty = os.path.join(cls.dir, "empty.txt")
        open(cls.empty, "wb").close()
        cls.inputs.append(cls.empty)
        cls.cluster = LocalCluster(n_workers=3, threads_per_worker=2, processes=True,
                                   dashboard_address=None)
        cls.client = Client(cls.cluster)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()
        shutil.rmtree(cls.dir)

    def test_each_file_as_the_tool_prints_it(self):
        for language in ("en", "de"):
            with self.subTest(language=language):
                out = os.path.join(self.dir, "out-" + language)
                written = segmenter.dask.segment_files(self.inputs, out, language=language,
                                                       client=self.client)
                self.assertEqual(written, [os.path.join(out, os.path.basename(p) + ".jsonl")
                                           for p in self.inputs])
                for path, result in zip(self.inputs, written):
                    with open(result, "rb") as f:
                        self.assertEqual(f.read(), tool_jsonl(path, language), path)
                self.assertEqual(sorted(os.listdir(out)),
                                 sorted(os.path.basename(p) for p in written))

    def test_large_files_cut_in_pieces_as_the_tool_prints_them(self):
        # Small pieces: each file is cut in many, and the last task joins
        # them. One file has no empty line, so no piece finds a boundary and
        # all are joined; one has a NUL byte and is done whole.
        with open(self.inputs[0], "rb") as f:
            en = f.read()
        with open(self.inputs[4], "rb") as f:
            de = f.read()
        files = {"long-en.txt": en * 12, "long-de.txt": de * 10,
                 "no-empty-line.txt": en.replace(b"\n\n", b"\n ") * 4,
                 "with-nul.txt": en * 3 + b"\0" + en * 3}
        paths = []
        for name, data in files.items():
            paths.append(os.path.join(self.dir, name))
            with open(paths[-1], "wb") as f:
                f.write(data)
        for language in ("en", "de"):
            with self.subTest(language=language):
                out = os.path.join(self.dir, "out-pieces-" + language)
                written = segmenter.dask.segment_files(paths, out, language=language,
                                                       client=self.client, piece_size=40000)
                for path, result in zip(paths, written):
                    with open(result, "rb") as f:
                        self.assertEqual(f.read(), tool_jsonl(path, language), path)
                # Nothing is left beside the outputs.
                self.assertEqual(sorted(os.listdir(out)),
                                 sorted(os.path.basename(p) for p in written))
        # The planned cuts are mostly taken as they are: the pieces find
        # their boundaries.
        cuts = segmenter.dask.plan_file(paths[0], "en", 40000)
        self.assertGreaterEqual(len(cuts), len(files["long-en.txt"]) // 40000 - 1)
        bounds = [0] + cuts + [len(files["long-en.txt"])]
        part = os.path.join(self.dir, "a-part")
        met = [segmenter.dask.segment_piece(paths[0], "en", bounds[n], bounds[n + 1], part)[0] > 0
               for n in range(len(cuts))]
        self.assertGreater(sum(met), len(cuts) // 2)
        os.remove(part)
        self.assertIsNone(segmenter.dask.plan_file(paths[3], "en", 40000))

    def test_pieces_cut_anywhere_are_joined_to_the_tools_lines(self):
        # Cuts that are no scan starts mostly miss: the join runs them again.
        import random
        with open(self.inputs[0], "rb") as f:
            data = f.read() * 8
        path = os.path.join(self.dir, "cut-anywhere.txt")
        with open(path, "wb") as f:
            f.write(data)
        chance = random.Random(31)
        out = os.path.join(self.dir, "out-anywhere")
        os.makedirs(out, exist_ok=True)
        for round in range(3):
            cuts = sorted(set(chance.randrange(1, len(data)) for _ in range(12)))
            bounds = [0] + cuts + [len(data)]
            parts = [os.path.join(out, "part-%d" % n) for n in range(len(bounds) - 1)]
            pieces = [segmenter.dask.segment_piece(path, "en", bounds[n], bounds[n + 1], parts[n])
                      for n in range(len(parts))]
            written = segmenter.dask.join_pieces(path, out, "en", cuts, pieces, parts)
            with open(written, "rb") as f:
                self.assertEqual(f.read(), tool_jsonl(path, "en"), cuts)
            self.assertEqual(os.listdir(out), [os.path.basename(written)])

    def test_a_call_again_after_the_file_changed(self):
        # Each call does its own work, also while the scheduler still holds
        # the tasks of the last one: here because the client keeps every
        # future it made, as a caller's own bookkeeping might.
        client = self.client

        class Keeping:
            kept = []

            def submit(self, *args, **kwargs):
                self.kept.append(client.submit(*args, **kwargs))
                return self.kept[-1]

        path = os.path.join(self.dir, "changing.txt")
        out = os.path.join(self.dir, "out-changing")
        for k in range(1, 4):
            with open(path, "w", encoding="utf-8") as f:
                f.write("One sentence. Another one. " * k)
            written, = segmenter.dask.segment_files([path], out, client=Keeping())
            with open(written, "rb") as f:
                self.assertEqual(f.read(), tool_jsonl(path, "en"), k)

    def test_the_work_runs_on_the_workers(self):
        out = os.path.join(self.dir, "out-workers")
        segmenter.dask.segment_files(self.inputs, out, client=self.client)
        ran = self.client.run(lambda: "segmenter.dask" in __import__("sys").modules)
        self.assertEqual(len(ran), 3)
        self.assertTrue(any(ran.values()))

    def test_faults_come_back_as_exceptions(self):
        bad = os.path.join(self.dir, "bad.txt")
        with open(bad, "wb") as f:
            f.write(b"Fine. Good.\nAnd yes. Not \xff fine.")
        out = os.path.join(self.dir, "out-bad")
        with self.assertRaises(segmenter.dask.InvalidText) as caught:
            segmenter.dask.segment_files([self.inputs[0], bad], out, client=self.client)
        self.assertEqual((caught.exception.name, caught.exception.offset), (bad, 25))
        # The file holds what the tool prints before it reports the fault.
        with open(os.path.join(out, "bad.txt.jsonl"), "rb") as f:
            tool = subprocess.run([TOOL, "--format", "jsonl", bad], capture_output=True)
            self.assertEqual(tool.returncode, 1)
            self.assertEqual(f.read(), tool.stdout)
        twin = os.path.join(self.dir, "twin")
        os.makedirs(twin, exist_ok=True)
        shutil.copy(self.inputs[0], twin)
        with self.assertRaises(ValueError):  # two files, one output name
            segmenter.dask.segment_files([self.inputs[0], os.path.join(
                twin, os.path.basename(self.inputs[0]))], out, client=self.client)

    def test_a_bag_of_texts_to_a_bag_of_spans(self):
        texts = []
        for path in self.inputs:
            with open(path, encoding="utf-8", newline="") as f:
                texts.append(f.read())
        for language in ("en", "de"):
            with self.subTest(language=language):
                bag = dask.bag.from_sequence(texts, npartitions=3)
                got = segmenter.dask.spans_bag(bag, language).compute(scheduler=self.client.get)
                s = segmenter.Segmenter(language)
                self.assertEqual(got, [s.spans(t) for t in texts])

    def test_the_current_client_by_default(self):
        out = os.path.join(self.dir, "out-current")
        written = segmenter.dask.segment_files(self.inputs[:2], out)
        for path, result in zip(self.inputs[:2], written):
            with open(result, "rb") as f:
                self.assertEqual(f.read(), tool_jsonl(path, "en"))


if __name__ == "__main__":
    unittest.main()
