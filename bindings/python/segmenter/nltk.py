"""A sentence tokenizer with NLTK's interface, so that an NLTK user changes
one line:

    tokenizer = nltk.data.load("tokenizers/punkt/english.pickle")   # before
    tokenizer = segmenter.nltk.SentenceTokenizer("english")         # after

    from nltk import sent_tokenize                                  # before
    from segmenter.nltk import sent_tokenize                        # after

With NLTK installed the class is an nltk.tokenize.api.TokenizerI, so it goes
wherever NLTK takes a sentence tokenizer; without it, it works all the same.
"""
from typing import Iterator, List, Sequence, Tuple, Union

from . import Segmenter

try:
    from nltk.tokenize.api import TokenizerI as _Base  # type: ignore[import]
except ImportError:  # NLTK is optional

    class _Base:  # type: ignore[no-redef]
        def tokenize(self, text: str) -> List[str]:
            raise NotImplementedError

        def span_tokenize(self, text: str) -> Iterator[Tuple[int, int]]:
            raise NotImplementedError

        def tokenize_sents(self, strings: Sequence[str]) -> List[List[str]]:
            return [self.tokenize(s) for s in strings]

        def span_tokenize_sents(self, strings: Sequence[str]) -> Iterator[List[Tuple[int, int]]]:
            for s in strings:
                yield list(self.span_tokenize(s))


class SentenceTokenizer(_Base):
    """Splits text into sentences as NLTK's sentence tokenizers do.

    `language`: "english"/"en" (default), "german"/"de", "french"/"fr",
    "spanish"/"es", "italian"/"it", "dutch"/"nl" or "portuguese"/"pt", as
    NLTK names them or as the segmenter does. `line_mode`: a line break ends a
    sentence. `realign_boundaries` is taken and ignored: the segmenter's
    sentences already take their closing quotes and brackets along.
    Spans are [start, end) character offsets of the string; the white space
    between sentences belongs to none. One instance serves one thread at a
    time."""

    def __init__(self, language: Union[str, int] = "english", line_mode: bool = False) -> None:
        self._segmenter = Segmenter(language, line_mode=line_mode)

    def span_tokenize(self, text: str, realign_boundaries: bool = True) -> Iterator[Tuple[int, int]]:
        """The sentences of `text` as (start, end) character offsets."""
        return iter(self._segmenter.spans(text))

    def tokenize(self, text: str, realign_boundaries: bool = True) -> List[str]:
        """The sentences of `text` as strings."""
        return self._segmenter.segment(text)

    def sentences_from_text(self, text: str, realign_boundaries: bool = True) -> List[str]:
        """The sentences of `text` as strings (Punkt's name for tokenize)."""
        return self._segmenter.segment(text)


def sent_tokenize(text: str, language: str = "english") -> List[str]:
    """nltk.sent_tokenize's call: the sentences of `text`."""
    return SentenceTokenizer(language).tokenize(text)
