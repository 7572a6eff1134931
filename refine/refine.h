// The refinement layer: sentence ends a reader expects where the six C
// functions, which keep their exact rules, decide otherwise. It reads the
// Windows-1252 text that the faithful run read and the ends that run
// reported (without line mode), and with our tokenizer, our morphology and
// the language descriptor it takes away the ends after list labels, after
// initials before surnames, after abbreviations before a small word and
// after German ordinals; adds the ends after abbreviations that close a
// sentence, after small German numbers before a pronoun or an article and
// after "word)." before a capital; and decides per paragraph whether a
// single line break ends a sentence.
//
// Work is done paragraph by paragraph (text between empty lines, at most
// `paragraph_cap` bytes), so a stream needs no more lookahead than one
// paragraph: a call on an incomplete text settles everything before its
// last paragraph and says so. The tokenizer reads only the stretches around
// the places where a refinement may apply (full stops that the rules passed
// over or that a small word, a number or an initial surrounds, line ends
// that are no plain word; semicolons, colons and short capitalised articles
// where the language's options look at them), and a paragraph whole where
// cheap tests on its bytes cannot rule the rest out.
#ifndef SEGMENTER_REFINE_REFINE_H_
#define SEGMENTER_REFINE_REFINE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/language.h"

namespace refine {

enum class LineBreaks : uint8_t {
  never,      // a single line break never ends a sentence
  always,     // every line break ends one (line mode)
  automatic,  // per paragraph: lines that each hold a unit end there, wrapped prose does not
};

// What decided an end (or the removal of one), for explanations. A new
// reason goes last, with its name in reason_name.
enum class Reason : uint8_t {
  rules,                 // the faithful rules, left as they are
  paragraph,             // an empty line
  line_break,            // a line break under `always`, or a line of its own under `automatic`
  list_label,            // no end after the label of a list item; an end before an inline one
  closing_abbreviation,  // an abbreviation before a sentence starter, a title or a quotation
  small_word_after,      // a small word after a full stop that follows an abbreviation
  middle_initial,        // an initial between a given name and a surname
  ordinal,               // a German number with a full stop: an ordinal, or a sentence end
  closer_after_word,     // "word)." before a capital, which the rules pass over
  small_start,           // a sentence begun in lower case, as web text has them
  timestamp,             // the date and time of a message header, a line of its own
  emoticon,              // an emoticon that closes the sentence before it
  clause_mark,           // a semicolon before a capital, a colon before a quoted sentence
  unmarked_headline,     // a capitalised article after a word: a headline ran on into its text
};

// A readable name of a reason ("list label").
const char* reason_name(Reason reason);

struct End {
  int32_t offset;  // just past the sentence's last non-blank byte
  Reason reason;   // rules for a faithful end kept as it is
  friend bool operator==(const End&, const End&) = default;
};

// A faithful end that the layer took away.
struct Removal {
  int32_t offset;
  Reason reason;
};

struct Result {
  std::vector<End> ends;         // in text order, each offset once
  std::vector<Removal> removed;  // faithful ends taken away, in text order
  // Where the next call of a stream starts: the start of the paragraph that
  // is still open.
  int32_t settled = 0;
  // At or after `settled`: no later byte can change the ends before this
  // offset, and `ends` holds them all (a next call from `settled` gives
  // those after `settled` again). Inside the open paragraph an end is
  // released once the tokens after it are in and nothing further on (a line
  // break that auto has yet to decide, a list label that a later one may
  // pair with) can change it.
  int32_t released = 0;
};

class Refiner {
 public:
  // How much of a paragraph the tokenizer reads: the stretches around the
  // candidates (the default), or every paragraph whole, the reference that
  // the tests hold the default to. Both give the same result.
  enum class Reading : uint8_t { around_candidates, whole_paragraphs };

  // The longest paragraph looked at as one; a longer one is cut at a
  // faithful end (or a line break) before this many bytes.
  static constexpr size_t paragraph_cap = 8192;

  // `tokenizer`: our tokenizer handle (null: the language's own lists
  // without users' abbreviations); `morph`: our morphology handle or null.
  // Both are borrowed and must outlive the refiner; neither is written.
  Refiner(int32_t language, void* tokenizer, void* morph,
          Reading reading = Reading::around_candidates);

  // Refines the faithful ends of `text`. The text starts at the start of a
  // whole text or at an offset `settled` of an earlier call on it (the layer
  // keeps nothing from paragraph to paragraph); a NUL byte counts as a blank.
  // `faithful_ends` are the offsets that the six functions reported in it,
  // counted from its start, in their own form (they may include the blanks
  // after a sentence), from a run without line mode; ends outside the text
  // are ignored, and they need not be in order. They must be all of the
  // run's ends up to `faithful_known` (-1: the whole text); a stream passes
  // where its faithful run has settled, and the text after it serves as
  // lookahead. With `complete` false the text may go on: the paragraph that
  // may still change (the last one, or the one that holds `faithful_known`)
  // is left for the next call unless it is longer than paragraph_cap, and
  // `settled` says where it begins; the ends in it that are final already
  // are given too, up to `released`. With `complete` true (and every end
  // known), both are the text's size. Throws std::bad_alloc when memory runs
  // out and std::length_error for a text of 2 GiB or more.
  void refine(std::string_view text, std::span<const int32_t> faithful_ends, LineBreaks policy,
              bool complete, Result* result, int32_t faithful_known = -1) const;

 private:
  int32_t language_code_;
  const lang::Language* language_;  // null for a language without special rules
  void* tokenizer_;
  void* morph_;
  Reading reading_;
};

}  // namespace refine

#endif  // SEGMENTER_REFINE_REFINE_H_
