#include "refine/refine.h"

#include <algorithm>
#include <cstring>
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
    label->value = 0;
    for (int32_t i = at; i < body; ++i) label->value = label->value * 10 + (text[i] - '0');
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
  };
  const auto index = static_cast<size_t>(reason);
  return index < std::size(names) ? names[index] : "?";
}

// The state of one paragraph while it is refined.
struct Refiner::Paragraph {
  std::string_view text;  // the whole text of the call
  int32_t from;
  int32_t to;
  std::vector<Piece> tokens;
  std::vector<Line> lines;
  std::map<int32_t, Reason> ends;
  std::vector<Removal>* removed;

  // Past the token and the quotation marks and closing brackets glued to it.
  int32_t end_after(size_t i) const {
    while (i + 1 < tokens.size() && tokens[i + 1].start == tokens[i].end &&
           (tokens[i + 1].type == quotation_mark || tokens[i + 1].type == closing_bracket))
      ++i;
    return tokens[i].end;
  }
  // The first token at or after `offset`.
  size_t token_at(int32_t offset) const {
    return static_cast<size_t>(
        std::lower_bound(tokens.begin(), tokens.end(), offset,
                         [](const Piece& t, int32_t at) { return t.start < at; }) -
        tokens.begin());
  }
  bool has_end(int32_t first, int32_t last) const {
    const auto it = ends.lower_bound(first);
    return it != ends.end() && it->first <= last;
  }
  // Takes away every end in [first, last].
  void remove(int32_t first, int32_t last, Reason reason) {
    for (auto it = ends.lower_bound(first); it != ends.end() && it->first <= last;) {
      if (it->second == Reason::rules) removed->push_back({it->first, reason});
      it = ends.erase(it);
    }
  }
  void add(int32_t offset, Reason reason) {
    if (offset > from && offset <= to) ends.emplace(offset, reason);
  }
  int32_t trim_back(int32_t offset) const {
    while (offset > from && is_blank(text[offset - 1])) --offset;
    return offset;
  }
  bool at_line_start(int32_t offset) const {
    for (int32_t k = offset; k > from; --k) {
      if (text[k - 1] == '\n') return true;
      if (!is_blank(text[k - 1])) return false;
    }
    return true;
  }
};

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

}  // namespace

void Refiner::refine(std::string_view text, std::span<const int32_t> faithful_ends,
                     LineBreaks policy, bool complete, Result* result) const {
  result->ends.clear();
  result->removed.clear();
  if (text.size() > static_cast<size_t>(INT32_MAX) - 1)
    throw std::length_error("a text of 2 GiB or more");
  const auto size = static_cast<int32_t>(text.size());
  // Each paragraph looks up its own ends, so they are put in order once.
  std::vector<int32_t> sorted(faithful_ends.begin(), faithful_ends.end());
  if (!std::is_sorted(sorted.begin(), sorted.end())) std::sort(sorted.begin(), sorted.end());
  const std::span<const int32_t> ends(sorted);
  const auto cap = static_cast<int32_t>(paragraph_cap);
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
    const bool open = to == size && !complete;
    bool cut = false;
    if (to - from > static_cast<int32_t>(paragraph_cap)) {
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
    } else if (open) {
      break;
    }
    const auto* first_end = std::upper_bound(ends.data(), ends.data() + ends.size(), from);
    const auto* past_end = std::upper_bound(first_end, ends.data() + ends.size(), to + 1);
    refine_paragraph(text, static_cast<size_t>(from), static_cast<size_t>(to),
                     std::span<const int32_t>(first_end, past_end), policy, result);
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
  if (complete) result->settled = size;
}

void Refiner::refine_paragraph(std::string_view text, size_t from_byte, size_t to_byte,
                               std::span<const int32_t> faithful_ends, LineBreaks policy,
                               Result* result) const {
  Paragraph p{text,
              static_cast<int32_t>(from_byte),
              static_cast<int32_t>(to_byte),
              {},
              {},
              {},
              &result->removed};
  for (const int32_t end : faithful_ends) {
    if (end <= p.from || end > p.to + 1) continue;
    const int32_t trimmed = p.trim_back(std::min(end, p.to));
    if (trimmed > p.from) p.ends.emplace(trimmed, Reason::rules);
  }

  // Tokens of the paragraph, its line feeds read as blanks.
  std::string copy(text.substr(from_byte, to_byte - from_byte));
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
    const int32_t start = p.from + t->start;
    const int32_t end = p.from + t->end;
    if (end <= start || end > p.to) continue;
    p.tokens.push_back({start, end, t->type, t->info != nullptr ? t->info->kind : 0, t->mark,
                        text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start))});
  }

  // Lines.
  for (int32_t k = p.from; k < p.to;) {
    int32_t e = k;
    while (e < p.to && text[e] != '\n') ++e;
    int32_t s = k;
    while (s < e && is_blank(text[s])) ++s;
    int32_t t = e;
    while (t > s && is_blank(text[t - 1])) --t;
    if (t > s) p.lines.push_back({s, t, p.token_at(s), p.token_at(t)});
    k = e + 1;
  }

  const lang::Language* language = language_;
  const auto starter = [&](std::string_view word) {
    return language != nullptr &&
           (listed(language->starters, language->starter_count, word) ||
            listed(language->lower_starters, language->lower_starter_count, word));
  };
  const auto lower_starter = [&](std::string_view word) {
    return language != nullptr &&
           listed(language->lower_starters, language->lower_starter_count, word);
  };
  const auto opens_quotation = [&](const Piece& t) {
    return t.type == quotation_mark && language != nullptr && t.text.size() == 1 &&
           std::strchr(language->opening_quotes, t.text[0]) != nullptr && t.text[0] != '\0';
  };
  const auto starts_small = [&](const Piece& t) { return t.type == small_word; };
  const auto ordinal_lead = [&](size_t index) {
    if (index >= p.tokens.size() || p.tokens[index].type != small_word) return false;
    const std::string_view word = p.tokens[index].text;
    return word_class(morph_, word) == QAL_MORPH_DETERMINER ||
           listed(language->ordinal_leads, language->ordinal_lead_count, word);
  };
  const auto language_continues_small = [&] {
    return language != nullptr && language->small_words_continue;
  };
  const std::vector<Piece>& tokens = p.tokens;
  const size_t n = tokens.size();
  // Per token, in one pass: whether it stands first on its line, and whether
  // it stands inside a quotation (the last quotation mark before it opens
  // one: a blank before it, a word glued after it).
  std::vector<bool> line_first(n, false);
  std::vector<bool> quoted(n, false);
  {
    bool open_quote = false;
    for (size_t k = 0; k < n; ++k) {
      const Piece& t = tokens[k];
      line_first[k] =
          k == 0 ? p.at_line_start(t.start)
                 : std::memchr(text.data() + tokens[k - 1].end, '\n',
                               static_cast<size_t>(t.start - tokens[k - 1].end)) != nullptr;
      quoted[k] = open_quote;
      if (t.type == quotation_mark)
        open_quote = (t.start == p.from || is_blank(text[t.start - 1])) && k + 1 < n &&
                     tokens[k + 1].start == t.end;
    }
  }
  const auto in_quotation = [&](size_t index) { return quoted[index]; };

  // List labels at a line start: the label belongs to its item.
  // (A line that starts with a bullet alone, which may as well be a dash in
  // running prose, counts only where the lines are no wrapped prose.)
  std::vector<bool> label_line(p.lines.size(), false);
  std::vector<bool> bullet_line(p.lines.size(), false);
  std::vector<bool> numbered_line(p.lines.size(), false);
  for (size_t k = 0; k < p.lines.size(); ++k) {
    int32_t at = p.lines[k].start;
    bool bullet = false;
    if (language != nullptr && *language->list_bullets != '\0' &&
        std::strchr(language->list_bullets, text[at]) != nullptr && at + 1 < p.to &&
        is_blank(text[at + 1])) {
      bullet = true;
      ++at;
      while (at < p.lines[k].end && is_blank(text[at])) ++at;
    }
    Label label;
    if (label_at(text, at, p.lines[k].end, &label)) {
      int32_t next = label.end;
      while (next < p.to && is_blank(text[next])) ++next;
      p.remove(label.end, next, Reason::list_label);
      label_line[k] = true;
      numbered_line[k] = label.value >= 0;
    } else if (bullet) {
      bullet_line[k] = true;
    }
  }

  // Inline lists: "1.) The first 2.) The second", "a. Red b. Blue", "\x95 9.
  // Nine \x95 10. Ten": an end before each label that goes on from the one
  // before (before its bullet, if it has one), none after it.
  {
    struct Item {
      Label label;
      int32_t lead;  // where the item starts: its bullet, or its label
      size_t token;  // the label's first token
    };
    std::vector<Item> items;
    for (size_t i = 0; i < n; ++i) {
      const Piece& t = tokens[i];
      if (!is_digit(t.text[0]) && !lang::is_letter(t.text[0])) continue;
      if (t.start > p.from && !is_blank(text[t.start - 1])) continue;
      Label label;
      if (!label_at(text, t.start, p.to, &label, true) || label.value <= 0) continue;
      int32_t lead = label.start;
      int32_t k = p.trim_back(label.start);
      if (k > p.from && language != nullptr && *language->list_bullets != '\0' &&
          std::strchr(language->list_bullets, text[k - 1]) != nullptr &&
          (k - 1 == p.from || is_blank(text[k - 2])))
        lead = k - 1;
      items.push_back({label, lead, i});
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
      const size_t first_after = p.token_at(before.label.end);
      const size_t after = p.token_at(label.end);
      const int32_t first_type = tokens[first_after].type;
      if (first_after >= item.token || after >= n || tokens[after].type != capital_word ||
          (first_type != capital_word && (label.letter != 0 || first_type != small_word)))
        continue;
      for (const Label* l : {&before.label, &label}) {
        int32_t next = l->end;
        while (next < p.to && is_blank(text[next])) ++next;
        p.remove(l->end, next, Reason::list_label);
      }
      if (!p.at_line_start(item.lead)) {
        p.remove(item.lead + 1, label.start, Reason::list_label);
        p.add(p.trim_back(item.lead), Reason::list_label);
      }
    }
  }

  // An emoticon after a sentence closes it ("Hope you find out soon :) you
  // should ..."): it belongs to the sentence before it.
  for (int32_t k = p.from; k < p.to; ++k) {
    if ((text[k] != ':' && text[k] != ';') || (k > p.from && !is_blank(text[k - 1]))) continue;
    int32_t e = k + 1;
    if (e < p.to && text[e] == '-') ++e;
    const int32_t face = e;
    while (e < p.to && (text[e] == ')' || text[e] == '(' || text[e] == 'D' || text[e] == 'P')) ++e;
    if (e == face || e - face > 3 || e >= p.to || !is_blank(text[e])) continue;
    int32_t next = e;
    while (next < p.to && is_blank(text[next])) ++next;
    if (next < p.to && !p.has_end(e, next)) p.add(e, Reason::emoticon);
  }

  // The date and time of a message header ("Scott Neal 08/16/2000 03:48 PM
  // John, ..."): its own line, which flattened mail leaves inline.
  for (size_t i = 0; i + 1 < n; ++i) {
    size_t k = i;
    if (!is_date(tokens[k].text) || k + 1 >= n || !is_time(tokens[k + 1].text)) continue;
    ++k;
    if (k + 1 < n && is_meridiem(tokens[k + 1].text)) ++k;
    if (k + 1 >= n) continue;
    const Piece& next = tokens[k + 1];
    if (next.type == small_word || next.type == capital_word || next.type == quotation_mark)
      p.add(tokens[k].end, Reason::timestamp);
    if (i >= 1 && tokens[i - 1].type != small_word && tokens[i - 1].type != sentence_mark &&
        tokens[i - 1].text != "," && tokens[i - 1].end < tokens[i].start)
      p.add(tokens[i - 1].end, Reason::timestamp);
  }

  for (size_t i = 0; i + 1 < n; ++i) {
    const Piece& t = tokens[i];
    const Piece& u = tokens[i + 1];
    const int32_t end = p.end_after(i);
    const size_t next_index = end == t.end ? i + 1 : p.token_at(end);
    if (next_index >= n) continue;
    const Piece& after = tokens[next_index];
    const bool ended = p.has_end(end, after.start);
    const bool at_label = line_first[i] && is_digit(t.text[0]);

    // An abbreviation that may close a sentence, before a sentence starter,
    // a title or an opening quotation mark with a capital after it.
    if (!ended && t.type == abbreviation && t.kind == kind_abbreviation && t.mark != 0 &&
        letter_count(t.text) >= 2 && after.start > end) {
      bool closes = after.type == capital_word && starter(after.text);
      // (A personal title: "U.S. Rep. Hill" names an office of the country.)
      closes = closes || (after.type == abbreviation && after.kind == kind_title &&
                          letter_count(after.text) <= 3);
      if (!closes && opens_quotation(after) && next_index + 1 < n) {
        const Piece& quoted = tokens[next_index + 1];
        closes = quoted.start == after.end && lang::is_upper(quoted.text[0]);
      }
      if (closes) p.add(end, Reason::closing_abbreviation);
    }

    // "word)." before a capital: the rules' verification stops at an
    // abbreviation before the bracket and never sees the full stop.
    if (!ended && t.type == closing_bracket && u.type == sentence_mark && u.text == "." &&
        u.start == t.end && i >= 1 && tokens[i - 1].end == t.start) {
      const int32_t stop = p.end_after(i + 1);
      const size_t k = p.token_at(stop);
      if (k < n && tokens[k].start > stop && tokens[k].type == capital_word &&
          !p.has_end(stop, tokens[k].start))
        p.add(stop, Reason::closer_after_word);
    }

    // A sentence begun in lower case after a word and "!", "?" or ".", on
    // the same line ("Site made! and it seems", "if anyone is interested.
    // jill finishes"): not after an interjection ("Oh! how"), an
    // abbreviation or before a conjunction that goes on with the sentence.
    if (!ended && u.type == sentence_mark && i + 2 < n && t.type == small_word &&
        letter_count(t.text) >= 2 && !in_quotation(i)) {
      const Piece& w = tokens[i + 2];
      const int32_t stop = u.end;
      const bool exclaims = u.text.find_first_not_of("!?") == std::string_view::npos;
      // (A full stop glued to its word; an exclamation may stand apart, "suck !".)
      const bool glued = u.start == t.end || (exclaims && u.start == t.end + 1);
      const bool full_stop =
          u.text == "." && letter_count(t.text) >= 3 && !language_continues_small();
      bool same_line = w.start > stop;
      for (int32_t k = stop; k < w.start; ++k) same_line = same_line && text[k] != '\n';
      if (glued && same_line && w.type == small_word && lang::is_lower(w.text[0]) &&
          (exclaims || full_stop) && language != nullptr &&
          !listed(language->coordinators, language->coordinator_count, w.text) &&
          !p.has_end(stop, w.start)) {
        const int c = word_class(morph_, t.text);
        // An unknown word is no abbreviation when it is long ("cockerspaniel").
        const bool plain_word = (c >= 0 || letter_count(t.text) >= 6) &&
                                c != QAL_MORPH_INTERJECTION && c != QAL_MORPH_ABBREVIATION;
        if (plain_word) p.add(stop, Reason::small_start);
      }
    }

    if (!ended) {
      // A small German number before a pronoun, an article or a preposition
      // ends a sentence ("Golf 8. Er").
      if (language != nullptr && language->ordinal_numbers && !at_label && i >= 1 &&
          tokens[i - 1].type == capital_word && tokens[i - 1].end < t.start) {
        const std::string_view s = t.text;
        const size_t digits = s.size() - 1;
        if (s.size() >= 2 && s.size() <= 3 && s.back() == '.' && is_digit(s[0]) &&
            is_digit(s[digits - 1]) && after.type == capital_word && after.start > end &&
            (starter(after.text) || function_class(word_class(morph_, after.text))))
          p.add(end, Reason::ordinal);
      }
      continue;
    }

    // The word before an end at a full stop: the token itself when it holds
    // the stop, or the word right before a lone "." token.
    std::string_view word;
    bool listed_abbreviation = false;
    if (t.type == abbreviation && t.text.back() == '.') {
      word = t.text.substr(0, t.text.size() - 1);
      listed_abbreviation = t.kind == kind_abbreviation || t.kind == kind_title;
    } else if (t.type == sentence_mark && t.text == "." && i >= 1 && tokens[i - 1].end == t.start &&
               (tokens[i - 1].type == small_word || tokens[i - 1].type == capital_word ||
                tokens[i - 1].type == number)) {
      word = tokens[i - 1].text;
    } else {
      continue;
    }
    if (end != t.end) continue;  // a quotation or bracket closed after the stop
    if (at_label) continue;

    // A small word, a legal form or an amount after an abbreviation: the
    // sentence goes on ("Cos. for", "Co. KG", "Bio. $").
    const bool initial = word.size() == 1 && lang::is_upper(word[0]);
    bool abbreviation_like = listed_abbreviation && !initial;
    if (!abbreviation_like && !word.empty() && lang::is_letter(word[0]) &&
        letter_count(word) == word.size() && word.size() <= 4) {
      const int c = word_class(morph_, word);
      abbreviation_like = c < 0 || c == QAL_MORPH_ABBREVIATION ||
                          (lang::is_upper(word[0]) && word.size() > 1 && c != QAL_MORPH_NAME &&
                           c != QAL_MORPH_PROPER && !all_capitals(word) && c != QAL_MORPH_PRONOUN);
    }
    if (language != nullptr && language->small_words_continue && t.type == sentence_mark &&
        starts_small(after) && lang::is_lower(after.text[0]) && !lower_starter(after.text)) {
      p.remove(end, after.start, Reason::small_word_after);
      continue;
    }
    if (abbreviation_like) {
      const bool small =
          starts_small(after) && lang::is_lower(after.text[0]) && !lower_starter(after.text);
      const bool legal_form = listed_abbreviation && after.type == capital_word &&
                              after.text.size() >= 2 && all_capitals(after.text) &&
                              after.text.size() <= 4 && !starter(after.text);
      const bool amount = after.text.size() == 1 && is_currency(after.text[0]);
      if (small || legal_form || amount) {
        p.remove(end, after.start, Reason::small_word_after);
        continue;
      }
    }

    // An initial between a given name and a surname ("Peter W. May"); not
    // I, V or X, which after a name are as often its number ("Henry V.").
    if (initial && std::strchr("IVX", word[0]) == nullptr && t.type == abbreviation && i >= 1 &&
        tokens[i - 1].type == capital_word && after.type == capital_word && !starter(after.text)) {
      const int given = word_class(morph_, tokens[i - 1].text);
      const int surname = word_class(morph_, after.text);
      if ((given == QAL_MORPH_NAME || given < 0) && surname != QAL_MORPH_PRONOUN &&
          surname != QAL_MORPH_DETERMINER) {
        p.remove(end, after.start, Reason::middle_initial);
        continue;
      }
    }

    // A German ordinal before a noun ("ihren 100. Geburtstag").
    if (language != nullptr && language->ordinal_numbers && !word.empty() && is_digit(word[0]) &&
        word.size() <= 3 && after.type == capital_word && !starter(after.text)) {
      bool digits = true;
      for (const char c : word) digits = digits && is_digit(c);
      // Only after an article or a word that holds one ("ihren", "zum"): a
      // number that closes a sentence may precede a noun too ("stieg auf 120.
      // Helfer suchen").
      const int c = word_class(morph_, after.text);
      const size_t number_index = t.type == abbreviation ? i : i - 1;
      const bool led = number_index >= 1 && ordinal_lead(number_index - 1);
      if (digits && led && (c == QAL_MORPH_NOUN || c < 0))
        p.remove(end, after.start, Reason::ordinal);
    }
  }

  // Line breaks.
  if (p.lines.size() >= 2 && policy != LineBreaks::never) {
    const auto line_text = [&](const Line& l) {
      return text.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.end - l.start));
    };
    const auto last_word = [&](const Line& l) -> const Piece* {
      return l.last_token > l.first_token ? &tokens[l.last_token - 1] : nullptr;
    };
    const auto wrap_word = [&](const Line& l) {
      const Piece* w = last_word(l);
      if (w == nullptr || w->type != small_word) return false;
      const int c = word_class(morph_, w->text);
      return c == QAL_MORPH_DETERMINER || c == QAL_MORPH_PREPOSITION || c == QAL_MORPH_CONJUNCTION;
    };
    bool wrapped = false;
    if (policy == LineBreaks::automatic) {
      // Hard-wrapped prose: lines of about one width that run on.
      int32_t width = 0;
      for (const Line& l : p.lines) width = std::max(width, l.end - l.start);
      size_t similar = 0;
      size_t runs_on = 0;
      size_t open = 0;
      size_t small_after_open = 0;
      const size_t breaks = p.lines.size() - 1;
      for (size_t k = 0; k < breaks; ++k) {
        const Line& l = p.lines[k];
        const std::string_view s = line_text(l);
        if (10 * (l.end - l.start) >= 6 * width) ++similar;
        const char last = s.back();
        if (lang::is_lower(text[p.lines[k + 1].start]) || last == ',' || last == ';' ||
            last == '-' || wrap_word(l))
          ++runs_on;
        if (!ends_with_mark(s)) {
          ++open;
          if (lang::is_lower(text[p.lines[k + 1].start]) && !label_line[k + 1]) ++small_after_open;
        }
      }
      wrapped = width >= 30 && width <= 110 && 10 * similar >= 8 * breaks &&
                (runs_on > 0 ||
                 (width >= 50 && 2 * open >= breaks && ends_with_mark(line_text(p.lines.back()))));
      // Lines of no great width that mostly run on in lower case ("It was a
      // cold\nnight in the city.").
      wrapped = wrapped || (width <= 80 && 2 * small_after_open > breaks);
    }
    for (size_t k = 0; k + 1 < p.lines.size(); ++k) {
      const Line& l = p.lines[k];
      bool end = true;
      if (policy == LineBreaks::automatic) {
        // In wrapped prose only a numbered item after a finished line starts
        // anew: a letter may be an initial ("Prince\nK."), a dash a dash.
        const bool item_follows = wrapped ? numbered_line[k + 1] && (ends_with_mark(line_text(l)) ||
                                                                     line_text(l).back() == ':')
                                          : label_line[k + 1] || bullet_line[k + 1];
        end = !wrapped || item_follows;
        const Piece* w = last_word(l);
        const std::string_view s = line_text(l);
        // A title, a word that leads on, or a long clause before a comma
        // keeps the sentence going over the break.
        if (w != nullptr && w->type == abbreviation && (w->kind == kind_title || w->mark == 0))
          end = false;
        if (wrap_word(l) && !item_follows) end = false;
        if (s.size() >= 2 && s.back() == '-' && lang::is_letter(s[s.size() - 2])) end = false;
        if ((s.back() == ',' || s.back() == ';') && clause_words(s) > 3) end = false;
      }
      if (end) p.add(l.end, Reason::line_break);
    }
  }

  for (const auto& [offset, reason] : p.ends)
    if (result->ends.empty() || result->ends.back().offset < offset)
      result->ends.push_back({offset, reason});
}

}  // namespace refine
