// The marks of a call's tokens: where a sentence ends, may end (and which
// procedure decides), and the flag of a capital word after a possible end.
// For tokenizer/tokens.cc alone, in an unnamed namespace: the call that lays
// out the tokens runs these passes inline, and with external linkage the
// compiler would inline them differently, at a cost on every call.
#ifndef SEGMENTER_TOKENIZER_MARKS_H_
#define SEGMENTER_TOKENIZER_MARKS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "extern/qal_morph.h"
#include "lang/language.h"
#include "lang/letters.h"
#include "tokenizer/byte_classes.h"
#include "tokenizer/records.h"

namespace tok {
namespace {

// Whether the host's morphology knows a word; without one nothing is known.
bool known(void* morph, const char* word) {
  if (morph == nullptr) return false;
  char lemma[256];
  int32_t part_of_speech = 0;
  int32_t extra = 0;
  return QalMorph_HasLemma(morph, word, lemma, sizeof lemma, &part_of_speech, &extra) == 0;
}

class Marker {
 public:
  // `morph` is the morphology handle of the tokenizer handle, or null;
  // `language` the descriptor of the handle's language, or null.
  Marker(Record* records, size_t count, void* morph, const lang::Language* language)
      : r_(records), n_(count), morph_(morph), language_(language) {}

  // `quotes` and `candidates` hold a bit for each of the first `listed`
  // tokens that is a quotation mark, or a sentence mark or abbreviation;
  // the passes visit only those, and the tokens beyond are asked one by one.
  void run(uint64_t quotes, uint64_t candidates) {
    visit(quotes, quotation_mark, quotation_mark, [this](size_t i) { r_[i].role = quote_role(i); });
    visit(candidates, sentence_mark, abbreviation, [this](size_t i) { mark_candidate(i); });
    if (n_ > 0) mark_glued_end(n_ - 1);
    if (!any_possible_end_) return;
    for (size_t i = 0; i + 1 < n_; ++i)
      if (r_[i].token.mark == QA_MARK_POSSIBLE_END && type(i + 1) == capital_word)
        r_[i + 1].token.aux_flag = 1;
  }

  static constexpr size_t listed = 64;

 private:
  enum class Follow { end_bare, end_blank, lower, upper, digit, other, no_end };

  // Calls `step` in order on the tokens whose bit is set in `bits` and on
  // those beyond the first `listed` whose type is `a` or `b`.
  template <typename Step>
  void visit(uint64_t bits, int32_t a, int32_t b, Step step) {
    for (; bits != 0; bits &= bits - 1) step(static_cast<size_t>(__builtin_ctzll(bits)));
    for (size_t i = listed; i < n_; ++i)
      if (type(i) == a || type(i) == b) step(i);
  }

  int32_t type(size_t i) const { return r_[i].token.type; }
  bool adjacent(size_t a, size_t b) const { return r_[a].token.end == r_[b].token.start; }
  uint8_t first_byte(size_t i) const { return byte(r_[i].token.text[0]); }

  // Whether the language names the first byte of the token at i among
  // `marks`, one of its descriptor's lists of quotation marks.
  bool among(const char* lang::Language::*marks, size_t i) const {
    return language_ != nullptr && std::strchr(language_->*marks, first_byte(i)) != nullptr;
  }

  // Two commas that open a quotation, where the language writes them so.
  bool is_comma_quote(size_t i) const {
    return language_ != nullptr && language_->comma_quotes && type(i) == punctuation &&
           std::strcmp(r_[i].token.text, ",,") == 0;
  }

  // A quotation mark closes when it hangs on the token before it and not on
  // the one after; the low German quotes always open, and so do the marks
  // that the language only opens with, while those it only closes with
  // always close ("humaine \xbb. C'est"). Between two tokens it
  // closes before anything but a word ("gefährdet''."), and before a word
  // after a sentence mark or closer (a line feed removed before the word).
  QuoteRole quote_role(size_t i) const {
    if (first_byte(i) == 0x84 || first_byte(i) == 0x82 ||
        among(&lang::Language::only_opening_quotes, i))
      return QuoteRole::opening;
    if (among(&lang::Language::only_closing_quotes, i)) return QuoteRole::closing;
    const bool before = i > 0 && adjacent(i - 1, i) && type(i - 1) != opening_bracket &&
                        r_[i - 1].role != QuoteRole::opening;
    const bool after = i + 1 < n_ && adjacent(i, i + 1);
    if (before && !after) return QuoteRole::closing;
    if (!before && after) return QuoteRole::opening;
    if (!before) return QuoteRole::none;
    const int32_t next = type(i + 1);
    if (next != lower_word && next != capital_word && next != number && next != abbreviation)
      return QuoteRole::closing;
    const int32_t previous = type(i - 1);
    if (previous == sentence_mark || previous == closing_bracket || previous == abbreviation ||
        r_[i - 1].role == QuoteRole::closing)
      return QuoteRole::closing;
    return QuoteRole::opening;
  }

  // A sentence mark after another one and a blank, glued to the word after
  // it: an ellipsis that leads into the word ("won! ...Now"). After a word
  // it may be the end of a line whose line feed the segmenter removed
  // ("vorz\xfcglich ...\n\xdcbrigens"), and then it ends a sentence.
  bool is_leading_mark(size_t i) const {
    if (i == 0 || type(i) != sentence_mark || i + 1 >= n_ || !adjacent(i, i + 1)) return false;
    const int32_t next = type(i + 1);
    if (next != lower_word && next != capital_word && next != number) return false;
    return !adjacent(i - 1, i) && type(i - 1) == sentence_mark;
  }

  bool is_word(size_t i) const {
    return type(i) == lower_word || type(i) == capital_word || type(i) == number ||
           type(i) == abbreviation;
  }

  bool is_closer(size_t i) const {
    return type(i) == closing_bracket ||
           (type(i) == quotation_mark && r_[i].role == QuoteRole::closing);
  }
  bool is_opener(size_t i) const {
    return type(i) == opening_bracket ||
           (type(i) == quotation_mark && r_[i].role != QuoteRole::closing) || is_comma_quote(i);
  }

  // What the token at k, the first after a mark and its closers, says about
  // a sentence end; `straight_quote` tells whether it is an opening " or '.
  Follow follow_at(size_t k, bool* straight_quote) const {
    *straight_quote = false;
    if (k == n_) return r_[k - 1].token.aux_count > 0 ? Follow::end_blank : Follow::end_bare;
    // An ellipsis that leads into the next word ("won! ...Now") belongs to
    // it: what follows the mark is that word.
    if (is_leading_mark(k)) return follow_at(k + 1, straight_quote);
    if (type(k) == sentence_mark) return Follow::no_end;
    if (type(k) == punctuation && !is_comma_quote(k) &&
        (first_byte(k) == ',' || first_byte(k) == ';' || first_byte(k) == ':'))
      return Follow::no_end;
    // Nor does a slash, which goes on with a unit ("288 hab. / km\xb2").
    if (type(k) == symbol && first_byte(k) == '/') return Follow::no_end;
    size_t w = k;
    if (is_opener(k)) {
      *straight_quote =
          type(k) == quotation_mark && (first_byte(k) == '"' || first_byte(k) == '\'');
      while (w < n_ && is_opener(w) && (w == k || adjacent(w - 1, w))) ++w;
      if (w == n_ || (w > k && !adjacent(w - 1, w))) return Follow::other;
    }
    switch (type(w)) {
      case lower_word:
        return Follow::lower;
      case capital_word:
        return Follow::upper;
      case number:
        return Follow::digit;
      case abbreviation:
        return lang::is_upper(r_[w].token.text[0]) ? Follow::upper
               : is_digit(r_[w].token.text[0])     ? Follow::digit
                                                   : Follow::lower;
      default:
        return Follow::other;
    }
  }

  void set(size_t i, int16_t mark, int32_t flags, int32_t aux_flag = 0) {
    if (mark == QA_MARK_POSSIBLE_END) any_possible_end_ = true;
    r_[i].token.mark = mark;
    r_[i].token.flags = flags;
    r_[i].token.aux_flag = aux_flag;
  }

  // A sentence mark or an abbreviation at i, with the closing quotes and
  // brackets that hang on it. The decision goes to the last closer, so that
  // an accepted end takes them in, whatever the caller's closing set holds.
  void mark_candidate(size_t i) {
    // A mark glued to the word after it and not to the one before leads
    // into that word ("...Now"); one glued to a colon or comma is no end
    // of a sentence ("Direct Dial:? 203").
    if (is_leading_mark(i)) return;
    if (type(i) == sentence_mark && i > 0 && adjacent(i - 1, i) && type(i - 1) == punctuation)
      return;
    size_t j = i + 1;
    while (j < n_ && adjacent(j - 1, j) && is_closer(j)) ++j;
    // A closing bracket or a quotation mark standing alone after a blank
    // still closes what the mark ends ("(We fly next day. ) Hop", "the
    // phrase. ' And"), so the end comes after it; so do quotation marks
    // glued into one ("te houden. '' Veertig", the closing quote of Dutch
    // and typewritten text).
    bool lone_closer = false;
    if (type(i) == sentence_mark && j == i + 1 && j < n_) {
      size_t last = j;
      while (type(j) == quotation_mark && last + 1 < n_ && adjacent(last, last + 1) &&
             type(last + 1) == quotation_mark)
        ++last;
      const bool alone = !adjacent(i, j) && (last + 1 == n_ || !adjacent(last, last + 1));
      if (alone &&
          (type(j) == closing_bracket ||
           (type(j) == quotation_mark && (last > j || r_[j].role != QuoteRole::opening)))) {
        j = last + 1;
        lone_closer = true;
      }
    }
    // A bracket after the mark and a quotation mark glued to the next word
    // at the end of the run: the line feed that the segmenter removed stood
    // before the quote, which opens the next line ("(Applause.)" and then
    // "\"And so"). The end goes to the mark: the segmenter counts the line
    // feed past the bracket, and the brackets and quotes before the line
    // feed are taken in after it anyway, while the opening quote is not.
    size_t decider = j - 1;
    if (type(i) == sentence_mark && j > i + 2 && type(i + 1) == closing_bracket &&
        type(j - 1) == quotation_mark && j < n_ && adjacent(j - 1, j) && is_word(j))
      decider = i;
    bool straight_quote = false;
    const Follow follow = follow_at(j, &straight_quote);
    const bool may_end =
        follow == Follow::upper || follow == Follow::digit || follow == Follow::other;

    if (type(i) == sentence_mark) {
      // Right after an opening quote or bracket a mark ends nothing: it
      // begins the quotation ("»... Ich muß").
      if (i > 0 && adjacent(i - 1, i) && is_opener(i - 1)) return;
      if (follow == Follow::lower && (known_words_around(i, j) || starts_small(i, j)))
        set(decider, QA_MARK_END, 0);
      // The candidate ends with the lone closer: the mark before it ends the
      // sentence, whatever the segmenter kept out.
      if (lone_closer && (follow == Follow::end_bare || follow == Follow::end_blank)) {
        set(decider, QA_MARK_END, 0);
        return;
      }
      // Blanks and then the end of the candidate: what follows is a sign
      // that the segmenter kept out of it (": ! ? ;"), as an emoticon after
      // the mark ("I love her. :)"), which belongs to the sentence. The
      // word procedure leaves it undecided, and the segmenter judges what
      // follows on its own.
      if (follow == Follow::end_blank) set(decider, QA_MARK_POSSIBLE_END, QA_FLAG_WORD_PROCEDURE);
      // Before an opening straight quote the walk would take the quote for
      // a closing one; the word procedure judges it by what it is.
      if (may_end)
        straight_quote ? set(decider, QA_MARK_POSSIBLE_END, QA_FLAG_WORD_PROCEDURE)
                       : set(decider, QA_MARK_END, 0);
      return;
    }
    if (r_[i].abbrev == Abbrev::item) return;  // a list item's number never ends one
    if (decider != i) {
      if (may_end) set(decider, QA_MARK_POSSIBLE_END, QA_FLAG_WORD_PROCEDURE);
      return;
    }
    // An abbreviation that may close a sentence does so before a word that
    // starts one ("in the U.S. How about you?"), not before a name ("U.S.
    // Senate").
    const bool may_close = r_[i].abbrev == Abbrev::final || r_[i].abbrev == Abbrev::acronym;
    if (may_close && follow == Follow::upper && is_starter(j)) {
      set(i, QA_MARK_END, 0);
      return;
    }
    switch (r_[i].abbrev) {
      case Abbrev::final:
      case Abbrev::ordinal:
      case Abbrev::letter:
        set(i, QA_MARK_POSSIBLE_END, QA_FLAG_WORD_PROCEDURE);
        break;
      case Abbrev::initial:
        set(i, QA_MARK_POSSIBLE_END, QA_FLAG_WORD_PROCEDURE, 1);
        break;
      case Abbrev::acronym:
        set(i, QA_MARK_POSSIBLE_END, QA_FLAG_SPLIT_PROCEDURE);
        break;
      default:
        break;  // titles and inner abbreviations never close a sentence
    }
  }

  // A full stop between two words that the morphology knows, the first not
  // an abbreviation (a word, or a number of three or more bytes), ends a sentence even before a
  // small letter, as text without capitals has it ("we left. then it
  // rained"); an unknown word before it may be an abbreviation that no list
  // holds. A question mark needs only a known word after it ("is it?
  // maybe") that is no coordinating conjunction ("you? or"); an exclamation mark before a
  // small letter stays an interjection ("Oh! my dear").
  bool known_words_around(size_t i, size_t j) const {
    if (j != i + 1 || j == n_ || r_[j].token.type != lower_word || !known(morph_, r_[j].token.text))
      return false;
    const char* mark = r_[i].token.text;
    if (std::strchr(mark, '?') != nullptr) return !is_coordinating(j);
    if (std::strcmp(mark, ".") != 0 || i == 0 || !adjacent(i - 1, i)) return false;
    const Record& before = r_[i - 1];
    // A number of one or two digits may count items ("1. open the box").
    if (before.token.type == number) return std::strlen(before.token.text) >= 3;
    if (before.token.type != lower_word && before.token.type != capital_word) return false;
    return std::strlen(before.token.text) >= 2 && known(morph_, before.token.text);
  }

  // A full stop or question mark after a word of three letters or more,
  // before a small word that starts sentences ("you should get a spaniel. i
  // am not kidding"); an abbreviation would have taken the full stop.
  bool starts_small(size_t i, size_t j) const {
    if (j != i + 1 || !is_lower_starter(j) || i == 0 || !adjacent(i - 1, i)) return false;
    const char* mark = r_[i].token.text;
    if (std::strcmp(mark, ".") != 0 && std::strcmp(mark, "?") != 0) return false;
    const Record& before = r_[i - 1];
    if (before.token.type != lower_word && before.token.type != capital_word) return false;
    return std::strlen(before.token.text) >= 3;
  }

  // A last token that glues two sentences, "end.The": the split procedure
  // cuts it after the full stop when the second part starts a sentence.
  void mark_glued_end(size_t i) {
    if (type(i) != lower_word && type(i) != capital_word) return;
    if (!r_[i].dotted) return;  // no full stop to look for
    const char* text = r_[i].token.text;
    const char* dot = std::strrchr(text, '.');
    if (dot == nullptr || dot - text < 2 || !lang::is_lower(dot[-1]) || !lang::is_lower(dot[-2]))
      return;
    if (!lang::is_upper(dot[1]) || dot[2] == '\0') return;
    for (const char* p = dot + 2; *p != '\0'; ++p)
      if (!lang::is_lower(*p)) return;
    set(i, QA_MARK_POSSIBLE_END, QA_FLAG_SPLIT_PROCEDURE);
  }

  // Whether the token at k is a capitalised word that starts sentences
  // ("How", "The", "Sie").
  bool is_starter(size_t k) const {
    if (language_ == nullptr || k >= n_ || type(k) != capital_word) return false;
    return in_folded(language_->starters, language_->starter_count, r_[k].token.text);
  }

  // Coordinating conjunctions, which go on with a sentence after a question
  // mark ("can you defend yourself? or under what").
  bool is_coordinating(size_t k) const {
    return language_ != nullptr &&
           in_folded(language_->coordinators, language_->coordinator_count, r_[k].token.text);
  }

  // Whether the token at k is a small word that starts sentences ("i").
  bool is_lower_starter(size_t k) const {
    if (language_ == nullptr || k >= n_ || type(k) != lower_word) return false;
    return in_folded(language_->lower_starters, language_->lower_starter_count, r_[k].token.text);
  }

  static bool in_folded(const char* const* words, size_t count, const char* word) {
    return std::binary_search(words, words + count, word, [](const char* a, const char* b) {
      for (;; ++a, ++b) {
        const uint8_t x = lang::fold(*a);
        const uint8_t y = lang::fold(*b);
        if (x != y || x == 0) return x < y;
      }
    });
  }

  Record* r_;
  size_t n_;
  void* morph_;
  const lang::Language* language_;
  bool any_possible_end_ = false;  // whether a token was marked -1
};

}  // namespace
}  // namespace tok

#endif  // SEGMENTER_TOKENIZER_MARKS_H_
