#include "refine/refine.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <stdexcept>

#include "extern/qa_tokenizer.h"
#include "extern/qal_morph.h"
#include "lang/letters.h"
#include "morphology/morphology.h"
#include "tokenizer/byte_sets.h"

namespace refine {
namespace {

// Token types and info kinds of our tokenizer (tokenizer/tokenizer.h).
enum : int32_t {
  small_word = 1,
  capital_word = 2,
  number = 3,
  sentence_mark = 4,
  quotation_mark = 5,
  abbreviation = 6,
  closing_bracket = 8,
};
enum : int32_t { kind_abbreviation = 2, kind_title = 6 };

constexpr uint8_t byte(char c) { return static_cast<uint8_t>(c); }

// Sets of bytes that every byte of a paragraph may be asked about, as
// tables made at compile time.
struct ByteSet {
  bool member[256] = {};
  constexpr ByteSet(const char* bytes, const char* more = "", bool with_nul = false) {
    for (const char* b = bytes; *b != '\0'; ++b) member[byte(*b)] = true;
    for (const char* b = more; *b != '\0'; ++b) member[byte(*b)] = true;
    member[0] = with_nul;
  }
  constexpr bool operator()(char c) const { return member[byte(c)]; }
};

constexpr ByteSet is_blank(" \t\n\r\v\f\xA0", "", true);
// The tokenizer's quotation marks; with the closing brackets, what a full
// stop may carry.
constexpr ByteSet is_quote_byte(tok::quote_bytes);
constexpr ByteSet is_closer(")]}>", tok::quote_bytes);
constexpr ByteSet is_closing_bracket(")]}>");
constexpr ByteSet is_opening_bracket("([{<");
// What may close a sentence after its mark.
constexpr ByteSet is_mark_closer("\"')]}\x94\x92\xAB\xBB\x93\x91\x84\x8B\x9B_*");
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first `c` in [at, end) of the text, or `end`: the passes over a
// paragraph look for rare bytes this way rather than byte by byte.
bool is_alnum(char c) { return is_digit(c) || lang::is_letter(c); }

int32_t find_byte(std::string_view text, int32_t at, int32_t end, char c) {
  if (at >= end) return end;
  const void* found = std::memchr(text.data() + at, c, static_cast<size_t>(end - at));
  return found != nullptr ? static_cast<int32_t>(static_cast<const char*>(found) - text.data())
                          : end;
}

struct Piece {
  int32_t start;
  int32_t end;
  int32_t type;
  int32_t kind;
  int16_t mark;
  std::string_view text;  // the bytes of the text, not the tokenizer's copy
};

struct Line {
  int32_t start;  // first non-blank byte
  int32_t end;    // just past the last non-blank byte
  // Its last token, when it is known; line breaks look at nothing else of a
  // line's tokens.
  Piece tail;
  bool has_tail;
};

// A stretch that the tokenizer reads for the candidates in `cores`: blank
// to blank, with a few words of context on either side.
struct Window {
  int32_t start;
  int32_t end;
  size_t first_core;  // into the paragraph's cores
  size_t last_core;   // one past
};

// A list label at a line start or inline: "1.", "1.)", "2)", "a.", "C.", "iv.".
struct Label {
  int32_t start;
  int32_t end;
  long value;   // of digits, or of one letter from 'a' (or 'A') as 1; -1 for a roman numeral
  char letter;  // 'a' or 'A' for a label of one small or capital letter; 0 otherwise
  char form;    // '.' for "1.", ')' for "1.)" and "1)"
};

bool is_roman(std::string_view s) {
  if (s.empty() || s.size() > 5) return false;
  const bool upper = lang::is_upper(s[0]);
  for (const char c : s)
    if (std::strchr(upper ? "IVXLC" : "ivxlc", c) == nullptr || c == '\0') return false;
  return true;
}

// The label that starts at `at`, if one does: digits, one letter or a roman
// numeral, then "." or ".)" or ")", then a blank or the end. One letter and
// ")" alone ("a)") only with `letter_bracket`, where a list of them shows it
// is no word in brackets.
bool label_at(std::string_view text, int32_t at, int32_t limit, Label* label,
              bool letter_bracket = false) {
  int32_t k = at;
  while (k < limit && k - at < 5 && lang::is_letter(text[k])) ++k;
  const int32_t letters = k - at;
  int32_t digits = 0;
  if (letters == 0)
    while (k < limit && digits < 3 && is_digit(text[k])) ++k, ++digits;
  if (letters == 0 && digits == 0) return false;
  // The number of a section: "1.2.", "3.1.4)".
  int32_t levels = 0;
  for (int32_t j = k;
       digits > 0 && levels < 3 && j + 1 < limit && text[j] == '.' && is_digit(text[j + 1]);) {
    int32_t e = j + 1;
    while (e < limit && e - j <= 3 && is_digit(text[e])) ++e;
    if (e < limit && is_digit(text[e])) break;
    k = j = e;
    ++levels;
  }
  const int32_t body = k;
  if (k < limit && text[k] == '.') ++k;
  if (k < limit && text[k] == ')') ++k;
  if (k == body || (k < limit && !is_blank(text[k]))) return false;
  if (letters > 1 && !is_roman(text.substr(at, letters))) return false;
  if (digits == 0 && text[body] == ')' && !(letter_bracket && letters == 1)) return false;
  label->start = at;
  label->end = k;
  label->value = -1;
  label->letter = 0;
  if (digits > 0) {
    // Of a section number, its last level ("1.2." after "1.1.").
    int32_t last = body;
    while (last > at && is_digit(text[last - 1])) --last;
    label->value = 0;
    for (int32_t i = last; i < body; ++i) label->value = label->value * 10 + (text[i] - '0');
  } else if (letters == 1 &&
             ((text[at] >= 'a' && text[at] <= 'z') || (text[at] >= 'A' && text[at] <= 'Z'))) {
    label->letter = text[at] >= 'a' ? 'a' : 'A';
    label->value = text[at] - label->letter + 1;
  }
  label->form = text[k - 1] == ')' ? ')' : '.';
  return true;
}

}  // namespace

const char* reason_name(Reason reason) {
  // In the order of the enumeration.
  static constexpr const char* names[] = {
      "the rules",
      "paragraph break",
      "line break",
      "list label",
      "abbreviation that closes a sentence",
      "small word after an abbreviation",
      "middle initial",
      "number with a full stop",
      "full stop after a closing bracket",
      "sentence begun in lower case",
      "date and time of a message",
      "emoticon",
      "semicolon or colon before a new sentence",
      "headline without a mark",
  };
  static_assert(std::size(names) == static_cast<size_t>(Reason::unmarked_headline) + 1,
                "a name for every reason");
  const auto index = static_cast<size_t>(reason);
  return index < std::size(names) ? names[index] : "?";
}

Refiner::Refiner(int32_t language, void* tokenizer, void* morph, Reading reading)
    : language_code_(language),
      language_(lang::language_for(language)),
      tokenizer_(tokenizer),
      morph_(morph),
      reading_(reading) {}

namespace {

// What the morphology says of a word: its class, or -1 when it is unknown.
int word_class(void* morph, std::string_view word) {
  if (morph == nullptr || word.empty() || word.size() >= 255) return -1;
  char copy[256];
  char lemma[256];
  std::memcpy(copy, word.data(), word.size());
  copy[word.size()] = '\0';
  int32_t part_of_speech = 0;
  int32_t extra = 0;
  if (QalMorph_HasLemma(morph, copy, lemma, sizeof lemma, &part_of_speech, &extra) != 0) return -1;
  return part_of_speech;
}

// Whether a sorted list of folded words holds the word, folded.
bool listed(const char* const* list, size_t count, std::string_view word) {
  if (word.empty() || word.size() > 64) return false;
  char folded[64];
  for (size_t i = 0; i < word.size(); ++i) folded[i] = static_cast<char>(lang::fold(word[i]));
  const std::string_view key(folded, word.size());
  const auto* found = std::lower_bound(
      list, list + count, key,
      [](const char* entry, std::string_view k) { return std::string_view(entry) < k; });
  return found != list + count && key == *found;
}

bool function_class(int c) {
  return c == QAL_MORPH_DETERMINER || c == QAL_MORPH_PREPOSITION || c == QAL_MORPH_CONJUNCTION ||
         c == QAL_MORPH_PRONOUN;
}

size_t letter_count(std::string_view word) {
  size_t n = 0;
  for (const char c : word) n += lang::is_letter(c) ? 1 : 0;
  return n;
}

bool all_capitals(std::string_view word) {
  if (word.empty()) return false;
  for (const char c : word)
    if (!lang::is_upper(c)) return false;
  return true;
}

bool is_currency(char c) {
  return c == '$' || c == '%' || byte(c) == 0x80 || byte(c) == 0xA3 || byte(c) == 0xA5;
}

// Whether a line ends where a sentence may end: a sentence mark, perhaps
// with closing quotation marks and brackets after it.
bool ends_with_mark(std::string_view line) {
  size_t k = line.size();
  while (k > 0 && is_mark_closer(line[k - 1])) --k;
  return k > 0 && (line[k - 1] == '.' || line[k - 1] == '!' || line[k - 1] == '?' ||
                   byte(line[k - 1]) == 0x85);
}

// "08/16/2000", "10/08/99": digits in three groups apart by "/".
bool is_date(std::string_view s) {
  int groups = 1;
  size_t digits = 0;
  for (const char c : s) {
    if (c == '/') {
      if (digits == 0 || digits > 4) return false;
      ++groups;
      digits = 0;
    } else if (is_digit(c)) {
      ++digits;
    } else {
      return false;
    }
  }
  return groups == 3 && digits >= 2 && digits <= 4;
}

// "03:48", "06:03:48".
bool is_time(std::string_view s) {
  if (s.size() != 5 && s.size() != 8) return false;
  for (size_t k = 0; k < s.size(); ++k)
    if (k % 3 == 2 ? s[k] != ':' : !is_digit(s[k])) return false;
  return true;
}

bool is_meridiem(std::string_view s) { return s == "AM" || s == "PM"; }

// The words of the line after its last sentence mark: "Thanks Rudwell
// 53596. Cindy," has one, a salutation on a line of its own.
size_t clause_words(std::string_view line) {
  size_t words = 0;
  bool in_word = false;
  for (size_t k = line.size(); k > 0; --k) {
    const char c = line[k - 1];
    if ((c == '.' || c == '!' || c == '?') && k < line.size() && is_blank(line[k])) break;
    if (is_blank(c)) {
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      ++words;
    }
  }
  return words;
}

// What a paragraph holds while it is refined, kept from one paragraph to
// the next of a call so that their buffers are allocated once.
struct Scratch {
  std::vector<Piece> tokens;
  std::vector<bool> visit;
  std::vector<bool> joined;
  std::vector<Line> lines;
  std::vector<Label> labels;
  std::vector<Removal> removed;
  std::vector<bool> line_first;
  std::vector<bool> quoted;
  std::vector<bool> label_line;
  std::vector<bool> numbered_line;
  std::vector<bool> bullet_line;
  std::string copy;  // of a stretch, for the tokenizer
  std::vector<int32_t> cores;
  std::vector<std::pair<int32_t, int32_t>> spans;
  std::vector<Window> windows;
  std::vector<int32_t> feeds;  // the line feeds of a paragraph, found with its end
  std::vector<int32_t> stops;  // its full stops
  bool bullets[256] = {};      // the language's list bullets
};

// One paragraph while it is refined: its tokens and lines, and its ends as
// they stand, the faithful ones first. Each refinement is a member.
class Paragraph {
 public:
  // With `whole` the tokenizer reads the paragraph whole at once; without,
  // read_tokens() reads the stretches that the refinements need.
  Paragraph(std::string_view text, int32_t from, int32_t to, const lang::Language* language,
            int32_t language_code, void* tokenizer, void* morph,
            std::span<const int32_t> faithful_ends, bool whole, Scratch* scratch);

  // Reads the tokens around the candidates, after the refinements that
  // look at bytes alone (list labels, emoticons) have run.
  void read_tokens();

  void list_labels();
  void inline_lists();
  void emoticons();
  void timestamps();
  void around_marks();
  void unmarked_ends();
  void line_breaks(LineBreaks policy);
  // Of a paragraph that may go on: the ends before this offset stay as they
  // are whatever follows.
  int32_t final_before(LineBreaks policy, int32_t known) const;
  // Appends the ends before `limit`, in order, to `out`, and the removals
  // before it to `removed`.
  void write(std::vector<End>* out, std::vector<Removal>* removed, int32_t limit = INT32_MAX) const;

 private:
  // Past the token and the quotation marks and closing brackets glued to it.
  int32_t end_after(size_t i) const {
    while (i + 1 < tokens_.size() && tokens_[i + 1].start == tokens_[i].end &&
           (tokens_[i + 1].type == quotation_mark || tokens_[i + 1].type == closing_bracket))
      ++i;
    return tokens_[i].end;
  }
  // The first token at or after `offset`.
  size_t token_at(int32_t offset) const {
    return static_cast<size_t>(
        std::lower_bound(tokens_.begin(), tokens_.end(), offset,
                         [](const Piece& t, int32_t at) { return t.start < at; }) -
        tokens_.begin());
  }
  bool has_end(int32_t first, int32_t last) const {
    const auto it = ends_.lower_bound(first);
    return it != ends_.end() && it->first <= last;
  }
  // Takes away every end in [first, last].
  void remove(int32_t first, int32_t last, Reason reason) {
    for (auto it = ends_.lower_bound(first); it != ends_.end() && it->first <= last;) {
      if (it->second == Reason::rules) removed_.push_back({it->first, reason});
      it = ends_.erase(it);
    }
  }
  // Takes away the end right after a label and the blanks after it.
  void remove_after(const Label& label) {
    int32_t next = label.end;
    while (next < to_ && is_blank(text_[next])) ++next;
    remove(label.end, next, Reason::list_label);
  }
  void add(int32_t offset, Reason reason) {
    if (offset > from_ && offset <= to_) ends_.emplace(offset, reason);
  }
  int32_t trim_back(int32_t offset) const {
    while (offset > from_ && is_blank(text_[offset - 1])) --offset;
    return offset;
  }
  bool at_line_start(int32_t offset) const {
    for (int32_t k = offset; k > from_; --k) {
      if (text_[k - 1] == '\n') return true;
      if (!is_blank(text_[k - 1])) return false;
    }
    return true;
  }
  std::string_view line_text(const Line& l) const {
    return text_.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.end - l.start));
  }
  // The line from the last end in it on ("Scott Neal 08/16/2000 03:48 PM
  // Puto," after the time of the message).
  std::string_view since_last_end(const Line& l) const {
    auto it = ends_.lower_bound(l.end);
    const int32_t from =
        it != ends_.begin() && std::prev(it)->first > l.start ? std::prev(it)->first : l.start;
    return text_.substr(static_cast<size_t>(from), static_cast<size_t>(l.end - from));
  }
  const Piece* last_word(const Line& l) const { return l.has_tail ? &l.tail : nullptr; }

  // What the language knows.
  int word_class(std::string_view word) const { return refine::word_class(morph_, word); }
  bool starter(std::string_view word) const {
    return language_ != nullptr &&
           (listed(language_->starters, language_->starter_count, word) ||
            listed(language_->lower_starters, language_->lower_starter_count, word));
  }
  bool lower_starter(std::string_view word) const {
    return language_ != nullptr &&
           listed(language_->lower_starters, language_->lower_starter_count, word);
  }
  bool coordinator(std::string_view word) const {
    return language_ != nullptr &&
           listed(language_->coordinators, language_->coordinator_count, word);
  }
  bool bullet(char c) const { return scratch_->bullets[byte(c)]; }
  bool opens_quotation(const Piece& t) const {
    return t.type == quotation_mark && language_ != nullptr && t.text.size() == 1 &&
           t.text[0] != '\0' && std::strchr(language_->opening_quotes, t.text[0]) != nullptr;
  }
  bool ordinals() const { return language_ != nullptr && language_->ordinal_numbers; }
  bool small_words_continue() const {
    return language_ != nullptr && language_->small_words_continue;
  }
  // Whether a number with a full stop after the token is an ordinal: an
  // article or a word that holds one ("ihren", "zum").
  bool ordinal_lead(size_t index) const {
    if (index >= tokens_.size() || tokens_[index].type != small_word) return false;
    const std::string_view word = tokens_[index].text;
    return word_class(word) == QAL_MORPH_DETERMINER ||
           listed(language_->ordinal_leads, language_->ordinal_lead_count, word);
  }
  // A word that leads on at a line end: an article, a preposition, a
  // conjunction.
  bool wrap_word(const Line& l) const {
    const Piece* w = last_word(l);
    if (w == nullptr || w->type != small_word) return false;
    const int c = word_class(w->text);
    return c == QAL_MORPH_DETERMINER || c == QAL_MORPH_PREPOSITION || c == QAL_MORPH_CONJUNCTION;
  }

  // Whether the semicolon at token i is one of several in its sentence as
  // the ends stand: items of a list ("dia 16; \xabGl\xf3rias\xbb, 15.8.93;
  // Vinho contra colesterol?"), each of which may begin with a capital.
  bool in_series(size_t i) const {
    const auto after = ends_.upper_bound(tokens_[i].end);
    const int32_t first = after == ends_.begin() ? from_ : std::prev(after)->first;
    const int32_t last = after == ends_.end() ? to_ : after->first;
    for (size_t k = i; k > 0 && tokens_[k - 1].start >= first; --k)
      if (tokens_[k - 1].text == ";") return true;
    for (size_t k = i + 1; k < tokens_.size() && tokens_[k].end <= last; ++k)
      if (tokens_[k].text == ";") return true;
    return false;
  }
  void add_after(size_t i, int32_t end, size_t next);
  void remove_after(size_t i, int32_t end, size_t next);
  bool wrapped_prose() const;

  // Reading the tokens.
  void tokenize(int32_t start, int32_t end);
  void read_whole();
  void mark_tokens();
  bool needs_whole() const;
  bool quoted(size_t i);
  bool plain_stop(int32_t at) const;
  void unmarked_candidates(std::vector<int32_t>* cores) const;
  // 1 for a quotation mark that the language only opens, 0 for one it only
  // closes, -1 for one that may do either.
  int quote_side(char c) const {
    const auto in = [c](const char* marks) {
      return marks != nullptr && c != '\0' && std::strchr(marks, c) != nullptr;
    };
    if (language_ == nullptr) return -1;
    if (in(language_->only_opening_quotes)) return 1;
    if (in(language_->only_closing_quotes)) return 0;
    return -1;
  }
  void line_tail(Line* line, std::vector<int32_t>* cores) const;
  void word_and_one_before(int32_t at, std::vector<int32_t>* cores) const;
  int32_t chunk_start(int32_t at) const {
    while (at > from_ && !is_blank(text_[at - 1])) --at;
    return at;
  }
  int32_t chunk_end(int32_t at) const {
    while (at < to_ && !is_blank(text_[at])) ++at;
    return at;
  }
  int32_t window_start(int32_t at) const;
  // Where the tokenizer ends a word or number that starts at `at`: letters
  // and digits, joined by inner hyphens and full stops, apostrophes between
  // letters, and , : / between digits.
  int32_t word_end(int32_t at) const {
    for (int32_t i = at;; ++i) {
      while (i < to_ && is_alnum(text_[i])) ++i;
      if (i >= to_) return i;
      const char c = text_[i];
      const char next = i + 1 < to_ ? text_[i + 1] : '\0';
      const bool joined =
          ((c == '-' || c == '.') && is_alnum(next)) ||
          ((c == '\'' || byte(c) == 0x92) && lang::is_letter(text_[i - 1]) &&
           lang::is_letter(next)) ||
          ((c == ',' || c == ':' || c == '/') && is_digit(text_[i - 1]) && is_digit(next));
      if (!joined) return i;
    }
  }
  int32_t window_end(int32_t at) const;

  std::string_view text_;  // the whole text of the call
  int32_t from_;
  int32_t to_;
  const lang::Language* language_;
  int32_t language_code_;
  void* tokenizer_;
  void* morph_;
  bool whole_;  // the tokenizer has read (or is to read) the paragraph whole
  Scratch* scratch_;
  std::vector<Piece>& tokens_;
  // Per token: whether around_marks looks at it (all of a whole paragraph),
  // and whether the token before it is its neighbour in the text (not the
  // last of another stretch the tokenizer read).
  std::vector<bool>& visit_;
  std::vector<bool>& joined_;
  std::vector<Line>& lines_;
  // The list labels that start a word (inline_lists pairs them).
  std::vector<Label>& labels_;
  std::map<int32_t, Reason> ends_;
  std::vector<Removal>& removed_;
  int32_t first_label_ = INT32_MAX;  // where the first item inline_lists saw starts
  // Per token: whether it stands first on its line, and whether it stands
  // inside a quotation (the last quotation mark before it opens one: a blank
  // before it, a word glued after it).
  std::vector<bool>& line_first_;
  std::vector<bool>& quoted_;
  int32_t quote_seen_;  // quoted() has read the bytes before this
  bool quote_open_ = false;
  // Per line: whether it starts with a list label, a numbered one, or a
  // bullet alone (which may as well be a dash in running prose).
  std::vector<bool>& label_line_;
  std::vector<bool>& numbered_line_;
  std::vector<bool>& bullet_line_;
};

Paragraph::Paragraph(std::string_view text, int32_t from, int32_t to,
                     const lang::Language* language, int32_t language_code, void* tokenizer,
                     void* morph, std::span<const int32_t> faithful_ends, bool whole,
                     Scratch* scratch)
    : text_(text),
      from_(from),
      to_(to),
      language_(language),
      language_code_(language_code),
      tokenizer_(tokenizer),
      morph_(morph),
      whole_(whole),
      scratch_(scratch),
      tokens_(scratch->tokens),
      visit_(scratch->visit),
      joined_(scratch->joined),
      lines_(scratch->lines),
      labels_(scratch->labels),
      removed_(scratch->removed),
      line_first_(scratch->line_first),
      quoted_(scratch->quoted),
      quote_seen_(from),
      label_line_(scratch->label_line),
      numbered_line_(scratch->numbered_line),
      bullet_line_(scratch->bullet_line) {
  tokens_.clear();
  visit_.clear();
  joined_.clear();
  lines_.clear();
  labels_.clear();
  removed_.clear();
  for (const int32_t end : faithful_ends) {
    if (end <= from_ || end > to_ + 1) continue;
    const int32_t trimmed = trim_back(std::min(end, to_));
    if (trimmed > from_) ends_.emplace(trimmed, Reason::rules);
  }

  // The line feeds the caller found when it looked for the paragraph's end.
  const std::vector<int32_t>& feeds = scratch_->feeds;
  size_t feed = 0;
  for (int32_t k = from_; k < to_;) {
    while (feed < feeds.size() && feeds[feed] < k) ++feed;
    const int32_t e = feed < feeds.size() && feeds[feed] < to_ ? feeds[feed] : to_;
    int32_t s = k;
    while (s < e && is_blank(text_[s])) ++s;
    int32_t t = e;
    while (t > s && is_blank(text_[t - 1])) --t;
    if (t > s) lines_.push_back({s, t, Piece{}, false});
    k = e + 1;
  }
  label_line_.assign(lines_.size(), false);
  numbered_line_.assign(lines_.size(), false);
  bullet_line_.assign(lines_.size(), false);

  // The labels that start a word, for inline lists: only a word that ends
  // in "." or ")" can be one.
  // (The full stops are kept for read_tokens.)
  std::vector<int32_t>& stops = scratch_->stops;
  stops.clear();
  for (const char last : {'.', ')'})
    for (int32_t k = find_byte(text_, from_, to_, last); k < to_;
         k = find_byte(text_, k + 1, to_, last)) {
      if (last == '.') stops.push_back(k);
      if (k + 1 < to_ && !is_blank(text_[k + 1])) continue;
      const int32_t start = chunk_start(k);
      Label label;
      if ((is_digit(text_[start]) || lang::is_letter(text_[start])) &&
          label_at(text_, start, to_, &label, true) && label.value > 0)
        labels_.push_back(label);
    }
  std::sort(labels_.begin(), labels_.end(),
            [](const Label& a, const Label& b) { return a.start < b.start; });

  if (!whole_) whole_ = needs_whole();
  if (whole_) read_whole();
}

// Whether a refinement may apply whose tests need every token of the
// paragraph, which the bytes tell cheaply: an inline list (two labels in a
// row), the time of a message ("08/16/2000").
bool Paragraph::needs_whole() const {
  for (size_t k = 1; k < labels_.size(); ++k) {
    const Label& before = labels_[k - 1];
    const Label& label = labels_[k];
    if (label.value == before.value + 1 && label.form == before.form &&
        label.letter == before.letter)
      return true;
  }
  for (int32_t k = find_byte(text_, from_, to_, '/'); k < to_;
       k = find_byte(text_, k + 1, to_, '/'))
    if (k > from_ && k + 1 < to_ && is_digit(text_[k - 1]) && is_digit(text_[k + 1])) return true;
  return false;
}

// Tokens of the text [start, end), its line feeds read as blanks.
void Paragraph::tokenize(int32_t start, int32_t end) {
  std::string& copy = scratch_->copy;
  copy.assign(text_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
  for (char& c : copy)
    if (c == '\n' || c == '\0') c = ' ';
  TokenList* list = nullptr;
  if (tokenizer_ != nullptr) {
    if (QaTokenizer_ProcessString(tokenizer_, copy.data(), &list, 0, 2) != 0) list = nullptr;
  } else {
    list = tokenize_char(nullptr, copy.data(), 0, language_code_, 2);
  }
  if (list == nullptr && !copy.empty()) throw std::bad_alloc();
  struct Free {
    TokenList* list;
    ~Free() {
      if (list != nullptr) freeTokenHandle(list);
    }
  } free_list{list};
  for (const ::Token* t = list != nullptr ? list->first : nullptr; t != nullptr; t = t->next) {
    const int32_t s = start + t->start;
    const int32_t e = start + t->end;
    if (e <= s || e > end) continue;
    tokens_.push_back({s, e, t->type, t->info != nullptr ? t->info->kind : 0, t->mark,
                       text_.substr(static_cast<size_t>(s), static_cast<size_t>(e - s))});
  }
}

void Paragraph::read_whole() {
  tokens_.clear();
  tokenize(from_, to_);
  visit_.assign(tokens_.size(), true);
  joined_.assign(tokens_.size(), true);
  mark_tokens();
  for (Line& l : lines_) {
    const size_t past = token_at(l.end);
    l.has_tail = past > token_at(l.start);
    if (l.has_tail) l.tail = tokens_[past - 1];
  }
}

// Which tokens stand first on their line, and (of a paragraph read whole)
// which inside a quotation.
void Paragraph::mark_tokens() {
  const size_t n = tokens_.size();
  line_first_.assign(n, false);
  for (size_t k = 0; k < n; ++k) line_first_[k] = at_line_start(tokens_[k].start);
  if (!whole_) return;
  quoted_.assign(n, false);
  bool open_quote = false;
  for (size_t k = 0; k < n; ++k) {
    const Piece& t = tokens_[k];
    quoted_[k] = open_quote;
    if (t.type == quotation_mark) {
      // A mark the language only opens or only closes says so itself
      // (French "\xab Pan Am \xbb," is spaced on both sides).
      const int side = t.text.size() == 1 ? quote_side(t.text[0]) : -1;
      if (side >= 0)
        open_quote = side == 1;
      else
        open_quote = (t.start == from_ || is_blank(text_[t.start - 1])) && k + 1 < n &&
                     tokens_[k + 1].start == t.end;
    }
  }
}

// Whether token i stands inside a quotation. Of a paragraph read in
// stretches, from its bytes: its quotation marks are the tokenizer's bytes
// but for an apostrophe between letters, which a word holds. Asked in text
// order, so the bytes are read once.
bool Paragraph::quoted(size_t i) {
  if (whole_) return quoted_[i];
  const int32_t at = tokens_[i].start;
  if (at < quote_seen_) quote_seen_ = from_, quote_open_ = false;
  for (int32_t q = quote_seen_; q < at; ++q) {
    const char c = text_[q];
    if (!is_quote_byte(c)) continue;
    const bool apostrophe = c == '\'' || byte(c) == 0x92;
    if (apostrophe && q > from_ && lang::is_letter(text_[q - 1]) && q + 1 < to_ &&
        lang::is_letter(text_[q + 1]))
      continue;
    const int side = quote_side(c);
    quote_open_ = side >= 0 ? side == 1
                            : (q == from_ || is_blank(text_[q - 1])) && q + 1 < to_ &&
                                  !is_blank(text_[q + 1]);
  }
  quote_seen_ = at;
  return quote_open_;
}

// Whether no refinement needs the tokens at the full stop at `at`: a sentence
// end before a capital after a word that is no initial or number, or a
// full stop within a sentence before no word or quotation.
bool Paragraph::plain_stop(int32_t at) const {
  if (at > from_ && is_closing_bracket(text_[at - 1])) return false;  // "word)." before a capital
  int32_t q = at + 1;
  while (q < to_ && is_closer(text_[q])) ++q;
  if (q >= to_) return true;
  if (!is_blank(text_[q])) return false;  // glued to what follows: "...", "3.5", "U.S."
  int32_t next = q;
  while (next < to_ && is_blank(text_[next])) ++next;
  if (next >= to_) return true;
  if (ends_.count(at) != 0) return false;
  const char after = text_[next];
  if (ends_.count(q) == 0) {
    // An abbreviation may close a sentence before a quotation, a title or a
    // capitalised word that starts sentences, a German number before a word
    // of a class; a sentence may begin in lower case after a mark on its line.
    if (is_quote_byte(after)) return false;
    if (!lang::is_letter(after)) return true;
    if (lang::is_lower(after))
      return std::memchr(text_.data() + q, '\n', static_cast<size_t>(next - q)) != nullptr;
    const int32_t e = word_end(next);
    if (e < to_ && text_[e] == '.') return false;  // an abbreviation, perhaps a title
    if (at > from_ && is_digit(text_[at - 1])) return false;
    return !starter(text_.substr(static_cast<size_t>(next), static_cast<size_t>(e - next)));
  }
  if (q > at + 1) return true;  // an end after a closer stays
  // A small word, an amount or a legal form after the end, an initial or a
  // number before it.
  if (lang::is_lower(after) || is_currency(after)) return false;
  if (lang::is_upper(after) && next + 1 < to_ && lang::is_upper(text_[next + 1])) return false;
  if (at > from_) {
    const char before = text_[at - 1];
    if (is_digit(before)) return false;
    if (lang::is_upper(before) && (at - 1 == from_ || !lang::is_letter(text_[at - 2])))
      return false;
  }
  return true;
}

// The last token of a line where its bytes tell it (a word of letters, or
// punctuation that is no part of a word); otherwise a stretch for the
// tokenizer to read, in `cores`.
void Paragraph::line_tail(Line* l, std::vector<int32_t>* cores) const {
  const int32_t start = chunk_start(l->end - 1);
  const char last = text_[l->end - 1];
  const auto piece = [&](int32_t s, int32_t type) {
    l->tail = {s, l->end, type,
               0, 0,      text_.substr(static_cast<size_t>(s), static_cast<size_t>(l->end - s))};
    l->has_tail = true;
  };
  // A word or number, after the quotation marks and brackets that open
  // before it (each a token of one byte).
  int32_t s = start;
  while (s < l->end && (is_quote_byte(text_[s]) || is_opening_bracket(text_[s]))) ++s;
  if (s < l->end && is_alnum(text_[s]) && word_end(s) == l->end) {
    piece(s, is_digit(text_[s]) ? number : lang::is_upper(text_[s]) ? capital_word : small_word);
    return;
  }
  // Punctuation, a symbol or a bracket, which no word holds; a full stop
  // that no refinement looks at keeps the end after it, and neither a mark
  // nor an abbreviation leads on.
  const bool kept_stop = last == '.' && ends_.count(l->end) != 0 && plain_stop(l->end - 1);
  const bool item = last == ')' && l->end - 2 >= l->start && text_[l->end - 2] == '.';
  if (kept_stop || (!is_alnum(last) && last != '.' && !item)) {
    piece(l->end - 1, 0);
    return;
  }
  cores->push_back(start);
  cores->push_back(l->end);
}

// Three words before the word at `at`, and more while the first of them
// ends in a full stop: it may be a part of an abbreviation of several parts,
// which the tokenizer reads with its neighbours.
int32_t Paragraph::window_start(int32_t at) const {
  for (int words = 1; words <= 12; ++words) {
    int32_t k = at;
    while (k > from_ && is_blank(text_[k - 1])) --k;
    if (k == from_) return from_;
    at = chunk_start(k);
    if (words >= 3 && text_[k - 1] != '.') return at;
  }
  return from_;
}

// Three words after the word that ends at `at`, and more while the last of
// them holds a full stop.
int32_t Paragraph::window_end(int32_t at) const {
  for (int words = 1; words <= 12; ++words) {
    int32_t k = at;
    while (k < to_ && is_blank(text_[k])) ++k;
    if (k == to_) return to_;
    at = chunk_end(k);
    if (words >= 3 && std::memchr(text_.data() + k, '.', static_cast<size_t>(at - k)) == nullptr)
      return at;
  }
  return to_;
}

// The word that holds `at` and the one before it, as a candidate: the word
// before a lone mark ("suck !", "word .") gives its verdict too.
void Paragraph::word_and_one_before(int32_t at, std::vector<int32_t>* cores) const {
  int32_t start = chunk_start(at);
  int32_t before = start;
  while (before > from_ && is_blank(text_[before - 1])) --before;
  if (before > from_) start = chunk_start(before);
  cores->push_back(start);
  cores->push_back(chunk_end(at));
}

// The places where unmarked_ends may add an end, for the languages whose
// options turn its tests on: every semicolon (whether one is of a series
// looks at the others of its sentence), every colon but between digits, and
// a short capitalised article after a word.
void Paragraph::unmarked_candidates(std::vector<int32_t>* cores) const {
  if (language_ == nullptr) return;
  const auto marks = [&](char mark) {
    for (int32_t k = find_byte(text_, from_, to_, mark); k < to_;
         k = find_byte(text_, k + 1, to_, mark)) {
      if (mark == ':' && k > from_ && k + 1 < to_ && is_digit(text_[k - 1]) &&
          is_digit(text_[k + 1]))
        continue;
      word_and_one_before(k, cores);
    }
  };
  if (language_->semicolon_before_capital || language_->semicolon_ends) marks(';');
  if (language_->colon_before_clause || language_->colon_before_quotation) marks(':');
  if (!language_->capital_article_starts) return;
  // What no word or number ends with: the word before an article.
  static constexpr ByteSet ends_no_word(".!?,;:)]}>\"\x93\x94\x84\xAB\xBB\x8B\x9B");
  for (int32_t p = from_ + 1; p < to_; ++p) {
    if (!lang::is_upper(text_[p]) || is_alnum(text_[p - 1])) continue;
    int32_t e = p;
    while (e < to_ && e - p <= 4 && lang::is_letter(text_[e])) ++e;
    if (e - p > 4) continue;
    int32_t before = p;
    while (before > from_ && is_blank(text_[before - 1])) --before;
    if (before == p || before == from_ || ends_no_word(text_[before - 1])) continue;
    // A word that stands alone is asked of the morphology at once.
    if ((e == to_ || is_blank(text_[e])) &&
        word_class(text_.substr(static_cast<size_t>(p), static_cast<size_t>(e - p))) !=
            QAL_MORPH_DETERMINER)
      continue;
    word_and_one_before(p, cores);
  }
}

void Paragraph::read_tokens() {
  if (whole_) return;
  // Each candidate as the stretch [start, end) of whole words whose tokens
  // around_marks looks at, or whose last token ends a line.
  std::vector<int32_t>& cores = scratch_->cores;
  cores.clear();
  for (const int32_t k : scratch_->stops) {
    if (!plain_stop(k)) word_and_one_before(k, &cores);
  }
  // A sentence may begin in lower case after "!" or "?" and a blank on its
  // line (after "." too, which the full stops above hold).
  for (const char mark : {'!', '?'})
    for (int32_t k = find_byte(text_, from_, to_, mark); k < to_;
         k = find_byte(text_, k + 1, to_, mark)) {
      int32_t e = k + 1;
      while (e < to_ && (text_[e] == '.' || text_[e] == '!' || text_[e] == '?')) ++e;
      int32_t w = e;
      while (w < to_ && is_blank(text_[w]) && text_[w] != '\n') ++w;
      if (w > e && w < to_ && lang::is_lower(text_[w])) word_and_one_before(k, &cores);
    }
  for (size_t k = 0; k + 1 < lines_.size(); ++k) line_tail(&lines_[k], &cores);
  unmarked_candidates(&cores);
  if (cores.empty()) return;

  std::vector<std::pair<int32_t, int32_t>>& spans = scratch_->spans;
  spans.clear();
  for (size_t k = 0; k < cores.size(); k += 2) spans.emplace_back(cores[k], cores[k + 1]);
  std::sort(spans.begin(), spans.end());
  std::vector<Window>& windows = scratch_->windows;
  windows.clear();
  for (size_t k = 0; k < spans.size(); ++k) {
    const int32_t start = window_start(spans[k].first);
    const int32_t end = window_end(spans[k].second);
    if (!windows.empty() && start <= windows.back().end) {
      windows.back().end = std::max(windows.back().end, end);
      windows.back().last_core = k + 1;
    } else {
      windows.push_back({start, end, k, k + 1});
    }
  }
  int64_t read = 0;
  for (const Window& w : windows) read += w.end - w.start;
  if (2 * read > to_ - from_) {
    // Most of it: one call over the paragraph costs less.
    whole_ = true;
    read_whole();
    return;
  }
  for (const Window& w : windows) {
    const size_t first = tokens_.size();
    tokenize(w.start, w.end);
    // Cores are in order of their starts; a token is visited inside any.
    size_t core = w.first_core;
    int32_t reach = INT32_MIN;
    for (size_t k = first; k < tokens_.size(); ++k) {
      const int32_t at = tokens_[k].start;
      while (core < w.last_core && spans[core].first <= at)
        reach = std::max(reach, spans[core++].second);
      visit_.push_back(at < reach);
      joined_.push_back(k != first);
    }
  }
  mark_tokens();
  for (size_t k = 0; k + 1 < lines_.size(); ++k) {
    Line& l = lines_[k];
    if (l.has_tail) continue;
    const size_t past = token_at(l.end);
    l.has_tail = past > 0 && tokens_[past - 1].start >= l.start;
    if (l.has_tail) l.tail = tokens_[past - 1];
  }
}

// List labels at a line start ("1. Open", "\x95 9. Sign", "C. The third"):
// the label belongs to its item.
void Paragraph::list_labels() {
  for (size_t k = 0; k < lines_.size(); ++k) {
    int32_t at = lines_[k].start;
    const bool bulleted = bullet(text_[at]) && at + 1 < to_ && is_blank(text_[at + 1]);
    if (bulleted) {
      ++at;
      while (at < lines_[k].end && is_blank(text_[at])) ++at;
    }
    Label label;
    if (label_at(text_, at, lines_[k].end, &label)) {
      remove_after(label);
      label_line_[k] = true;
      numbered_line_[k] = label.value >= 0;
    } else if (bulleted) {
      bullet_line_[k] = true;
    }
  }
}

// Inline lists: "1.) The first 2.) The second", "a. Red b. Blue", "\x95 9.
// Nine \x95 10. Ten": an end before each label that goes on from the one
// before (before its bullet, if it has one), none after it.
void Paragraph::inline_lists() {
  struct Item {
    Label label;
    int32_t lead;  // where the item starts: its bullet, or its label
    size_t token;  // the label's first token
  };
  const size_t n = tokens_.size();
  std::vector<Item> items;
  for (const Label& label : labels_) {
    int32_t lead = label.start;
    const int32_t k = trim_back(label.start);
    if (k > from_ && bullet(text_[k - 1]) && (k - 1 == from_ || is_blank(text_[k - 2])))
      lead = k - 1;
    items.push_back({label, lead, whole_ ? token_at(label.start) : 0});
    first_label_ = std::min(first_label_, lead);
  }
  // (Two labels in a row have had the paragraph read whole.)
  if (!whole_) return;
  for (size_t k = 1; k < items.size(); ++k) {
    const Item& before = items[k - 1];
    const Item& item = items[k];
    const Label& label = item.label;
    if (label.value != before.label.value + 1 || label.form != before.label.form ||
        label.letter != before.label.letter)
      continue;
    // Words between the labels, a capital after the second and, after
    // letters, after the first too ("A. B. Miller" holds initials, "items
    // 1) and 2) above" no list).
    const size_t first_after = token_at(before.label.end);
    const size_t after = token_at(label.end);
    if (first_after >= item.token || after >= n || tokens_[after].type != capital_word) continue;
    const int32_t first_type = tokens_[first_after].type;
    if (first_type != capital_word && (label.letter != 0 || first_type != small_word)) continue;
    remove_after(before.label);
    remove_after(label);
    if (!at_line_start(item.lead)) {
      remove(item.lead + 1, label.start, Reason::list_label);
      add(trim_back(item.lead), Reason::list_label);
    }
  }
}

// An emoticon after a sentence closes it ("Hope you find out soon :) you
// should ..."): it belongs to the sentence before it.
void Paragraph::emoticons() {
  // (Each adds at most its own end, which no other one looks at: the order
  // of the two passes does not matter.)
  for (const char eyes : {':', ';'})
    for (int32_t k = find_byte(text_, from_, to_, eyes); k < to_;
         k = find_byte(text_, k + 1, to_, eyes)) {
      if (k > from_ && !is_blank(text_[k - 1])) continue;
      int32_t e = k + 1;
      if (e < to_ && text_[e] == '-') ++e;
      const int32_t face = e;
      while (e < to_ && (text_[e] == ')' || text_[e] == '(' || text_[e] == 'D' || text_[e] == 'P'))
        ++e;
      if (e == face || e - face > 3 || e >= to_ || !is_blank(text_[e])) continue;
      int32_t next = e;
      while (next < to_ && is_blank(text_[next])) ++next;
      if (next < to_ && !has_end(e, next)) add(e, Reason::emoticon);
    }
}

// The date and time of a message header ("Scott Neal 08/16/2000 03:48 PM
// John, ..."): its own line, which flattened mail leaves inline.
void Paragraph::timestamps() {
  const size_t n = tokens_.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    size_t k = i;
    if (!is_date(tokens_[k].text) || k + 1 >= n || !is_time(tokens_[k + 1].text)) continue;
    ++k;
    if (k + 1 < n && is_meridiem(tokens_[k + 1].text)) ++k;
    if (k + 1 >= n) continue;
    const Piece& next = tokens_[k + 1];
    if (next.type == small_word || next.type == capital_word || next.type == quotation_mark)
      add(tokens_[k].end, Reason::timestamp);
    if (i >= 1 && tokens_[i - 1].type != small_word && tokens_[i - 1].type != sentence_mark &&
        tokens_[i - 1].text != "," && tokens_[i - 1].end < tokens_[i].start)
      add(tokens_[i - 1].end, Reason::timestamp);
  }
}

// The ends at sentence marks and abbreviations: each token with what
// follows it, the ends the rules missed added, the wrong ones taken away.
void Paragraph::around_marks() {
  const size_t n = tokens_.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    if (!visit_[i]) continue;
    const int32_t end = end_after(i);
    const size_t next = end == tokens_[i].end ? i + 1 : token_at(end);
    if (next >= n) continue;
    if (has_end(end, tokens_[next].start))
      remove_after(i, end, next);
    else
      add_after(i, end, next);
  }
}

// Ends the rules missed after token i, which ends at `end`, before token
// `next`.
void Paragraph::add_after(size_t i, int32_t end, size_t next) {
  const size_t n = tokens_.size();
  const Piece& t = tokens_[i];
  const Piece& u = tokens_[i + 1];
  const Piece& after = tokens_[next];

  // An abbreviation that may close a sentence, before a sentence starter,
  // a personal title ("U.S. Rep. Hill" names an office of the country) or
  // an opening quotation mark with a capital after it.
  if (t.type == abbreviation && t.kind == kind_abbreviation && t.mark != 0 &&
      letter_count(t.text) >= 2 && after.start > end) {
    bool closes = after.type == capital_word && starter(after.text);
    closes = closes || (after.type == abbreviation && after.kind == kind_title &&
                        letter_count(after.text) <= 3);
    if (!closes && opens_quotation(after) && next + 1 < n) {
      const Piece& quoted = tokens_[next + 1];
      closes = quoted.start == after.end && lang::is_upper(quoted.text[0]);
    }
    if (closes) add(end, Reason::closing_abbreviation);
  }

  // "word)." before a capital: the rules' verification stops at an
  // abbreviation before the bracket and never sees the full stop.
  if (t.type == closing_bracket && u.type == sentence_mark && u.text == "." && u.start == t.end &&
      i >= 1 && tokens_[i - 1].end == t.start) {
    const int32_t stop = end_after(i + 1);
    const size_t k = token_at(stop);
    if (k < n && tokens_[k].start > stop && tokens_[k].type == capital_word &&
        !has_end(stop, tokens_[k].start))
      add(stop, Reason::closer_after_word);
  }

  // A sentence begun in lower case after a word and "!", "?" or ".", on
  // the same line ("Site made! and it seems", "if anyone is interested.
  // jill finishes"): not after an interjection ("Oh! how"), an abbreviation,
  // inside a quotation, or before a conjunction that goes on with the
  // sentence.
  if (u.type == sentence_mark && i + 2 < n && t.type == small_word && letter_count(t.text) >= 2 &&
      !quoted(i)) {
    const Piece& w = tokens_[i + 2];
    const int32_t stop = u.end;
    const bool exclaims = u.text.find_first_not_of("!?") == std::string_view::npos;
    // (A full stop glued to its word; an exclamation may stand apart, "suck !".)
    const bool glued = u.start == t.end || (exclaims && u.start == t.end + 1);
    const bool full_stop = u.text == "." && letter_count(t.text) >= 3 && !small_words_continue();
    const bool same_line =
        w.start > stop &&
        std::memchr(text_.data() + stop, '\n', static_cast<size_t>(w.start - stop)) == nullptr;
    if (glued && same_line && w.type == small_word && lang::is_lower(w.text[0]) &&
        (exclaims || full_stop) && language_ != nullptr && !coordinator(w.text) &&
        !has_end(stop, w.start)) {
      const int c = word_class(t.text);
      // An unknown word is no abbreviation when it is long ("cockerspaniel").
      const bool plain_word = (c >= 0 || letter_count(t.text) >= 6) &&
                              c != QAL_MORPH_INTERJECTION && c != QAL_MORPH_ABBREVIATION;
      if (plain_word) add(stop, Reason::small_start);
    }
  }

  // A small German number before a pronoun, an article or a preposition
  // ends a sentence ("Golf 8. Er").
  const bool at_label = line_first_[i] && is_digit(t.text[0]);
  if (ordinals() && !at_label && i >= 1 && tokens_[i - 1].type == capital_word &&
      tokens_[i - 1].end < t.start) {
    const std::string_view s = t.text;
    if (s.size() >= 2 && s.size() <= 3 && s.back() == '.' && is_digit(s[0]) &&
        is_digit(s[s.size() - 2]) && after.type == capital_word && after.start > end &&
        (starter(after.text) || function_class(word_class(after.text))))
      add(end, Reason::ordinal);
  }
}

// Ends of the rules to take away after token i, which ends at `end`,
// before token `next`.
void Paragraph::remove_after(size_t i, int32_t end, size_t next) {
  const Piece& t = tokens_[i];
  const Piece& after = tokens_[next];
  // The word before an end at a full stop: the token itself when it holds
  // the stop, or the word right before a lone "." token.
  std::string_view word;
  bool listed_abbreviation = false;
  if (t.type == abbreviation && t.text.back() == '.') {
    word = t.text.substr(0, t.text.size() - 1);
    listed_abbreviation = t.kind == kind_abbreviation || t.kind == kind_title;
  } else if (t.type == sentence_mark && t.text == "." && i >= 1 && tokens_[i - 1].end == t.start &&
             (tokens_[i - 1].type == small_word || tokens_[i - 1].type == capital_word ||
              tokens_[i - 1].type == number)) {
    word = tokens_[i - 1].text;
  } else {
    return;
  }
  if (end != t.end) return;  // a quotation or bracket closed after the stop
  if (line_first_[i] && is_digit(t.text[0])) return;  // a list label

  // A small word, a legal form or an amount after an abbreviation: the
  // sentence goes on ("Cos. for", "Co. KG", "Bio. $"). Where sentences
  // begin with a capital, after any full stop ("resp. für").
  const bool small =
      after.type == small_word && lang::is_lower(after.text[0]) && !lower_starter(after.text);
  if (small_words_continue() && t.type == sentence_mark && small) {
    remove(end, after.start, Reason::small_word_after);
    return;
  }
  const bool initial = word.size() == 1 && lang::is_upper(word[0]);
  bool abbreviation_like = listed_abbreviation && !initial;
  if (!abbreviation_like && !word.empty() && lang::is_letter(word[0]) &&
      letter_count(word) == word.size() && word.size() <= 4) {
    const int c = word_class(word);
    abbreviation_like = c < 0 || c == QAL_MORPH_ABBREVIATION ||
                        (lang::is_upper(word[0]) && word.size() > 1 && c != QAL_MORPH_NAME &&
                         c != QAL_MORPH_PROPER && !all_capitals(word) && c != QAL_MORPH_PRONOUN);
  }
  if (abbreviation_like) {
    const bool legal_form = listed_abbreviation && after.type == capital_word &&
                            after.text.size() >= 2 && after.text.size() <= 4 &&
                            all_capitals(after.text) && !starter(after.text);
    const bool amount = after.text.size() == 1 && is_currency(after.text[0]);
    if (small || legal_form || amount) {
      remove(end, after.start, Reason::small_word_after);
      return;
    }
  }

  // An initial between a given name and a surname ("Peter W. May"); not
  // I, V or X, which after a name are as often its number ("Henry V.").
  if (initial && std::strchr("IVX", word[0]) == nullptr && t.type == abbreviation && i >= 1 &&
      tokens_[i - 1].type == capital_word && after.type == capital_word && !starter(after.text)) {
    const int given = word_class(tokens_[i - 1].text);
    const int surname = word_class(after.text);
    if ((given == QAL_MORPH_NAME || given < 0) && surname != QAL_MORPH_PRONOUN &&
        surname != QAL_MORPH_DETERMINER) {
      remove(end, after.start, Reason::middle_initial);
      return;
    }
  }

  // An initial after a preposition, an article or a conjunction, before a
  // surname ("grazie a G. Love", "with J. Smith"): a sentence hardly ends
  // with a letter after a word that leads on.
  if (initial && t.type == abbreviation && i >= 1 && tokens_[i - 1].type == small_word &&
      function_class(word_class(tokens_[i - 1].text)) &&
      word_class(tokens_[i - 1].text) != QAL_MORPH_PRONOUN && after.type == capital_word &&
      !starter(after.text) && !function_class(word_class(after.text))) {
    remove(end, after.start, Reason::middle_initial);
    return;
  }

  // A German ordinal before a noun ("ihren 100. Geburtstag"), only after an
  // article or a word that holds one: a number that closes a sentence may
  // precede a noun too ("stieg auf 120. Helfer suchen").
  if (ordinals() && !word.empty() && word.size() <= 3 &&
      word.find_first_not_of("0123456789") == std::string_view::npos &&
      after.type == capital_word && !starter(after.text)) {
    const int c = word_class(after.text);
    const size_t number_index = t.type == abbreviation ? i : i - 1;
    if (number_index >= 1 && ordinal_lead(number_index - 1) && (c == QAL_MORPH_NOUN || c < 0))
      remove(end, after.start, Reason::ordinal);
  }
}

// Ends with no full stop before them, where the language's writing shows
// them (the options of its descriptor): a capital after a semicolon (in
// Italian any word), a clause or a quotation after a colon, a capitalised
// article after a word.
void Paragraph::unmarked_ends() {
  if (language_ == nullptr ||
      !(language_->semicolon_before_capital || language_->semicolon_ends ||
        language_->colon_before_clause || language_->colon_before_quotation ||
        language_->capital_article_starts))
    return;
  const size_t n = tokens_.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    const Piece& t = tokens_[i];
    const Piece& after = tokens_[i + 1];
    if (!joined_[i + 1] || after.start == t.end || quoted(i + 1) || has_end(t.end, after.start))
      continue;
    const bool capital = after.type == capital_word && lang::is_upper(after.text[0]);
    // The word after `after`, when it is glued to it (an opening mark's
    // first word) or stands apart from it.
    const Piece* next = i + 2 < n && joined_[i + 2] ? &tokens_[i + 2] : nullptr;
    const bool glued_capital =
        next != nullptr && next->start == after.end && lang::is_upper(next->text[0]);
    // Or a quotation, a question or an exclamation that opens before one
    // ("; \xbfC\xf3mo es").
    const bool opens_capital =
        (opens_quotation(after) || after.text == "\xbf" || after.text == "\xa1") && glued_capital;
    // A name after a semicolon may go on with the sentence ("en Madrid;
    // Pedro, en Roma"), as may an acronym; a word written small elsewhere
    // does not.
    const int after_class = capital ? word_class(after.text) : -1;
    const bool name = after_class == QAL_MORPH_NAME || after_class == QAL_MORPH_PROPER ||
                      (all_capitals(after.text) && after.text.size() > 1);
    if (language_->semicolon_before_capital && t.text == ";" &&
        ((capital && !name) || opens_capital) && !in_series(i))
      add(t.end, Reason::clause_mark);
    if (language_->semicolon_ends && t.text == ";" && after.type == small_word)
      add(t.end, Reason::clause_mark);
    if (language_->colon_before_clause && t.text == ":" && after.type == small_word) {
      const int c = word_class(after.text);
      if (c == QAL_MORPH_PRONOUN || c == QAL_MORPH_AUXILIARY || c == QAL_MORPH_VERB ||
          c == QAL_MORPH_PARTICLE)
        add(t.end, Reason::clause_mark);
    }
    // ("afirmou: \xabVamos"): the quoted sentence begins with a capital.
    if (language_->colon_before_quotation && t.text == ":" && opens_quotation(after) &&
        glued_capital)
      add(t.end, Reason::clause_mark);
    // A headline that runs on into its text ("presa ao cinto do carro Vera",
    // "Mulher morre no rio O acidente"): after a word that is no article,
    // preposition, conjunction or pronoun ("de O Globo"), an article (a
    // short determiner) with a word after it; not a letter in a list ("A e
    // B").
    if (language_->capital_article_starts && capital && after.text.size() <= 4 &&
        !all_capitals(after.text.substr(1)) &&
        (t.type == small_word || t.type == capital_word || t.type == number) && next != nullptr &&
        next->start > after.end && (next->type == small_word || next->type == capital_word) &&
        !coordinator(next->text) && !function_class(word_class(t.text)) &&
        word_class(after.text) == QAL_MORPH_DETERMINER)
      add(t.end, Reason::unmarked_headline);
  }
}

// Hard-wrapped prose: lines of about one width that run on; or lines of no
// great width that mostly run on in lower case ("It was a cold\nnight in
// the city.").
bool Paragraph::wrapped_prose() const {
  int32_t width = 0;
  for (const Line& l : lines_) width = std::max(width, l.end - l.start);
  size_t similar = 0;
  size_t runs_on = 0;
  size_t open = 0;
  size_t small_after_open = 0;
  const size_t breaks = lines_.size() - 1;
  for (size_t k = 0; k < breaks; ++k) {
    const Line& l = lines_[k];
    const std::string_view s = line_text(l);
    if (10 * (l.end - l.start) >= 6 * width) ++similar;
    const char last = s.back();
    const bool small_after = lang::is_lower(text_[lines_[k + 1].start]);
    // (Only whether any line runs on counts.)
    if (small_after || last == ',' || last == ';' || last == '-' || (runs_on == 0 && wrap_word(l)))
      ++runs_on;
    if (!ends_with_mark(s)) {
      ++open;
      if (small_after && !label_line_[k + 1]) ++small_after_open;
    }
  }
  const bool one_width = width >= 30 && width <= 110 && 10 * similar >= 8 * breaks &&
                         (runs_on > 0 || (width >= 50 && 2 * open >= breaks &&
                                          ends_with_mark(line_text(lines_.back()))));
  return one_width || (width <= 80 && 10 * similar >= 8 * breaks && 2 * small_after_open > breaks);
}

void Paragraph::line_breaks(LineBreaks policy) {
  if (lines_.size() < 2 || policy == LineBreaks::never) return;
  const bool wrapped = policy == LineBreaks::automatic && wrapped_prose();
  for (size_t k = 0; k + 1 < lines_.size(); ++k) {
    const Line& l = lines_[k];
    bool end = true;
    if (policy == LineBreaks::automatic) {
      const std::string_view s = line_text(l);
      // In wrapped prose only a numbered item after a finished line starts
      // anew: a letter may be an initial ("Prince\nK."), a dash a dash.
      const bool item_follows =
          wrapped ? numbered_line_[k + 1] && (ends_with_mark(s) || s.back() == ':')
                  : label_line_[k + 1] || bullet_line_[k + 1];
      end = !wrapped || item_follows;
      if (!end) continue;
      // A title, a word that leads on, or a long clause before a comma
      // keeps the sentence going over the break.
      const Piece* w = last_word(l);
      if (w != nullptr && w->type == abbreviation && (w->kind == kind_title || w->mark == 0))
        end = false;
      if (end && !item_follows && wrap_word(l)) end = false;
      if (s.size() >= 2 && s.back() == '-' && lang::is_letter(s[s.size() - 2])) end = false;
      if ((s.back() == ',' || s.back() == ';') && clause_words(since_last_end(l)) > 3) end = false;
    }
    if (end) add(l.end, Reason::line_break);
  }
}

int32_t Paragraph::final_before(LineBreaks policy, int32_t known) const {
  // The faithful ends are known up to `known`, and a decision looks at the
  // word after an end (complete: another token follows it) and at the first
  // letter of the one after that ("Calif. \"The"); at four after it for the
  // time of a message ("Neal 08/16/2000 03:48 PM John"). The tokens of the
  // last word may all still change with the bytes to come ("No." that turns
  // out to be "No.boi"), even after blanks, with the word after them ("No."
  // that a number after it makes an abbreviation): the word after an end
  // must come before it.
  const size_t n = tokens_.size();
  int32_t last_start = to_;
  while (last_start > from_ && is_blank(text_[last_start - 1])) --last_start;
  while (last_start > from_ && !is_blank(text_[last_start - 1])) --last_start;
  const size_t open_from = std::min(token_at(last_start), n > 0 ? n - 1 : 0);
  int32_t limit = std::min(known + 1, open_from >= 1 ? tokens_[open_from - 1].start : from_);
  for (size_t k = n > 5 ? n - 5 : 0; k < n; ++k)
    if (is_date(tokens_[k].text) || is_time(tokens_[k].text))
      limit = std::min(limit, n > 5 ? tokens_[n - 5].start : from_);
  limit = std::min(limit, first_label_);
  // A headline's end looks at the whole second word after it; a semicolon
  // after the last final end waits for the end after it (in_series).
  if (language_ != nullptr && language_->capital_article_starts && n >= 3)
    limit = std::min(limit, tokens_[n - 3].start);
  if (language_ != nullptr && language_->semicolon_before_capital) {
    // (Not an end at a semicolon itself, which a second one takes away.)
    auto after = ends_.lower_bound(limit);
    while (after != ends_.begin() && std::prev(after)->second == Reason::clause_mark) --after;
    const int32_t last_end = after == ends_.begin() ? from_ : std::prev(after)->first;
    for (size_t k = token_at(last_end); k < n; ++k)
      if (tokens_[k].text == ";") {
        limit = std::min(limit, tokens_[k].start);
        break;
      }
  }
  // Auto decides the line breaks of a paragraph from all of its lines: one
  // where no end stands yet waits.
  if (policy == LineBreaks::automatic)
    for (size_t k = 0; k < lines_.size(); ++k) {
      const Line& l = lines_[k];
      const bool breaks =
          k + 1 < lines_.size() ||
          std::memchr(text_.data() + l.end, '\n', static_cast<size_t>(to_ - l.end)) != nullptr;
      if (breaks && ends_.count(l.end) == 0) {
        limit = std::min(limit, l.end);
        break;
      }
    }
  return std::max(limit, from_);
}

void Paragraph::write(std::vector<End>* out, std::vector<Removal>* removed, int32_t limit) const {
  for (const auto& [offset, reason] : ends_)
    if (offset < limit && (out->empty() || out->back().offset < offset))
      out->push_back({offset, reason});
  for (const Removal& removal : removed_)
    if (removal.offset < limit) removed->push_back(removal);
}

}  // namespace

void Refiner::refine(std::string_view text, std::span<const int32_t> faithful_ends,
                     LineBreaks policy, bool complete, Result* result,
                     int32_t faithful_known) const {
  result->ends.clear();
  result->removed.clear();
  if (text.size() > static_cast<size_t>(INT32_MAX) - 1)
    throw std::length_error("a text of 2 GiB or more");
  const auto size = static_cast<int32_t>(text.size());
  const int32_t known = faithful_known < 0 || complete ? size : std::min(faithful_known, size);
  // Each paragraph looks up its own ends, so they are put in order once.
  std::vector<int32_t> sorted(faithful_ends.begin(), faithful_ends.end());
  if (!std::is_sorted(sorted.begin(), sorted.end())) std::sort(sorted.begin(), sorted.end());
  const std::span<const int32_t> ends(sorted);
  const auto cap = static_cast<int32_t>(paragraph_cap);
  Scratch scratch;
  if (language_ != nullptr)
    for (const char* b = language_->list_bullets; *b != '\0'; ++b) scratch.bullets[byte(*b)] = true;
  int32_t released = 0;
  int32_t from = 0;
  while (from < size && is_blank(text[from])) ++from;
  while (from < size) {
    // The paragraph runs to the first line feed of the next empty line (what
    // lies beyond the cap is not looked at).
    const int32_t scan_end = size - from > cap ? from + cap + 1 : size;
    int32_t to = scan_end;
    int32_t next = scan_end;
    scratch.feeds.clear();
    for (int32_t k = find_byte(text, from, scan_end, '\n'); k < scan_end;
         k = find_byte(text, k + 1, scan_end, '\n')) {
      scratch.feeds.push_back(k);
      int32_t j = k + 1;
      while (j < size && text[j] != '\n' && is_blank(text[j])) ++j;
      if (j < size && text[j] == '\n') {
        to = k;
        next = j;
        break;
      }
    }
    // A paragraph that more text or the faithful ends still to come can
    // change is open.
    const bool open = (to == size && !complete) || to > known;
    bool cut = false;
    if (to - from > static_cast<int32_t>(paragraph_cap) &&
        known >= from + static_cast<int32_t>(paragraph_cap)) {
      // Too long to look at whole: cut at the last faithful end before the
      // cap, or else at a line break, or else at the cap.
      const int32_t limit = from + static_cast<int32_t>(paragraph_cap);
      int32_t at = -1;
      const auto* last = std::upper_bound(ends.data(), ends.data() + ends.size(), limit);
      if (last != ends.data() && last[-1] > from) at = last[-1];
      if (at < 0)
        for (int32_t k = limit; k > from && at < 0; --k)
          if (text[k - 1] == '\n') at = k;
      to = next = at > 0 ? at : limit;
      cut = true;
    }
    const auto* first_end = std::upper_bound(ends.data(), ends.data() + ends.size(), from);
    const auto* past_end = std::upper_bound(first_end, ends.data() + ends.size(), to + 1);
    // (A paragraph left open is read whole: what it may release looks at
    // its last tokens.)
    Paragraph paragraph(text, from, to, language_, language_code_, tokenizer_, morph_,
                        std::span<const int32_t>(first_end, past_end),
                        reading_ == Reading::whole_paragraphs || (open && !cut), &scratch);
    paragraph.list_labels();
    paragraph.inline_lists();
    paragraph.emoticons();
    paragraph.read_tokens();
    paragraph.timestamps();
    paragraph.around_marks();
    paragraph.unmarked_ends();
    if (open && !cut) {
      // The paragraph may go on: what is final in it goes out already, and
      // the next call starts at it again. (Before the line breaks are
      // decided, to see which ones auto has yet to decide.)
      released = paragraph.final_before(policy, known);
      paragraph.line_breaks(policy);
      paragraph.write(&result->ends, &result->removed, released);
      break;
    }
    paragraph.line_breaks(policy);
    paragraph.write(&result->ends, &result->removed);
    if (!cut && (to < size || complete)) {
      int32_t end = to;
      while (end > from && is_blank(text[end - 1])) --end;
      if (end > from && (result->ends.empty() || result->ends.back().offset < end))
        result->ends.push_back({end, Reason::paragraph});
    }
    from = next;
    while (from < size && is_blank(text[from])) ++from;
  }
  result->settled = std::min(from, size);
  result->released = std::max(result->settled, released);
  if (complete) result->settled = result->released = size;
}

}  // namespace refine
