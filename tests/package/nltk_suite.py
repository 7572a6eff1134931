"""The NLTK tokenizer class of the installed package, with Debian's NLTK:
it is what NLTK takes as a sentence tokenizer and answers as the segmenter."""
import os
import tempfile
import unittest

import nltk
from nltk.corpus.reader import PlaintextCorpusReader

import segmenter
import segmenter.nltk

TEXT = ("Mr. Bennet replied that he had not. \u201cBut it is,\u201d returned she. "
        "Dr. Smith arrived at 5 p.m. on Monday!  Was it 3.5 km away?\n\nYes.")


class AnNltkTokenizer(unittest.TestCase):
    def test_methods_agree_with_the_segmenter(self):
        for language, text in (("english", TEXT),
                               ("german", "Er kam am 3. Mai. Das war z. B. gut. Dann ging er."),
                               ("en", "")):
            with self.subTest(language=language):
                tokenizer = segmenter.nltk.SentenceTokenizer(language)
                expected = segmenter.Segmenter(language).spans(text)
                self.assertEqual(list(tokenizer.span_tokenize(text)), expected)
                sentences = [text[a:b] for a, b in expected]
                self.assertEqual(tokenizer.tokenize(text), sentences)
                self.assertEqual(tokenizer.sentences_from_text(text), sentences)
                self.assertEqual(segmenter.nltk.sent_tokenize(text, language), sentences)
                self.assertEqual(tokenizer.tokenize_sents([text, text]), [sentences, sentences])
                self.assertEqual(list(tokenizer.span_tokenize_sents([text])), [expected])

    def test_abbreviations_and_quotes_stay_inside_sentences(self):
        self.assertEqual(segmenter.nltk.SentenceTokenizer().tokenize(TEXT),
                         ["Mr. Bennet replied that he had not.",
                          "\u201cBut it is,\u201d returned she.",
                          "Dr. Smith arrived at 5 p.m. on Monday!", "Was it 3.5 km away?", "Yes."])

    def test_goes_where_nltk_takes_a_sentence_tokenizer(self):
        tokenizer = segmenter.nltk.SentenceTokenizer("english")
        self.assertIsInstance(tokenizer, nltk.tokenize.api.TokenizerI)
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "a.txt"), "w", encoding="utf-8") as f:
                f.write(TEXT)
            reader = PlaintextCorpusReader(folder, r".*\.txt", sent_tokenizer=tokenizer)
            sentences = [" ".join(words) for words in reader.sents("a.txt")]
        self.assertEqual(len(sentences), 5)
        self.assertTrue(sentences[2].startswith("Dr . Smith arrived at 5 p . m"), sentences[2])

    def test_line_mode(self):
        tokenizer = segmenter.nltk.SentenceTokenizer("en", line_mode=True)
        self.assertEqual(tokenizer.tokenize("a first line\nand a second"),
                         ["a first line", "and a second"])


if __name__ == "__main__":
    unittest.main()
