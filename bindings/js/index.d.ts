/** The library's version, "MAJOR.MINOR.PATCH". */
export const version: string;

/** A failure of the library. */
export class SegmenterError extends Error {
  readonly name: 'SegmenterError';
  /** The text library's status: 6 unknown language, 8 a bad line in a word list, ... */
  readonly status: number;
  /** For a bad line of a word list: its number. */
  readonly line?: number;
}

export interface SegmenterOptions {
  /** Every line break ends a sentence (lineBreaks 'always'). */
  lineMode?: boolean;
  /** Whether a line break ends a sentence: 'auto' (the default) where the lines of a
   * paragraph each hold one (headings, items, short lines), not in hard-wrapped prose. */
  lineBreaks?: 'auto' | 'never' | 'always';
  /** The library's faithful core alone, without the refinements (the tool's --exact). */
  exact?: boolean;
  /** Abbreviation lists, each the text of a file in the `segment --abbreviations` format. */
  abbreviations?: string | string[];
  /** Word lists, each the text of a file in the `segment --words` format. */
  words?: string | string[];
}

/** One sentence, in the habit of Intl.Segmenter's segments. */
export interface SentenceRecord {
  /** The sentence's text. */
  segment: string;
  /** Where it starts in `input`, in UTF-16 units. */
  index: number;
  /** The whole text. */
  input: string;
}

export class Segmenter {
  /** @param language 'en' (default), 'de', 'fr', 'es', 'it', 'nl', 'pt' or an English name */
  constructor(language?: string, options?: SegmenterOptions);
  /** The sentences of `text`; the blanks between them belong to none. */
  segment(text: string): SentenceRecord[];
  /** The sentences of `text` as [start, end) pairs of UTF-16 units. */
  spans(text: string): Array<[number, number]>;
  /** Frees the handle now; it is unusable afterwards. */
  dispose(): void;
  [Symbol.dispose](): void;
}
