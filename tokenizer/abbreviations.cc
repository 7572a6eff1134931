#include "tokenizer/abbreviations.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lang/language.h"
#include "lang/letters.h"
#include "tokenizer/byte_classes.h"

namespace tok {
namespace {

using lang::AbbreviationKind;
using lang::AbbreviationTable;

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

}  // namespace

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

}  // namespace tok
