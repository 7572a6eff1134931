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

bool is_blank(char c) {
  return c == ' ' || c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' ||
         byte(c) == 0xA0;
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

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
  size_t first_token;
  size_t last_token;  // one past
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
  if (letters > 1 && !is_roman(text.substr(at, letters))) return false;
  const int32_t body = k;
  if (k < limit && text[k] == '.') ++k;
  if (k < limit && text[k] == ')') ++k;
  if (k == body || (k < limit && !is_blank(text[k]))) return false;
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

Refiner::Refiner(int32_t language, void* tokenizer, void* morph)
    : language_code_(language),
      language_(lang::language_for(language)),
      tokenizer_(tokenizer),
      morph_(morph) {}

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
  while (k > 0 &&
         std::strchr("\"')]}\x94\x92\xAB\xBB\x93\x91\x84\x8B\x9B_*", line[k - 1]) != nullptr &&
         line[k - 1] != '\0')
    --k;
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

// One paragraph while it is refined: its tokens and lines, and its ends as
// they stand, the faithful ones first. Each refinement is a member.
class Paragraph {
 public:
  Paragraph(std::string_view text, int32_t from, int32_t to, const lang::Language* language,
            int32_t language_code, void* tokenizer, void* morph,
            std::span<const int32_t> faithful_ends);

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
  const Piece* last_word(const Line& l) const {
    return l.last_token > l.first_token ? &tokens_[l.last_token - 1] : nullptr;
  }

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
  bool bullet(char c) const {
    return language_ != nullptr && c != '\0' && std::strchr(language_->list_bullets, c) != nullptr;
  }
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

  std::string_view text_;  // the whole text of the call
  int32_t from_;
  int32_t to_;
  const lang::Language* language_;
  void* morph_;
  std::vector<Piece> tokens_;
  std::vector<Line> lines_;
  std::map<int32_t, Reason> ends_;
  std::vector<Removal> removed_;
  int32_t first_label_ = INT32_MAX;  // where the first item inline_lists saw starts
  // Per token: whether it stands first on its line, and whether it stands
  // inside a quotation (the last quotation mark before it opens one: a blank
  // before it, a word glued after it).
  std::vector<bool> line_first_;
  std::vector<bool> quoted_;
  // Per line: whether it starts with a list label, a numbered one, or a
  // bullet alone (which may as well be a dash in running prose).
  std::vector<bool> label_line_;
  std::vector<bool> numbered_line_;
  std::vector<bool> bullet_line_;
};

Paragraph::Paragraph(std::string_view text, int32_t from, int32_t to,
                     const lang::Language* language, int32_t language_code, void* tokenizer,
                     void* morph, std::span<const int32_t> faithful_ends)
    : text_(text), from_(from), to_(to), language_(language), morph_(morph) {
  for (const int32_t end : faithful_ends) {
    if (end <= from_ || end > to_ + 1) continue;
    const int32_t trimmed = trim_back(std::min(end, to_));
    if (trimmed > from_) ends_.emplace(trimmed, Reason::rules);
  }

  // Tokens of the paragraph, its line feeds read as blanks.
  std::string copy(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
  for (char& c : copy)
    if (c == '\n' || c == '\0') c = ' ';
  TokenList* list = nullptr;
  if (tokenizer != nullptr) {
    if (QaTokenizer_ProcessString(tokenizer, copy.data(), &list, 0, 2) != 0) list = nullptr;
  } else {
    list = tokenize_char(nullptr, copy.data(), 0, language_code, 2);
  }
  if (list == nullptr && !copy.empty()) throw std::bad_alloc();
  struct Free {
    TokenList* list;
    ~Free() {
      if (list != nullptr) freeTokenHandle(list);
    }
  } free_list{list};
  for (const ::Token* t = list != nullptr ? list->first : nullptr; t != nullptr; t = t->next) {
    const int32_t start = from_ + t->start;
    const int32_t end = from_ + t->end;
    if (end <= start || end > to_) continue;
    tokens_.push_back({start, end, t->type, t->info != nullptr ? t->info->kind : 0, t->mark,
                       text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start))});
  }

  for (int32_t k = from_; k < to_;) {
    int32_t e = k;
    while (e < to_ && text_[e] != '\n') ++e;
    int32_t s = k;
    while (s < e && is_blank(text_[s])) ++s;
    int32_t t = e;
    while (t > s && is_blank(text_[t - 1])) --t;
    if (t > s) lines_.push_back({s, t, token_at(s), token_at(t)});
    k = e + 1;
  }

  const size_t n = tokens_.size();
  line_first_.assign(n, false);
  quoted_.assign(n, false);
  bool open_quote = false;
  for (size_t k = 0; k < n; ++k) {
    const Piece& t = tokens_[k];
    line_first_[k] =
        k == 0 ? at_line_start(t.start)
               : std::memchr(text_.data() + tokens_[k - 1].end, '\n',
                             static_cast<size_t>(t.start - tokens_[k - 1].end)) != nullptr;
    quoted_[k] = open_quote;
    if (t.type == quotation_mark) {
      // A mark the language only opens or only closes says so itself
      // (French "\xab Pan Am \xbb," is spaced on both sides).
      const auto only = [&](const char* marks) {
        return marks != nullptr && t.text.size() == 1 && t.text[0] != '\0' &&
               std::strchr(marks, t.text[0]) != nullptr;
      };
      if (language_ != nullptr && only(language_->only_opening_quotes))
        open_quote = true;
      else if (language_ != nullptr && only(language_->only_closing_quotes))
        open_quote = false;
      else
        open_quote = (t.start == from_ || is_blank(text_[t.start - 1])) && k + 1 < n &&
                     tokens_[k + 1].start == t.end;
    }
  }
  label_line_.assign(lines_.size(), false);
  numbered_line_.assign(lines_.size(), false);
  bullet_line_.assign(lines_.size(), false);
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
  for (size_t i = 0; i < n; ++i) {
    const Piece& t = tokens_[i];
    if (!is_digit(t.text[0]) && !lang::is_letter(t.text[0])) continue;
    if (t.start > from_ && !is_blank(text_[t.start - 1])) continue;
    Label label;
    if (!label_at(text_, t.start, to_, &label, true) || label.value <= 0) continue;
    int32_t lead = label.start;
    const int32_t k = trim_back(label.start);
    if (k > from_ && bullet(text_[k - 1]) && (k - 1 == from_ || is_blank(text_[k - 2])))
      lead = k - 1;
    items.push_back({label, lead, i});
    first_label_ = std::min(first_label_, lead);
  }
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
  for (int32_t k = from_; k < to_; ++k) {
    if ((text_[k] != ':' && text_[k] != ';') || (k > from_ && !is_blank(text_[k - 1]))) continue;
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
      !quoted_[i]) {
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
    if (after.start == t.end || quoted_[i + 1] || has_end(t.end, after.start)) continue;
    const bool capital = after.type == capital_word && lang::is_upper(after.text[0]);
    // The word after `after`, when it is glued to it (an opening mark's
    // first word) or stands apart from it.
    const Piece* next = i + 2 < n ? &tokens_[i + 2] : nullptr;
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
    if (small_after || last == ',' || last == ';' || last == '-' || wrap_word(l)) ++runs_on;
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
      // A title, a word that leads on, or a long clause before a comma
      // keeps the sentence going over the break.
      const Piece* w = last_word(l);
      if (w != nullptr && w->type == abbreviation && (w->kind == kind_title || w->mark == 0))
        end = false;
      if (wrap_word(l) && !item_follows) end = false;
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
  // time of a message ("Neal 08/16/2000 03:48 PM John").
  const size_t n = tokens_.size();
  int32_t limit = std::min(known + 1, n >= 2 ? tokens_[n - 2].start : from_);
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
  int32_t released = 0;
  int32_t from = 0;
  while (from < size && is_blank(text[from])) ++from;
  while (from < size) {
    // The paragraph runs to the first line feed of the next empty line (what
    // lies beyond the cap is not looked at).
    const int32_t scan_end = size - from > cap ? from + cap + 1 : size;
    int32_t to = scan_end;
    int32_t next = scan_end;
    for (int32_t k = from; k < scan_end; ++k) {
      if (text[k] != '\n') continue;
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
    Paragraph paragraph(text, from, to, language_, language_code_, tokenizer_, morph_,
                        std::span<const int32_t>(first_end, past_end));
    paragraph.list_labels();
    paragraph.inline_lists();
    paragraph.emoticons();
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
