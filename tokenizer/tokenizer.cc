// Our tokenizer: cuts a Windows-1252 text into tokens and marks possible
// sentence ends for the segmenter's verification walk. The codes it writes
// are listed in tokenizer/tokenizer.h.
//
// A call finds the tokens once, counting them and their bytes, then lays
// them out in one block (list, records, text copies) allocated in between;
// then the marks are set from what follows each sentence mark and
// abbreviation.
#include "tokenizer/tokenizer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "extern/qal_morph.h"
#include "lang/language.h"
#include "lang/letters.h"
#include "lang/shared.h"
#include "lang/word_file.h"
#include "tokenizer/byte_sets.h"

#define EXPORT extern "C" QA_TOKENIZER_API

namespace tok {
namespace {

using lang::AbbreviationKind;

// The longest abbreviation that a user's list may hold, in bytes.
constexpr size_t longest_abbreviation = 255;
using lang::AbbreviationTable;

// A string of our own type, so that the containers of it stay inside the
// library instead of being exported with the standard library's types.
struct OwnedText {
  std::string text;
};

// The abbreviations a user added to a handle, in the tables of the language
// descriptor; `texts` owns the strings that the tables point to.
struct AbbreviationLists {
  std::vector<lang::Abbreviation> words;
  std::vector<lang::Abbreviation> parts;
  std::vector<lang::Abbreviation> endings;
  lang::PartSummary part_summary;  // of `parts`, made again whenever they change
};
struct UserAbbreviations : AbbreviationLists {
  std::deque<OwnedText> texts;
};

// What the tokenizer knows for one handle: its language's descriptor (null
// for a language without lists) and the user's abbreviations (or null).
struct Knowledge {
  const lang::Language* language;
  const UserAbbreviations* user;
};

struct HandleFields {
  int32_t language;
  Knowledge knowledge;  // its user abbreviations are those of `user`
  // Shared with the handles made from this one, and they with it: never
  // written once it is here.
  lang::Shared<UserAbbreviations> user;
  // Calls that failed for exhausted memory, read by qa_tokenizer_memory_failures.
  // Hosts may share a handle across threads, so it is only touched atomically.
  uint32_t memory_failures;
};

struct TokenizerHandle {
  HandleFields fields;
  // Keeps the morphology slot at the offset that hosts write to.
  unsigned char reserved[QA_TOKENIZER_MORPH_SLOT_OFFSET - sizeof(HandleFields)];
  void* morph;  // the host's morphology handle; never freed here
};
static_assert(offsetof(TokenizerHandle, morph) == QA_TOKENIZER_MORPH_SLOT_OFFSET,
              "the morphology slot must stay where the segmenter writes it");

// The codes of the interface, under the short names used here.
enum Type : int32_t {
  lower_word = QA_TYPE_LOWER_WORD,
  capital_word = QA_TYPE_CAPITAL_WORD,
  number = QA_TYPE_NUMBER,
  sentence_mark = QA_TYPE_SENTENCE_MARK,
  quotation_mark = QA_TYPE_QUOTATION_MARK,
  abbreviation = QA_TYPE_ABBREVIATION,
  opening_bracket = QA_TYPE_OPENING_BRACKET,
  closing_bracket = QA_TYPE_CLOSING_BRACKET,
  punctuation = QA_TYPE_PUNCTUATION,
  symbol = QA_TYPE_SYMBOL,
};

enum Kind : int32_t {
  word_kind = QA_KIND_WORD,
  abbreviation_kind = QA_KIND_ABBREVIATION,
  number_kind = QA_KIND_NUMBER,
  sentence_mark_kind = QA_KIND_SENTENCE_MARK,
  quotation_kind = QA_KIND_QUOTATION_MARK,
  title_kind = QA_KIND_TITLE,
  bracket_kind = QA_KIND_BRACKET,
  punctuation_kind = QA_KIND_PUNCTUATION,
  symbol_kind = QA_KIND_SYMBOL,
};

// What an abbreviation token is, beyond the listed kinds.
// `item` is the number or letter of a list item ("1.)", German "3."), which
// never ends a sentence.
// `letter` is a small letter with its full stop ("a.", the last part of
// "u. a." on its own), judged by the word after it.
enum class Abbrev : uint8_t { none, title, inner, final, initial, ordinal, acronym, item, letter };

enum class QuoteRole : uint8_t { none, opening, closing };

// One token as laid out in the block: the record the segmenter reads,
// followed by what only the tokenizer needs while it sets the marks.
struct Record {
  Token token;
  TokenInfo info;
  Abbrev abbrev;
  QuoteRole role;
  bool dotted;  // a word or number whose parts a full stop joins ("end.The")
};

// The one allocation of a call: the list, then its records, then the text
// copies. freeTokenHandle frees the block through the list.
struct Block {
  TokenList list;
};
static_assert(offsetof(Block, list) == 0, "a list pointer is its block's address");

constexpr uint8_t byte(char c) { return static_cast<uint8_t>(c); }

// What a byte can be to the tokenizer; every byte of a text is asked, so
// the answers stand in one table made at compile time.
enum ByteClass : uint8_t {
  blank_byte = 1,  // separates tokens and belongs to none
  digit_byte = 2,
  letter_byte = 4,
  mark_byte = 8,          // . ! ?
  quote_byte = 16,        // quote_bytes
  punctuation_byte = 32,  // , ; : - 0x85 0x96 0x97
  joiner_byte = 64,       // - . , : / and the apostrophes: may join two parts of a word
  capital_byte = 128,     // lang::is_upper: a word that begins with it is a capital_word
};

constexpr uint8_t class_of_byte(uint8_t b) {
  uint8_t classes = 0;
  switch (b) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\v':
    case '\f':
    case 0xA0:
      classes |= blank_byte;
      break;
    case '.':
    case '!':
    case '?':
      classes |= mark_byte;
      break;
    case ',':
    case ';':
    case ':':
    case '-':
    case 0x85:
    case 0x96:
    case 0x97:
      classes |= punctuation_byte;
      break;
    default:
      break;
  }
  switch (b) {
    case '-':
    case '.':
    case ',':
    case ':':
    case '/':
    case '\'':
    case 0x92:
      classes |= joiner_byte;
      break;
    default:
      break;
  }
  if (b >= '0' && b <= '9') classes |= digit_byte;
  if (lang::is_letter_byte(b)) classes |= letter_byte;
  if (lang::is_upper(static_cast<char>(b))) classes |= capital_byte;
  for (const char* q = quote_bytes; *q != '\0'; ++q)
    if (byte(*q) == b) classes |= quote_byte;
  return classes;
}

constexpr std::array<uint8_t, 256> make_byte_classes() {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = class_of_byte(static_cast<uint8_t>(b));
  return table;
}

constexpr std::array<uint8_t, 256> byte_classes = make_byte_classes();

constexpr bool is(char c, uint8_t classes) { return (byte_classes[byte(c)] & classes) != 0; }

bool is_blank(char c) { return is(c, blank_byte); }
bool is_digit(char c) { return is(c, digit_byte); }
bool is_alnum(char c) { return is(c, digit_byte | letter_byte); }
bool is_apostrophe(char c) { return c == '\'' || byte(c) == 0x92; }
bool is_mark(char c) { return is(c, mark_byte); }
bool is_quote(char c) { return is(c, quote_byte); }
bool is_punctuation(char c) { return is(c, punctuation_byte); }

// Compares an abbreviation with the word [word, word + length) and its full
// stop, the word's first byte read as `first`; no length limit.
int compare_with_stop(const char* entry, const char* word, size_t length, char first) {
  const auto order = [](char e, char w) {
    return static_cast<unsigned char>(e) < static_cast<unsigned char>(w) ? -1 : 1;
  };
  size_t i = 0;
  if (length > 0) {
    if (entry[0] != first) return order(entry[0], first);
    i = 1;
  }
  // A shorter entry differs at its NUL, so no byte beyond it is read.
  for (; i < length; ++i)
    if (entry[i] != word[i]) return order(entry[i], word[i]);
  if (entry[length] != '.') return order(entry[length], '.');
  return entry[length + 1] == '\0' ? 0 : 1;
}

AbbreviationKind find_word(const AbbreviationTable& table, const char* word, size_t length,
                           char first) {
  if (table.word_summary != nullptr && !table.word_summary->may_be_listed(first, word, length))
    return AbbreviationKind(0);
  if (table.slots != nullptr) {
    uint32_t hash = lang::abbreviation_hash_start;
    for (size_t i = 0; i < length; ++i)
      hash = lang::abbreviation_hash_step(hash, i == 0 ? first : word[i]);
    hash = lang::abbreviation_hash_step(hash, '.');
    for (size_t at = hash & table.slot_mask;; at = (at + 1) & table.slot_mask) {
      const uint16_t slot = table.slots[at];
      if (slot == 0) return AbbreviationKind(0);
      const lang::Abbreviation& entry = table.entries[slot - 1];
      if (compare_with_stop(entry.text, word, length, first) == 0) return entry.kind;
    }
  }
  size_t low = 0;
  size_t high = table.count;
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    const int order = compare_with_stop(table.entries[mid].text, word, length, first);
    if (order == 0) return table.entries[mid].kind;
    if (order < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return AbbreviationKind(0);
}

AbbreviationTable table_of(const std::vector<lang::Abbreviation>& entries) {
  return {entries.data(), entries.size()};
}

// A word with its full stop in the user's list, then in the language's.
AbbreviationKind find_listed(const Knowledge& knowledge, const char* word, size_t length,
                             char first) {
  AbbreviationKind kind = AbbreviationKind(0);
  if (knowledge.user != nullptr)
    kind = find_word(table_of(knowledge.user->words), word, length, first);
  if (kind == AbbreviationKind(0) && knowledge.language != nullptr)
    kind = find_word(knowledge.language->words, word, length, first);
  return kind;
}

// A word ending in a listed ending ("Hauptstr."), longer than the ending.
// Endings are a few bytes long: measured and compared in place, from the
// end, where most words differ, instead of through two library calls.
AbbreviationKind find_ending(const AbbreviationTable& table, const char* word, size_t length) {
  for (size_t i = 0; i < table.count; ++i) {
    const char* ending = table.entries[i].text;
    if (ending[0] == '\0') continue;
    size_t letters = 0;  // without its full stop
    while (ending[letters + 1] != '\0') ++letters;
    if (letters >= length) continue;
    size_t same = 0;
    while (same < letters && word[length - 1 - same] == ending[letters - 1 - same]) ++same;
    if (same == letters) return table.entries[i].kind;
  }
  return AbbreviationKind(0);
}

Abbrev as_abbrev(AbbreviationKind kind, bool digit_follows) {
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

bool all_capitals(const char* word, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (!lang::is_upper(word[i])) return false;
  return true;
}

// Listed abbreviations with their full stop, and a capitalised form of a
// listed non-title one ("Vgl." at the start of a sentence; a single capital
// stays an initial). A "number" abbreviation counts only before a digit.
Abbrev listed_abbreviation(const Knowledge& knowledge, const char* word, size_t length,
                           const char* after_stop) {
  AbbreviationKind kind = find_listed(knowledge, word, length, word[0]);
  if (kind == AbbreviationKind(0) && length > 1 && lang::is_upper(word[0])) {
    kind = find_listed(knowledge, word, length, static_cast<char>(lang::fold(word[0])));
    if (kind == AbbreviationKind::title) kind = AbbreviationKind(0);
  }
  // Text in capitals writes its abbreviations so too ("PVT. LTD.", "INC."):
  // the word as it is listed, with a capital and small letters after it.
  if (kind == AbbreviationKind(0) && length > 1 && length < 16 && all_capitals(word, length)) {
    char written[16];
    written[0] = word[0];
    for (size_t i = 1; i < length; ++i) written[i] = static_cast<char>(lang::fold(word[i]));
    kind = find_listed(knowledge, written, length, written[0]);
  }
  if (kind == AbbreviationKind(0) && knowledge.user != nullptr)
    kind = find_ending(table_of(knowledge.user->endings), word, length);
  if (kind == AbbreviationKind(0) && knowledge.language != nullptr)
    kind = find_ending(knowledge.language->endings, word, length);
  // After an elided article or preposition the abbreviation is the part
  // after the apostrophe ("dall'art. 1002", "l'av. J.-C."), where the
  // language elides them.
  if (kind == AbbreviationKind(0) && knowledge.language != nullptr && knowledge.language->elision) {
    for (size_t i = length; i-- > 1;)
      if (is_apostrophe(word[i - 1]))
        return listed_abbreviation(knowledge, word + i, length - i, after_stop);
  }
  // Only a "number" abbreviation asks what follows its full stop.
  bool digit_follows = false;
  if (kind == AbbreviationKind::number) {
    while (is_blank(*after_stop)) ++after_stop;
    digit_follows = is_digit(*after_stop);
  }
  return as_abbrev(kind, digit_follows);
}

// ---- Abbreviations of several parts ---------------------------------------

// One part of an abbreviation of several parts as it stands in the text:
// letters and their full stop, blanks before it.
struct Part {
  size_t start;
  size_t length;  // without the full stop
};

constexpr size_t most_parts = 4;  // on either side of the word in question

bool is_part_letter(char c) { return lang::is_letter(c); }

// The parts that end before `start` (nearest first) and those that begin
// after the full stop at `end`; `*text_start` and `*text_end` tell whether
// only blanks lie beyond the last part found on that side.
struct Neighbours {
  Part before[most_parts];
  size_t before_count = 0;
  bool text_start = false;
  Part after[most_parts];
  size_t after_count = 0;
  bool text_end = false;
};

Neighbours neighbours(const char* text, size_t start, size_t end) {
  Neighbours n;
  size_t p = start;
  while (n.before_count < most_parts) {
    size_t q = p;
    while (q > 0 && is_blank(text[q - 1])) --q;
    if (q == 0) {
      n.text_start = true;
      break;
    }
    if (q == p || text[q - 1] != '.') break;
    size_t s = q - 1;
    while (s > 0 && is_part_letter(text[s - 1])) --s;
    if (s == q - 1 || (s > 0 && !is_blank(text[s - 1]))) break;
    n.before[n.before_count++] = {s, q - 1 - s};
    p = s;
  }
  if (n.before_count == most_parts) n.text_start = false;
  p = end + 1;
  while (n.after_count < most_parts) {
    size_t q = p;
    while (is_blank(text[q])) ++q;
    if (text[q] == '\0') {
      n.text_end = true;
      break;
    }
    if (q == p) break;
    size_t e = q;
    while (is_part_letter(text[e])) ++e;
    if (e == q || text[e] != '.' || is_alnum(text[e + 1])) break;
    n.after[n.after_count++] = {q, e - q};
    p = e + 1;
  }
  return n;
}

// Whether a part of an entry ([entry, entry + length), its full stop
// included) is the word [word, word + word_length) with its full stop; the
// first part of an entry also matches with a capital first letter.
bool part_matches(const char* entry, size_t length, const char* word, size_t word_length,
                  bool first_part) {
  if (length != word_length + 1 || entry[word_length] != '.') return false;
  if (word_length == 0) return false;
  const bool first_same =
      entry[0] == word[0] || (first_part && lang::fold(word[0]) == static_cast<uint8_t>(entry[0]));
  return first_same && std::memcmp(entry + 1, word + 1, word_length - 1) == 0;
}

// How an entry of several parts ("i. d. R.") covers the word [start, end) and
// its full stop: the entry's kind when the word is its last part, inner
// when it is an earlier part, none when it does not cover it. At least two
// parts must stand in the text; parts beyond the start or the end of the
// text may be missing, since the segmenter hands over pieces of a sentence.
Abbrev covered_by(const char* entry, const char* text, size_t start, size_t end,
                  const Neighbours& n, AbbreviationKind kind) {
  Part parts[2 * most_parts + 1];
  size_t count = 0;
  for (size_t i = n.before_count; i > 0; --i) parts[count++] = n.before[i - 1];
  const size_t self = count;
  parts[count++] = {start, end - start};
  for (size_t i = 0; i < n.after_count; ++i) parts[count++] = n.after[i];

  const char* entry_parts[2 * most_parts + 1];
  size_t lengths[2 * most_parts + 1];
  size_t entry_count = 0;
  for (const char* p = entry; *p != '\0' && entry_count < 2 * most_parts + 1;) {
    const char* space = std::strchr(p, ' ');
    const size_t length = space != nullptr ? static_cast<size_t>(space - p) : std::strlen(p);
    entry_parts[entry_count] = p;
    lengths[entry_count++] = length;
    p += length + (space != nullptr ? 1 : 0);
  }
  for (size_t k = 0; k < entry_count; ++k) {
    // The entry's part k is the word; its part i then stands at self - k + i.
    size_t matched = 0;
    bool fits = true;
    for (size_t i = 0; i < entry_count && fits; ++i) {
      const auto at = static_cast<std::ptrdiff_t>(self) - static_cast<std::ptrdiff_t>(k) +
                      static_cast<std::ptrdiff_t>(i);
      if (at < 0) {
        fits = n.text_start;
      } else if (at >= static_cast<std::ptrdiff_t>(count)) {
        fits = n.text_end;
      } else {
        const Part& part = parts[at];
        fits = part_matches(entry_parts[i], lengths[i], text + part.start, part.length, i == 0);
        matched += fits ? 1 : 0;
      }
    }
    if (fits && matched >= 2) return k + 1 == entry_count ? as_abbrev(kind, false) : Abbrev::inner;
  }
  return Abbrev::none;
}

// Whether the word [word, word + length) with its full stop is one of the
// parts of an entry, as covered_by needs it to be: a cheap test that spares
// most entries the full comparison.
bool has_part(const char* entry, const char* word, size_t length) {
  for (const char* part = entry;;) {
    const char* stop = part;
    while (*stop != ' ' && *stop != '\0') ++stop;
    if (part_matches(part, static_cast<size_t>(stop - part), word, length, part == entry))
      return true;
    if (*stop == '\0') return false;
    part = stop + 1;
  }
}

// The caller has asked the table's summary already.
Abbrev in_several_parts(const lang::Abbreviation* entries, size_t count, const char* text,
                        size_t start, size_t end, const Neighbours& n) {
  for (size_t i = 0; i < count; ++i) {
    if (!has_part(entries[i].text, text + start, end - start)) continue;
    const Abbrev role = covered_by(entries[i].text, text, start, end, n, entries[i].kind);
    if (role != Abbrev::none) return role;
  }
  return Abbrev::none;
}

Abbrev several_parts(const Knowledge& knowledge, const char* text, size_t start, size_t end) {
  // The summaries come first: they turn away most words before their
  // neighbours are looked at.
  const char* word = text + start;
  const size_t length = end - start;
  const bool user = knowledge.user != nullptr && !knowledge.user->parts.empty() &&
                    knowledge.user->part_summary.may_be_part(word, length);
  const bool listed = knowledge.language != nullptr && knowledge.language->parts.count > 0 &&
                      knowledge.language->parts.part_summary.may_be_part(word, length);
  if (!user && !listed) return Abbrev::none;
  for (size_t i = start; i < end; ++i)
    if (!is_part_letter(text[i])) return Abbrev::none;
  const Neighbours n = neighbours(text, start, end);
  if (n.before_count == 0 && n.after_count == 0) return Abbrev::none;
  Abbrev role = Abbrev::none;
  if (user) {
    const std::vector<lang::Abbreviation>& parts = knowledge.user->parts;
    role = in_several_parts(parts.data(), parts.size(), text, start, end, n);
  }
  if (role == Abbrev::none && listed) {
    const AbbreviationTable& parts = knowledge.language->parts;
    role = in_several_parts(parts.entries, parts.count, text, start, end, n);
  }
  return role;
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
    } else if (!lang::is_letter(word[i]) || ++group > 3) {
      return false;
    }
  }
  return dotted && group > 0;
}

// The number or letter of a list item: one or two digits, or one letter,
// with a full stop and a closing bracket ("1.)", "a.)").
bool is_item_mark(const char* text, size_t start, size_t end) {
  const size_t length = end - start;
  if (text[end + 1] != ')') return false;
  if (length == 1 && lang::is_letter(text[start])) return true;
  for (size_t i = start; i < end; ++i)
    if (!is_digit(text[i])) return false;
  return length <= 2;
}

bool is_small_number(const char* word, size_t length) {
  if (length == 0 || length > 2) return false;
  for (size_t i = 0; i < length; ++i)
    if (!is_digit(word[i])) return false;
  return true;
}

// Digits and one of the language's ordinal indicators ("3\xba", "1\xaa").
bool is_indicated_ordinal(const char* word, size_t length, const lang::Language& language) {
  if (length < 2 || length > 4 || *language.ordinal_indicators == '\0' ||
      std::strchr(language.ordinal_indicators, word[length - 1]) == nullptr)
    return false;
  for (size_t i = 0; i + 1 < length; ++i)
    if (!is_digit(word[i])) return false;
  return true;
}

// Whether the word [start, end) takes the full stop at `end` into its
// token, and as what. Kept out of line: most pieces never come here, and
// inlined it would make every call of next_piece save and restore what it
// needs.
// `dotted`: whether a full stop stands inside the word, which only an
// acronym needs.
[[gnu::noinline]] Abbrev classify(const char* text, size_t start, size_t end, bool dotted,
                                  const Knowledge& knowledge) {
  const char* word = text + start;
  const size_t length = end - start;
  if (is_item_mark(text, start, end)) return Abbrev::item;
  const Abbrev parts = several_parts(knowledge, text, start, end);
  if (parts != Abbrev::none) return parts;
  const Abbrev listed = listed_abbreviation(knowledge, word, length, text + end + 1);
  if (listed != Abbrev::none) return listed;
  if (length == 1 && lang::is_upper(word[0])) return Abbrev::initial;
  if (length == 1 && lang::is_lower(word[0])) return Abbrev::letter;
  const bool ordinals = knowledge.language != nullptr && knowledge.language->ordinal_numbers;
  if (ordinals && is_small_number(word, length)) return Abbrev::item;
  if (knowledge.language != nullptr && is_indicated_ordinal(word, length, *knowledge.language))
    return Abbrev::item;
  if (ordinals && is_german_ordinal(word, length)) return Abbrev::ordinal;
  if (dotted && is_acronym(word, length)) return Abbrev::acronym;
  return Abbrev::none;
}

struct Piece {
  size_t start;
  size_t end;
  Type type;
  Abbrev abbrev;
  bool dotted;  // see Record
};

// The end of a word or number that starts at `start`: letters and digits,
// joined by inner hyphens, apostrophes between letters, full stops before a
// letter or digit ("e.g", "3.5", "z.B") and , : / between digits.
// `*dotted` tells whether an inner full stop joins two parts.
[[gnu::always_inline]] inline size_t word_end(const char* text, size_t start, bool* dotted) {
  size_t i = start;
  for (;;) {
    while (is_alnum(text[i])) ++i;
    const char c = text[i];
    if (!is(c, joiner_byte)) return i;  // the NUL too
    const char next = text[i + 1];      // readable: text[i] is not the NUL
    if ((c == '-' || c == '.') && is_alnum(next)) {
      *dotted = *dotted || c == '.';
      i += 1;
      continue;
    }
    if (is_apostrophe(c) && lang::is_letter(text[i - 1]) && lang::is_letter(next)) {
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

// The next token at or after `pos`, skipping blanks; false at the end,
// with piece->start at the NUL. Inlined where the tokens are counted: a call
// per token saves and restores as many registers as a short word has bytes.
[[gnu::always_inline]] inline bool next_piece(const char* text, size_t pos,
                                              const Knowledge& knowledge, Piece* piece) {
  while (is_blank(text[pos])) ++pos;
  const char c = text[pos];
  piece->start = pos;
  if (c == '\0') return false;
  piece->abbrev = Abbrev::none;
  piece->dotted = false;
  const uint8_t classes = byte_classes[byte(c)];
  if ((classes & (digit_byte | letter_byte)) != 0) {
    bool dotted = false;
    size_t end = word_end(text, pos, &dotted);
    piece->type = (classes & digit_byte) != 0     ? number
                  : (classes & capital_byte) != 0 ? capital_word
                                                  : lower_word;
    if (text[end] == '.' && text[end + 1] != '.') {
      piece->abbrev = classify(text, pos, end, dotted, knowledge);
      if (piece->abbrev != Abbrev::none) {
        piece->type = abbreviation;
        end += 1;
      }
    }
    piece->end = end;
    piece->dotted = dotted;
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

constexpr Kind kind_of_type(int32_t type) {
  switch (type) {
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
      return abbreviation_kind;  // but a title's, below
    case opening_bracket:
    case closing_bracket:
      return bracket_kind;
    case punctuation:
      return punctuation_kind;
    default:
      return symbol_kind;
  }
}

// Asked for every token: a load instead of the switch's jump.
constexpr auto kinds_of_types = [] {
  std::array<Kind, symbol + 1> kinds{};
  for (int32_t type = 0; type <= symbol; ++type) kinds[type] = kind_of_type(type);
  return kinds;
}();

Kind kind_of(const Piece& piece) {
  // Only an abbreviation is a title.
  return piece.abbrev == Abbrev::title ? title_kind : kinds_of_types[piece.type];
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

// ---- Lists ---------------------------------------------------------------

// The pieces of a text, found once: the first `kept` are kept on the stack
// while they are counted, so that laying them out needs no second scan; a
// text with more pieces than that finds the rest again from where the kept
// ones end.
class Pieces {
 public:
  Pieces(const char* text, const Knowledge& knowledge) : text_(text), knowledge_(knowledge) {}

  // Counts the pieces and their bytes; false when the text is too long.
  bool count(size_t* count, size_t* bytes) {
    // Counted in locals, which the stores into the pieces cannot touch.
    size_t pieces = 0;
    size_t piece_bytes = 0;
    // Each piece is found in its place: copying it there would read it
    // back just after it was written.
    Piece beyond{};
    for (size_t pos = 0;;) {
      Piece* piece = pieces < kept ? &kept_[pieces] : &beyond;
      if (!next_piece(text_, pos, knowledge_, piece)) {
        count_ = pieces;
        nul_ = piece->start;
        *count = pieces;
        *bytes = piece_bytes;
        // The pieces end in order, so the last one tells whether any ends
        // too far for the offsets.
        return pos <= static_cast<size_t>(INT32_MAX) - 1;
      }
      ++pieces;
      piece_bytes += piece->end - piece->start + 1;
      pos = piece->end;
    }
  }

  // The blank bytes after `piece`, the one at `index`: those that the next
  // piece (or the end of the text) was found behind; a kept piece after the
  // last one holds where the text ends. Only past the kept pieces are they
  // counted again.
  size_t blanks_after(size_t index, const Piece& piece) const {
    if (index + 1 < kept) return kept_[index + 1].start - piece.end;
    if (index + 1 == count_) return nul_ - piece.end;
    size_t blanks = 0;
    while (is_blank(text_[piece.end + blanks])) ++blanks;
    return blanks;
  }

  // The piece at `index`, asked for in order from 0 after count().
  const Piece& at(size_t index) {
    if (index < kept) return kept_[index];
    next_piece(text_, index == kept ? kept_[kept - 1].end : rest_.end, knowledge_, &rest_);
    return rest_;
  }

 private:
  static constexpr size_t kept = 64;
  const char* text_;
  const Knowledge& knowledge_;
  Piece kept_[kept];
  Piece rest_{};
  size_t count_ = 0;
  size_t nul_ = 0;  // where the text ends
};

// Copies the few bytes of most tokens without a library call: two moves of
// the widest size that fits, overlapping in the middle.
inline void copy_short(char* to, const char* from, size_t length) {
  const auto move = [&](auto unit) {
    decltype(unit) head;
    decltype(unit) tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + length - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + length - sizeof tail, &tail, sizeof tail);
  };
  if (length > 16) {
    std::memcpy(to, from, length);
  } else if (length >= 8) {
    move(uint64_t{});
  } else if (length >= 4) {
    move(uint32_t{});
  } else if (length > 0) {
    to[0] = from[0];
    to[length / 2] = from[length / 2];
    to[length - 1] = from[length - 1];
  }
}

// A null result with *out_of_memory still false means the text was refused.
TokenList* tokenize(const char* text, const Knowledge& knowledge, void* morph,
                    bool* out_of_memory) {
  *out_of_memory = false;
  if (text == nullptr) return nullptr;
  Pieces pieces(text, knowledge);
  size_t count = 0;
  size_t bytes = 0;
  if (!pieces.count(&count, &bytes)) return nullptr;
  const size_t header = sizeof(Block);
  const size_t records = count * sizeof(Record);
  // malloc, not calloc: the C library serves small blocks of a size it has
  // just seen freed from a per-thread cache that calloc passes by. Every
  // field is written below.
  auto* block = static_cast<Block*>(std::malloc(header + records + bytes));
  if (block == nullptr) {
    *out_of_memory = true;
    return nullptr;
  }
  auto* record = reinterpret_cast<Record*>(reinterpret_cast<char*>(block) + header);
  char* copy = reinterpret_cast<char*>(record) + records;
  uint64_t quotes = 0;
  uint64_t candidates = 0;

  for (size_t i = 0; i < count; ++i) {
    const Piece& piece = pieces.at(i);
    const size_t length = piece.end - piece.start;
    copy_short(copy, text + piece.start, length);
    copy[length] = '\0';
    const size_t blanks = pieces.blanks_after(i, piece);
    // Every field at once, the reserved ones zero: the stores of one
    // record go out together instead of over a zeroed block.
    Record& r = record[i];
    Token token{};
    token.type = piece.type;
    token.text = copy;
    token.start = static_cast<int32_t>(piece.start);
    token.end = static_cast<int32_t>(piece.end);
    token.aux_count = static_cast<int16_t>(std::min<size_t>(blanks, INT16_MAX));
    token.next = i + 1 < count ? &record[i + 1].token : nullptr;
    token.info = &r.info;
    r = Record{token, TokenInfo{0, kind_of(piece)}, piece.abbrev, QuoteRole::none, piece.dotted};
    if (i < Marker::listed) {
      quotes |= uint64_t{piece.type == quotation_mark} << i;
      candidates |= uint64_t{piece.type == sentence_mark || piece.type == abbreviation} << i;
    }
    copy += length + 1;
  }
  Marker(record, count, morph, knowledge.language).run(quotes, candidates);
  block->list.first = count > 0 ? &record[0].token : nullptr;
  block->list.last = count > 0 ? &record[count - 1].token : nullptr;
  block->list.cursor = nullptr;
  return &block->list;
}

}  // namespace
}  // namespace tok

namespace tok {
namespace {

// Reads a user's abbreviations into `lists`, their texts onto `texts`: one a
// line, the abbreviation with its full stops (parts separated by blanks, an
// ending with a leading "-"), then, after blanks, optionally its kind.
// Returns 0, the number of a bad line, or -1 when the file cannot be read.
int32_t read_abbreviations(const char* path, std::deque<OwnedText>* texts, AbbreviationLists* lists,
                           std::string* error) {
  lang::WordFile file;
  if (!file.open(path, error)) return -1;
  std::string line;
  while (file.next(&line)) {
    auto fail = [&](const std::string& message) {
      *error = lang::line_message(path, file.line_number(), message);
      return lang::reported_line(file.line_number());
    };
    if (file.unencodable()) return fail("a character that Windows-1252 lacks");
    // The kind is the last field when it names one; the rest, its blank
    // runs made single spaces, is the abbreviation.
    std::vector<std::string> fields;
    for (size_t i = 0; i < line.size();) {
      while (i < line.size() && is_blank(line[i])) ++i;
      const size_t start = i;
      while (i < line.size() && !is_blank(line[i])) ++i;
      if (i > start) fields.push_back(line.substr(start, i - start));
    }
    AbbreviationKind kind = AbbreviationKind::final;
    if (fields.size() > 1 && fields.back().back() != '.') {
      kind = lang::abbreviation_kind_named(fields.back().c_str());
      if (kind == AbbreviationKind(0))
        return fail("unknown kind '" + fields.back() + "' (title, inner, final, number)");
      fields.pop_back();
    }
    std::string text;
    for (const std::string& field : fields) {
      if (field.back() != '.') return fail("every part of an abbreviation ends in a full stop");
      if (!text.empty()) text.push_back(' ');
      text += field;
    }
    const bool ending = text[0] == '-';
    if (ending) text.erase(0, 1);
    if (text.size() < 2 || (ending && fields.size() > 1))
      return fail("an abbreviation holds letters before its full stop");
    if (text.size() > longest_abbreviation)
      return fail("an abbreviation of more than " + lang::decimal(longest_abbreviation) + " bytes");
    texts->push_back({text});
    auto& table = ending ? lists->endings : fields.size() > 1 ? lists->parts : lists->words;
    table.push_back({texts->back().text.c_str(), kind});
  }
  return 0;
}

// A handle from the C allocator, as the token lists are, so that a host's
// allocator sees every request that the tokenizer makes itself.
TokenizerHandle* new_handle() {
  void* memory = std::calloc(1, sizeof(TokenizerHandle));
  return memory != nullptr ? new (memory) TokenizerHandle{} : nullptr;
}

// Copies the entries of `from` into the empty `to`, each table in its order.
void copy_lists(const UserAbbreviations& from, UserAbbreviations* to) {
  using Table = std::vector<lang::Abbreviation> UserAbbreviations::*;
  for (const Table table :
       {&UserAbbreviations::words, &UserAbbreviations::parts, &UserAbbreviations::endings}) {
    (to->*table).reserve((from.*table).size());
    for (const lang::Abbreviation& entry : from.*table) {
      to->texts.push_back({entry.text});
      (to->*table).push_back({to->texts.back().text.c_str(), entry.kind});
    }
  }
}

// Sorts a table for the search; of equal entries the one read last wins.
void sort_table(std::vector<lang::Abbreviation>* table) {
  std::stable_sort(table->begin(), table->end(),
                   [](const auto& a, const auto& b) { return std::strcmp(a.text, b.text) < 0; });
  std::vector<lang::Abbreviation> unique;
  for (const auto& entry : *table) {
    if (!unique.empty() && std::strcmp(unique.back().text, entry.text) == 0)
      unique.back() = entry;
    else
      unique.push_back(entry);
  }
  table->swap(unique);
}

}  // namespace
}  // namespace tok

EXPORT void* qa_tokenizer_create(int32_t language) {
  auto* handle = tok::new_handle();
  if (handle != nullptr) {
    handle->fields.language = language;
    handle->fields.knowledge = {lang::language_for(language), nullptr};
  }
  return handle;
}

EXPORT void* qa_tokenizer_create_shared(const void* tokenizer) {
  if (tokenizer == nullptr) return nullptr;
  const auto& source = static_cast<const tok::TokenizerHandle*>(tokenizer)->fields;
  auto* handle = tok::new_handle();
  if (handle != nullptr) {
    handle->fields.language = source.language;
    handle->fields.user = source.user;
    handle->fields.knowledge = {source.knowledge.language, handle->fields.user.get()};
  }
  return handle;
}

EXPORT void qa_tokenizer_destroy(void* tokenizer) {
  auto* handle = static_cast<tok::TokenizerHandle*>(tokenizer);
  if (handle != nullptr) handle->~TokenizerHandle();
  std::free(tokenizer);
}

EXPORT int32_t qa_tokenizer_load_abbreviations(void* tokenizer, const char* path, char* message,
                                               int32_t message_size) {
  auto* handle = static_cast<tok::TokenizerHandle*>(tokenizer);
  if (handle == nullptr || path == nullptr) {
    lang::write_message("no tokenizer handle or no file name", message, message_size);
    return -1;
  }
  try {
    // New lists: the handle's so far and the file's, swapped in whole.
    // Other handles may be reading the old ones, and running out of memory
    // on the way leaves the handle as it was.
    auto made = lang::Shared<tok::UserAbbreviations>::make();
    tok::UserAbbreviations& lists = made.edit();
    if (handle->fields.user) tok::copy_lists(*handle->fields.user, &lists);
    std::string error;
    const int32_t result = tok::read_abbreviations(path, &lists.texts, &lists, &error);
    tok::sort_table(&lists.words);
    tok::sort_table(&lists.parts);
    lists.part_summary = lang::summarise_parts(lists.parts.data(), lists.parts.size());
    tok::sort_table(&lists.endings);
    if (result != 0) lang::write_message(error, message, message_size);
    handle->fields.user = std::move(made);
    handle->fields.knowledge.user = handle->fields.user.get();
    return result;
  } catch (const std::bad_alloc&) {
    lang::write_message("out of memory", message, message_size);
    return -1;
  }
}

EXPORT int32_t QaTokenizer_ProcessString(void* tokenizer, char* text, TokenList** list,
                                         int32_t /*options*/, int32_t /*mode*/) {
  if (tokenizer == nullptr || list == nullptr) return 1;
  auto* handle = static_cast<tok::TokenizerHandle*>(tokenizer);
  bool out_of_memory = false;
  TokenList* result = tok::tokenize(text, handle->fields.knowledge, handle->morph, &out_of_memory);
  if (result == nullptr) {
    if (out_of_memory) {
      // Saturates rather than wrapping back to "no failure".
      std::atomic_ref<uint32_t> failures(handle->fields.memory_failures);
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
  return tok::tokenize(text, {lang::language_for(language), nullptr}, nullptr, &out_of_memory);
}

EXPORT uint32_t qa_tokenizer_memory_failures(const void* tokenizer) {
  if (tokenizer == nullptr) return 0;
  auto* handle = static_cast<tok::TokenizerHandle*>(const_cast<void*>(tokenizer));
  return std::atomic_ref<uint32_t>(handle->fields.memory_failures).load(std::memory_order_relaxed);
}

// The list is the head of the one block that holds its tokens and texts.
EXPORT int32_t freeTokenHandle(TokenList* list) {
  std::free(list);
  return 0;
}
