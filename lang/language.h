// What the tokenizer knows about one language, in one descriptor per
// language: its abbreviations by kind (single words, several parts with
// inner blanks, and endings such as the "str." of German street names), the
// words that start sentences after an abbreviation that may close one, and
// how it reads numbers with a full stop. The tables come from the lexicon
// files (morphology/lexicon), which the morphology compiles too, so both
// libraries agree on what an abbreviation is.
#ifndef SEGMENTER_LANG_LANGUAGE_H_
#define SEGMENTER_LANG_LANGUAGE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lang/letters.h"

namespace lang {

// How the full stop of an abbreviation behaves.
enum class AbbreviationKind : uint8_t {
  title = 1,   // before a name (Mr., Dr.): never a sentence end
  inner = 2,   // always followed by more (e.g., z. B.): never a sentence end
  final = 3,   // may close a sentence (etc., usw.): the next word decides
  number = 4,  // an abbreviation only before a number (No. 5, Nr. 3)
};

// The kind of a class name of the lexicon files ("abbr:final"), also
// accepted without its "abbr:" prefix; 0 for any other name.
inline AbbreviationKind abbreviation_kind_named(const char* name) {
  if (std::strncmp(name, "abbr:", 5) == 0) name += 5;
  constexpr struct {
    const char* name;
    AbbreviationKind kind;
  } kinds[] = {{"title", AbbreviationKind::title},
               {"inner", AbbreviationKind::inner},
               {"final", AbbreviationKind::final},
               {"number", AbbreviationKind::number}};
  for (const auto& k : kinds)
    if (std::strcmp(name, k.name) == 0) return k.kind;
  return AbbreviationKind(0);
}

struct Abbreviation {
  const char* text;  // with its full stops, in its usual case
  AbbreviationKind kind;
};

// What the parts of a table's abbreviations of several parts ("z. B.") can
// be: a word that is longer than the longest part, or whose folded bytes
// fall on no bit that the folded bytes of a part set, is a part of none of
// them, so the table is skipped. A part is compared with its bytes as
// written or, for an entry's first part, with the word's first byte folded;
// a word that matches either way folds to the part folded.
struct PartSummary {
  size_t longest = SIZE_MAX;  // bytes of the longest part, its full stop included
  uint64_t bits[4] = {~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}};

  // The bit of the bytes [word, word + length), folded: a part's letters
  // without its full stop, or a word that may stand before one.
  static constexpr uint8_t bit_of(const char* word, size_t length) {
    uint32_t hash = 0;
    for (size_t i = 0; i < length; ++i) hash = hash * 31 + fold(word[i]);
    return static_cast<uint8_t>(hash ^ (hash >> 8));
  }

  // Whether the word [word, word + length), with a full stop after it, may
  // be a part.
  constexpr bool may_be_part(const char* word, size_t length) const {
    if (length >= longest) return false;
    const uint8_t bit = bit_of(word, length);
    return ((bits[bit >> 6] >> (bit & 63)) & 1) != 0;
  }
};

// The summary of entries whose parts stand apart by single spaces.
constexpr PartSummary summarise_parts(const Abbreviation* entries, size_t count) {
  PartSummary summary{0, {0, 0, 0, 0}};
  for (size_t i = 0; i < count; ++i) {
    for (const char* part = entries[i].text;;) {
      const char* stop = part;
      while (*stop != ' ' && *stop != '\0') ++stop;
      const auto length = static_cast<size_t>(stop - part);
      if (length > summary.longest) summary.longest = length;
      if (length > 0) {
        const uint8_t bit = PartSummary::bit_of(part, length - 1);
        summary.bits[bit >> 6] |= uint64_t{1} << (bit & 63);
      }
      if (*stop == '\0') break;
      part = stop + 1;
    }
  }
  return summary;
}

// What the single words of a table can be: a bit for the first byte, the
// byte before the last full stop and the length of each entry, so that most
// words before a full stop are turned away before they are hashed. Its bits
// are made at compile time (make_word_summary).
struct WordSummary {
  static constexpr size_t bit_count = 2048;  // some eight times a table's entries
  uint64_t bits[bit_count / 64];

  // The bit of a word of `length` bytes before its full stop, with `first`
  // and `last` its first and last byte.
  static constexpr uint32_t bit_of(char first, char last, size_t length) {
    const uint32_t mixed = static_cast<uint8_t>(first) * 0x9E3779B1u ^
                           static_cast<uint8_t>(last) * 0x85EBCA77u ^
                           static_cast<uint32_t>(length) * 0xC2B2AE3Du;
    return mixed >> (32 - 11);
  }
  static_assert(bit_count == 1u << 11);

  // Whether the word [word, word + length), read with `first` as its first
  // byte, and a full stop may be an entry.
  constexpr bool may_be_listed(char first, const char* word, size_t length) const {
    if (length == 0) return true;
    const uint32_t bit = bit_of(first, length == 1 ? first : word[length - 1], length);
    return ((bits[bit >> 6] >> (bit & 63)) & 1) != 0;
  }
};

// The summary of entries that each end in a full stop.
constexpr WordSummary make_word_summary(const Abbreviation* entries, size_t count) {
  WordSummary summary{};
  for (size_t i = 0; i < count; ++i) {
    const char* text = entries[i].text;
    size_t length = 0;
    while (text[length] != '\0') ++length;
    if (length < 2) {  // no letters before the full stop: let every word try
      for (uint64_t& word : summary.bits) word = ~uint64_t{0};
      continue;
    }
    const uint32_t bit = WordSummary::bit_of(text[0], text[length - 2], length - 1);
    summary.bits[bit >> 6] |= uint64_t{1} << (bit & 63);
  }
  return summary;
}

// A sorted table of abbreviations (by unsigned byte value of `text`). The
// tables of the language descriptors also have hash slots, made at compile
// time, since every word before a full stop is looked for in them: a slot
// holds 0 or an entry's index plus one, and collisions go on to the next
// slot.
struct AbbreviationTable {
  const Abbreviation* entries;
  size_t count;
  const uint16_t* slots = nullptr;  // slot_mask + 1 of them; null: search the sorted entries
  size_t slot_mask = 0;
  const WordSummary* word_summary = nullptr;  // of a table with slots; null lets every word try
  PartSummary part_summary{};  // of a table of several parts; the default lets every word try
};

// FNV-1a, one byte at a time, so that a word can be hashed as it stands in
// the text with its first byte replaced and its full stop added.
constexpr uint32_t abbreviation_hash_start = 2166136261u;
constexpr uint32_t abbreviation_hash_step(uint32_t hash, char c) {
  return (hash ^ static_cast<uint8_t>(c)) * 16777619u;
}
constexpr uint32_t abbreviation_hash(const char* text) {
  uint32_t hash = abbreviation_hash_start;
  for (; *text != '\0'; ++text) hash = abbreviation_hash_step(hash, *text);
  return hash;
}

// Which endings the morphology tries on words that it does not list.
enum class Inflection : uint8_t { none, english, german };

// What a word with a capital in an installed word list is: a noun where
// every noun has one (German), a name where only names have one.
enum class InstalledCapitals : uint8_t { nouns, names };

struct Language {
  int32_t code;
  // Single words with their full stop: "etc.", "z.B.".
  AbbreviationTable words;
  // Abbreviations of several parts, each with its full stop, written with
  // one space between the parts: "z. B.", "v. Chr.", "Dr. med.".
  AbbreviationTable parts;
  // Endings that make any longer word an abbreviation: "str." for
  // "Hauptstr.".
  AbbreviationTable endings;
  // Lower-case words that begin a sentence after an abbreviation that may
  // close one ("I live in the U.S. How about you?"), sorted.
  const char* const* starters;
  size_t starter_count;
  // Those of them that begin a sentence even written small, after a full
  // stop or question mark that follows a word ("you should get a spaniel.
  // i am not kidding"), sorted.
  const char* const* lower_starters;
  size_t lower_starter_count;
  // Conjunctions that go on with a sentence after a question mark ("can
  // you? or what"), sorted.
  const char* const* coordinators;
  size_t coordinator_count;
  // Words besides articles after which a number with a full stop is an
  // ordinal ("zum 100. Geburtstag"), sorted.
  const char* const* ordinal_leads;
  size_t ordinal_lead_count;
  // File names of installed word lists that the morphology reads at run
  // time from the build's word-list folder, if they are there.
  const char* const* word_lists;
  size_t word_list_count;
  InstalledCapitals installed_capitals;
  // Whether the stems of an installed Hunspell list also give the forms of
  // their suffixes ("prochain" "prochains" "prochaine"), where the
  // morphology has no endings of its own for the language.
  bool hunspell_suffixes;
  Inflection inflection;
  // Whether a number of one or two digits with a full stop is an ordinal or
  // the number of a list item ("3. Oktober", "1. Das erste"), never the end
  // of a sentence on its own.
  bool ordinal_numbers;
  // The quotation marks that in this language only ever open a quotation
  // and those that only ever close one, as Windows-1252 bytes ("\xab" and
  // "\xbb" in French, where "\xbb" closes even with a blank before it);
  // empty where a mark may do either (German quotes either way round).
  const char* only_opening_quotes;
  const char* only_closing_quotes;
  // Whether two commas open a quotation (Dutch ",,Dit is").
  bool comma_quotes;
  // The bytes that make a number an ordinal ("\xba" of "Art. 3\xba."): such a
  // number with a full stop labels an article or item and ends nothing.
  const char* ordinal_indicators;
  // Whether articles and prepositions are elided before a word, so that an
  // abbreviation may stand after an apostrophe ("dall'art. 1002"), where
  // English and German have contractions after one instead ("you'll.").
  bool elision;
  // The quotation marks that open a quotation, and the marks that may stand
  // before the label of a list item at a line start ("\x95 9. Ninth"), as
  // Windows-1252 bytes; empty when the language names none.
  const char* opening_quotes;
  const char* list_bullets;
  // Whether a small word after a full stop goes on with the sentence, as
  // where sentences begin with a capital even in informal writing ("resp.
  // für"); English web text begins them small ("party. max and jen").
  bool small_words_continue;
  // Ends that no full stop shows. A capital after a semicolon begins a
  // sentence where a clause after one is written small (French, Spanish:
  // "...du Groenland ; La même année"). A quotation with a capital after a
  // colon is a sentence of its own ("disse: \xabVamos.\xbb"). A
  // capitalised article after a word begins one, where headlines run on
  // into their text ("Caminhão tomba na via O tombamento") and the language
  // writes its articles small inside names ("o Porto").
  bool semicolon_before_capital;
  // Whether a semicolon before a word written small ends a sentence as
  // well, where the language parts independent clauses with one (Italian:
  // "... in carcere; sono state rese pi\xf9 lunghe le condanne").
  bool semicolon_ends;
  // Whether a colon ends a sentence before a clause of its own, one that
  // opens with a pronoun, a verb form or a negation (Italian: "... questa
  // differenza: non deve precostituire"), not before the phrase it
  // announces ("lo scopo: stabilire un termine").
  bool colon_before_clause;
  bool colon_before_quotation;
  bool capital_article_starts;
};

// The descriptor of a language code, or null for a language we do not know.
const Language* language_for(int32_t code);

}  // namespace lang

#endif  // SEGMENTER_LANG_LANGUAGE_H_
