#!/usr/bin/env python3
"""Derives en_wordnet.tsv (single-word lemmas with their word classes and the
irregular inflected forms) from the WordNet 3.0 database files, as Debian's
wordnet-base package installs them under /usr/share/wordnet.

Usage: wordnet_to_tsv.py [WORDNET_DIR] > en_wordnet.tsv

Capitalised nouns of the person file become personal names, those of the
location and group files and the other capitalised nouns proper nouns. The
output is sorted, so a rerun on the same database gives the same file.
"""
import re
import sys

WORD = re.compile(r"^[A-Za-z][A-Za-z'-]*[A-Za-z]$")
POS = {"noun": "noun", "verb": "verb", "adj": "adj", "adv": "adv"}
PERSON_FILE = 18  # noun.person


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/wordnet"
    classes = {}  # form -> set of classes

    def add(form, cls):
        classes.setdefault(form, set()).add(cls)

    for part, cls in POS.items():
        with open(f"{root}/data.{part}", encoding="latin-1") as f:
            for line in f:
                if line.startswith(" "):
                    continue  # licence header
                fields = line.split()
                lex_file = int(fields[1])
                count = int(fields[3], 16)
                for i in range(count):
                    word = re.sub(r"\([a-z]+\)$", "", fields[4 + 2 * i])
                    if not WORD.match(word) or len(word) > 24:
                        continue
                    if cls == "noun" and word[0].isupper():
                        add(word, "name" if lex_file == PERSON_FILE else "proper")
                    else:
                        add(word, cls)

    irregular = []
    for part, cls in POS.items():
        if part == "adv":
            continue
        with open(f"{root}/{part}.exc", encoding="latin-1") as f:
            for line in f:
                fields = line.split()
                if len(fields) < 2:
                    continue
                form, lemma = fields[0], fields[1]
                if form == lemma or not WORD.match(form) or not WORD.match(lemma):
                    continue
                if lemma in classes and cls in classes[lemma]:
                    irregular.append((form, cls, lemma))

    out = sys.stdout
    out.write("# Derived from WordNet 3.0 by wordnet_to_tsv.py; see README.md.\n")
    # Classes of the hand-written lists outrank these for the same word.
    out.write("@source derived\n")
    for form in sorted(classes):
        out.write(f"{form}\t{','.join(sorted(classes[form]))}\n")
    for form, cls, lemma in sorted(set(irregular)):
        out.write(f"{form}\t{cls}\t{lemma}\n")


if __name__ == "__main__":
    main()
