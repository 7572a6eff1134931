// Our tokenizer: cuts a Windows-1252 text into tokens and marks possible
// sentence ends for the segmenter's verification walk. The codes it writes
// are listed in tokenizer/tokenizer.h.
//
// A call makes two passes over the text: the first counts the tokens and
// their bytes, the second lays them out in one block (list, records, text
// copies) allocated in between; then the marks are set from what follows
// each sentence mark and abbreviation.
#include "tokenizer/tokenizer.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "extern/qal_morph.h"
#include "morphology/fold.h"
#include "morphology/lexicon_table.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace tok {
namespace {
#include "abbreviations_de.inc"
#include "abbreviations_en.inc"

using morph::AbbreviationKind;

struct TokenizerHandle {
  int32_t language;
  // Calls that failed for exhausted memory, read by qa_tokenizer_memory_failures.
  // Hosts may share a handle across threads, so it is only touched atomically.
  uint32_t memory_failures;
  // Keeps the morphology slot at the offset that hosts write to.
  unsigned char reserved[QA_TOKENIZER_MORPH_SLOT_OFFSET - 2 * sizeof(int32_t)];
  void* morph;  // the host's morphology handle; never freed here
};
static_assert(offsetof(TokenizerHandle, morph) == QA_TOKENIZER_MORPH_SLOT_OFFSET,
              "the morphology slot must stay where the segmenter writes it");

enum Type : int32_t {
  lower_word = 1,
  capital_word = 2,
  number = 3,
  sentence_mark = 4,
  quotation_mark = 5,
  abbreviation = 6,
  opening_bracket = 7,
  closing_bracket = 8,
  punctuation = 9,
  symbol = 10,
};

enum Kind : int32_t {
  word_kind = 1,
  abbreviation_kind = 2,
  number_kind = 3,
  sentence_mark_kind = 4,
  quotation_kind = 5,
  title_kind = 6,
  bracket_kind = 7,
  punctuation_kind = 8,
  symbol_kind = 9,
};

// What an abbreviation token is, beyond the listed kinds.
enum class Abbrev : uint8_t { none, title, inner, final, initial, ordinal, acronym };

enum class QuoteRole : uint8_t { none, opening, closing };

// One token as laid out in the block: the record the segmenter reads,
// followed by what only the tokenizer needs while it sets the marks.
struct Record {
  Token token;
  TokenInfo info;
  Abbrev abbrev;
  QuoteRole role;
};

// The one allocation of a call: the list, then its records, then the text
// copies. freeTokenHandle frees the block through the list.
struct Block {
  TokenList list;
};
static_assert(offsetof(Block, list) == 0, "a list pointer is its block's address");

constexpr uint8_t byte(char c) { return static_cast<uint8_t>(c); }

bool is_blank(char c) {
  switch (byte(c)) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\v':
    case '\f':
    case 0xA0:
      return true;
    default:
      return false;
  }
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || morph::is_letter(c); }
bool is_apostrophe(char c) { return c == '\'' || byte(c) == 0x92; }
bool is_mark(char c) { return c == '.' || c == '!' || c == '?'; }

bool is_quote(char c) {
  switch (byte(c)) {
    case 0x22:
    case 0x27:
    case 0x82:
    case 0x84:
    case 0x8B:
    case 0x91:
    case 0x92:
    case 0x93:
    case 0x94:
    case 0x9B:
    case 0xAB:
    case 0xBB:
      return true;
    default:
      return false;
  }
}

bool is_punctuation(char c) {
  switch (byte(c)) {
    case ',':
    case ';':
    case ':':
    case '-':
    case 0x85:
    case 0x96:
    case 0x97:
      return true;
    default:
      return false;
  }
}

struct AbbreviationTable {
  const morph::Abbreviation* entries;
  size_t count;
};

AbbreviationTable abbreviations_for(int32_t language) {
  switch (language) {
    case 0:
      return {abbreviations_de::table, abbreviations_de::count};
    case 1:
      return {abbreviations_en::table, abbreviations_en::count};
    default:
      return {nullptr, 0};
  }
}

AbbreviationKind find_abbreviation(const AbbreviationTable& table, const char* text) {
  const auto* end = table.entries + table.count;
  const auto* it = std::lower_bound(table.entries, end, text,
                                    [](const morph::Abbreviation& entry, const char* key) {
                                      return std::strcmp(entry.text, key) < 0;
                                    });
  if (it == end || std::strcmp(it->text, text) != 0) return AbbreviationKind(0);
  return it->kind;
}

// Listed abbreviations with their full stop, and a capitalised form of a
// listed non-title one ("Vgl." at the start of a sentence; a single capital
// stays an initial). A "number" abbreviation counts only before a digit.
Abbrev listed_abbreviation(const AbbreviationTable& table, const char* word, size_t length,
                           bool digit_follows) {
  constexpr size_t longest = 24;
  if (table.count == 0 || length + 1 > longest) return Abbrev::none;
  char key[longest + 1];
  std::memcpy(key, word, length);
  key[length] = '.';
  key[length + 1] = '\0';
  auto kind = find_abbreviation(table, key);
  if (kind == AbbreviationKind(0) && length > 1 && morph::is_upper(key[0])) {
    key[0] = static_cast<char>(morph::fold(key[0]));
    kind = find_abbreviation(table, key);
    if (kind == AbbreviationKind::title) kind = AbbreviationKind(0);
  }
  switch (kind) {
    case AbbreviationKind::title:
      return Abbrev::title;
    case AbbreviationKind::inner:
      return Abbrev::inner;
    case AbbreviationKind::final:
      return Abbrev::final;
    case AbbreviationKind::number:
      return digit_follows ? Abbrev::inner : Abbrev::none;
    default:
      return Abbrev::none;
  }
}

// German ordinals and dates: "3.", "19.", "3.10.": digits in groups split by
// full stops, the last group one or two digits (so a year or "153." stays a
// number before its full stop); and Roman numerals of two or more letters
// ("XIV.").
bool is_german_ordinal(const char* word, size_t length) {
  size_t group = 0;
  for (size_t i = 0; i < length; ++i) {
    if (word[i] == '.') {
      if (group == 0 || group > 4) return false;
      group = 0;
    } else if (is_digit(word[i])) {
      ++group;
    } else {
      group = 99;
      break;
    }
  }
  if (group != 99) return group >= 1 && group <= 2;
  if (length < 2) return false;
  for (size_t i = 0; i < length; ++i)
    if (word[i] != 'I' && word[i] != 'V' && word[i] != 'X') return false;
  return true;
}

// Dotted acronyms: letter groups of one to three letters between full stops.
bool is_acronym(const char* word, size_t length) {
  size_t group = 0;
  bool dotted = false;
  for (size_t i = 0; i < length; ++i) {
    if (word[i] == '.') {
      if (group == 0) return false;
      group = 0;
      dotted = true;
    } else if (!morph::is_letter(word[i]) || ++group > 3) {
      return false;
    }
  }
  return dotted && group > 0;
}

// Whether the word [start, end) takes the full stop at `end` into its
// token, and as what.
Abbrev classify(const char* text, size_t start, size_t end, int32_t language) {
  const char* word = text + start;
  const size_t length = end - start;
  size_t after = end + 1;
  while (is_blank(text[after])) ++after;
  const Abbrev listed =
      listed_abbreviation(abbreviations_for(language), word, length, is_digit(text[after]));
  if (listed != Abbrev::none) return listed;
  if (length == 1 && morph::is_upper(word[0])) return Abbrev::initial;
  if (language == 0 && is_german_ordinal(word, length)) return Abbrev::ordinal;
  if (is_acronym(word, length)) return Abbrev::acronym;
  return Abbrev::none;
}

struct Piece {
  size_t start;
  size_t end;
  Type type;
  Abbrev abbrev;
};

// The end of a word or number that starts at `start`: letters and digits,
// joined by inner hyphens, apostrophes between letters, full stops before a
// letter or digit ("e.g", "3.5", "z.B") and , : / between digits.
size_t word_end(const char* text, size_t start) {
  size_t i = start;
  for (;;) {
    while (is_alnum(text[i])) ++i;
    const char c = text[i];
    if (c == '\0') return i;
    const char next = text[i + 1];  // readable: text[i] is not the NUL
    if ((c == '-' || c == '.') && is_alnum(next)) {
      i += 1;
      continue;
    }
    if (is_apostrophe(c) && morph::is_letter(text[i - 1]) && morph::is_letter(next)) {
      i += 1;
      continue;
    }
    if ((c == ',' || c == ':' || c == '/') && is_digit(text[i - 1]) && is_digit(next)) {
      i += 1;
      continue;
    }
    return i;
  }
}

// The next token at or after `pos`, skipping blanks; false at the end.
bool next_piece(const char* text, size_t pos, int32_t language, Piece* piece) {
  while (is_blank(text[pos])) ++pos;
  const char c = text[pos];
  if (c == '\0') return false;
  piece->start = pos;
  piece->abbrev = Abbrev::none;
  if (is_alnum(c)) {
    size_t end = word_end(text, pos);
    piece->type = is_digit(c) ? number : morph::is_upper(c) ? capital_word : lower_word;
    if (text[end] == '.' && text[end + 1] != '.') {
      piece->abbrev = classify(text, pos, end, language);
      if (piece->abbrev != Abbrev::none) {
        piece->type = abbreviation;
        end += 1;
      }
    }
    piece->end = end;
    return true;
  }
  size_t end = pos + 1;
  if (is_mark(c)) {
    while (is_mark(text[end])) ++end;
    piece->type = sentence_mark;
  } else if (is_quote(c)) {
    piece->type = quotation_mark;
  } else if (c == '(' || c == '[' || c == '{' || c == '<') {
    piece->type = opening_bracket;
  } else if (c == ')' || c == ']' || c == '}' || c == '>') {
    piece->type = closing_bracket;
  } else if (is_punctuation(c)) {
    while (text[end] == c) ++end;
    piece->type = punctuation;
  } else {
    piece->type = symbol;
  }
  piece->end = end;
  return true;
}

Kind kind_of(const Piece& piece) {
  switch (piece.type) {
    case lower_word:
    case capital_word:
      return word_kind;
    case number:
      return number_kind;
    case sentence_mark:
      return sentence_mark_kind;
    case quotation_mark:
      return quotation_kind;
    case abbreviation:
      return piece.abbrev == Abbrev::title ? title_kind : abbreviation_kind;
    case opening_bracket:
    case closing_bracket:
      return bracket_kind;
    case punctuation:
      return punctuation_kind;
    default:
      return symbol_kind;
  }
}

// ---- Marks ---------------------------------------------------------------

// Whether the host's morphology knows a word; without one nothing is known.
bool known(void* morph, const char* word) {
  if (morph == nullptr) return false;
  char lemma[256];
  int32_t part_of_speech = 0;
  int32_t extra = 0;
  return QalMorph_HasLemma(morph, word, lemma, sizeof lemma, &part_of_speech, &extra) == 0;
}

// Coordinating conjunctions, which go on with a sentence after a question
// mark ("can you defend yourself? or under what").
bool is_coordinating(const char* word) {
  constexpr const char* words[] = {"and", "or", "nor", "but", "und", "oder", "aber", "sondern"};
  for (const char* w : words)
    if (std::strcmp(word, w) == 0) return true;
  return false;
}

class Marker {
 public:
  // `morph` is the morphology handle of the tokenizer handle, or null.
  Marker(Record* records, size_t count, void* morph) : r_(records), n_(count), morph_(morph) {}

  void run() {
    for (size_t i = 0; i < n_; ++i)
      if (type(i) == quotation_mark) r_[i].role = quote_role(i);
    for (size_t i = 0; i < n_; ++i)
      if (type(i) == sentence_mark || type(i) == abbreviation) mark_candidate(i);
    if (n_ > 0) mark_glued_end(n_ - 1);
    for (size_t i = 0; i + 1 < n_; ++i)
      if (r_[i].token.mark == -1 && type(i + 1) == capital_word) r_[i + 1].token.aux_flag = 1;
  }

 private:
  enum class Follow { end_bare, end_blank, lower, upper, digit, other, no_end };

  int32_t type(size_t i) const { return r_[i].token.type; }
  bool adjacent(size_t a, size_t b) const { return r_[a].token.end == r_[b].token.start; }
  uint8_t first_byte(size_t i) const { return byte(r_[i].token.text[0]); }

  // A quotation mark closes when it hangs on the token before it and not on
  // the one after; the low German quotes always open. Between two tokens it
  // closes before anything but a word ("gefährdet''."), and before a word
  // after a sentence mark or closer (a line feed removed before the word).
  QuoteRole quote_role(size_t i) const {
    if (first_byte(i) == 0x84 || first_byte(i) == 0x82) return QuoteRole::opening;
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

  bool is_closer(size_t i) const {
    return type(i) == closing_bracket ||
           (type(i) == quotation_mark && r_[i].role == QuoteRole::closing);
  }
  bool is_opener(size_t i) const {
    return type(i) == opening_bracket ||
           (type(i) == quotation_mark && r_[i].role != QuoteRole::closing);
  }

  // What the token at k, the first after a mark and its closers, says about
  // a sentence end; `straight_quote` tells whether it is an opening " or '.
  Follow follow_at(size_t k, bool* straight_quote) const {
    *straight_quote = false;
    if (k == n_) return r_[k - 1].token.aux_count > 0 ? Follow::end_blank : Follow::end_bare;
    if (type(k) == sentence_mark) return Follow::no_end;
    if (type(k) == punctuation &&
        (first_byte(k) == ',' || first_byte(k) == ';' || first_byte(k) == ':'))
      return Follow::no_end;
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
        return morph::is_upper(r_[w].token.text[0]) ? Follow::upper
               : is_digit(r_[w].token.text[0])      ? Follow::digit
                                                    : Follow::lower;
      default:
        return Follow::other;
    }
  }

  void set(size_t i, int16_t mark, int32_t flags, int32_t aux_flag = 0) {
    r_[i].token.mark = mark;
    r_[i].token.flags = flags;
    r_[i].token.aux_flag = aux_flag;
  }

  // A sentence mark or an abbreviation at i, with the closing quotes and
  // brackets that hang on it. The decision goes to the last closer, so that
  // an accepted end takes them in, whatever the caller's closing set holds.
  void mark_candidate(size_t i) {
    size_t j = i + 1;
    while (j < n_ && adjacent(j - 1, j) && is_closer(j)) ++j;
    const size_t decider = j - 1;
    bool straight_quote = false;
    const Follow follow = follow_at(j, &straight_quote);
    const bool may_end =
        follow == Follow::upper || follow == Follow::digit || follow == Follow::other;

    if (type(i) == sentence_mark) {
      // Right after an opening quote or bracket a mark ends nothing: it
      // begins the quotation ("»... Ich muß").
      if (i > 0 && adjacent(i - 1, i) && is_opener(i - 1)) return;
      if (follow == Follow::end_blank || (follow == Follow::lower && known_words_around(i, j)))
        set(decider, 1, 0);
      // Before an opening straight quote the walk would take the quote for
      // a closing one; the word procedure judges it by what it is.
      if (may_end) straight_quote ? set(decider, -1, 0x1) : set(decider, 1, 0);
      return;
    }
    if (decider != i) {
      if (may_end) set(decider, -1, 0x1);
      return;
    }
    switch (r_[i].abbrev) {
      case Abbrev::final:
      case Abbrev::ordinal:
        set(i, -1, 0x1);
        break;
      case Abbrev::initial:
        set(i, -1, 0x1, 1);
        break;
      case Abbrev::acronym:
        set(i, -1, 0x2);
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
    if (std::strchr(mark, '?') != nullptr) return !is_coordinating(r_[j].token.text);
    if (std::strcmp(mark, ".") != 0 || i == 0 || !adjacent(i - 1, i)) return false;
    const Record& before = r_[i - 1];
    // A number of one or two digits may count items ("1. open the box").
    if (before.token.type == number) return std::strlen(before.token.text) >= 3;
    if (before.token.type != lower_word && before.token.type != capital_word) return false;
    return std::strlen(before.token.text) >= 2 && known(morph_, before.token.text);
  }

  // A last token that glues two sentences, "end.The": the split procedure
  // cuts it after the full stop when the second part starts a sentence.
  void mark_glued_end(size_t i) {
    if (type(i) != lower_word && type(i) != capital_word) return;
    const char* text = r_[i].token.text;
    const char* dot = std::strrchr(text, '.');
    if (dot == nullptr || dot - text < 2 || !morph::is_lower(dot[-1]) || !morph::is_lower(dot[-2]))
      return;
    if (!morph::is_upper(dot[1]) || dot[2] == '\0') return;
    for (const char* p = dot + 2; *p != '\0'; ++p)
      if (!morph::is_lower(*p)) return;
    set(i, -1, 0x2);
  }

  Record* r_;
  size_t n_;
  void* morph_;
};

// ---- Lists ---------------------------------------------------------------

// A null result with *out_of_memory still false means the text was refused.
TokenList* tokenize(const char* text, int32_t language, void* morph, bool* out_of_memory) {
  *out_of_memory = false;
  if (text == nullptr) return nullptr;
  size_t count = 0;
  size_t bytes = 0;
  Piece piece{};
  for (size_t pos = 0; next_piece(text, pos, language, &piece); pos = piece.end) {
    if (piece.end > static_cast<size_t>(INT32_MAX) - 1) return nullptr;
    ++count;
    bytes += piece.end - piece.start + 1;
  }
  const size_t header = sizeof(Block);
  const size_t records = count * sizeof(Record);
  auto* block = static_cast<Block*>(std::calloc(1, header + records + bytes));
  if (block == nullptr) {
    *out_of_memory = true;
    return nullptr;
  }
  auto* record = reinterpret_cast<Record*>(reinterpret_cast<char*>(block) + header);
  char* copy = reinterpret_cast<char*>(record) + records;

  size_t i = 0;
  for (size_t pos = 0; next_piece(text, pos, language, &piece); pos = piece.end, ++i) {
    Record& r = record[i];
    const size_t length = piece.end - piece.start;
    std::memcpy(copy, text + piece.start, length);
    copy[length] = '\0';
    size_t blanks = 0;
    while (is_blank(text[piece.end + blanks])) ++blanks;
    r.token.type = piece.type;
    r.token.text = copy;
    r.token.start = static_cast<int32_t>(piece.start);
    r.token.end = static_cast<int32_t>(piece.end);
    r.token.aux_count = static_cast<int16_t>(std::min<size_t>(blanks, INT16_MAX));
    r.token.next = i + 1 < count ? &record[i + 1].token : nullptr;
    r.token.info = &r.info;
    r.info.kind = kind_of(piece);
    r.abbrev = piece.abbrev;
    copy += length + 1;
  }
  Marker(record, count, morph).run();
  block->list.first = count > 0 ? &record[0].token : nullptr;
  block->list.last = count > 0 ? &record[count - 1].token : nullptr;
  block->list.cursor = nullptr;
  return &block->list;
}

}  // namespace
}  // namespace tok

EXPORT void* qa_tokenizer_create(int32_t language) {
  auto* handle = static_cast<tok::TokenizerHandle*>(std::calloc(1, sizeof(tok::TokenizerHandle)));
  if (handle != nullptr) handle->language = language;
  return handle;
}

EXPORT void qa_tokenizer_destroy(void* tokenizer) { std::free(tokenizer); }

EXPORT int32_t QaTokenizer_ProcessString(void* tokenizer, char* text, TokenList** list,
                                         int32_t /*options*/, int32_t /*mode*/) {
  if (tokenizer == nullptr || list == nullptr) return 1;
  auto* handle = static_cast<tok::TokenizerHandle*>(tokenizer);
  bool out_of_memory = false;
  TokenList* result = tok::tokenize(text, handle->language, handle->morph, &out_of_memory);
  if (result == nullptr) {
    if (out_of_memory) {
      // Saturates rather than wrapping back to "no failure".
      std::atomic_ref<uint32_t> failures(handle->memory_failures);
      uint32_t seen = failures.load(std::memory_order_relaxed);
      while (seen != UINT32_MAX &&
             !failures.compare_exchange_weak(seen, seen + 1, std::memory_order_relaxed)) {
      }
    }
    return 1;
  }
  *list = result;
  return 0;
}

EXPORT TokenList* tokenize_char(void* /*handle*/, char* text, int32_t /*options*/, int32_t language,
                                int32_t /*mode*/) {
  bool out_of_memory = false;
  return tok::tokenize(text, language, nullptr, &out_of_memory);
}

EXPORT uint32_t qa_tokenizer_memory_failures(const void* tokenizer) {
  if (tokenizer == nullptr) return 0;
  auto* handle = static_cast<tok::TokenizerHandle*>(const_cast<void*>(tokenizer));
  return std::atomic_ref<uint32_t>(handle->memory_failures).load(std::memory_order_relaxed);
}

// The list is the head of the one block that holds its tokens and texts.
EXPORT int32_t freeTokenHandle(TokenList* list) {
  std::free(list);
  return 0;
}
