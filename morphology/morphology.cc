// Our morphology library: looks words up in the lexicon compiled in for the
// handle's language and, for words not listed, tries them as inflected forms
// of listed words. Lookups allocate nothing; every buffer is on the stack.
#include "morphology/morphology.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "lang/language.h"
#include "lang/letters.h"
#include "lang/shared.h"
#include "lang/word_file.h"
#include "morphology/installed_lists.h"
#include "morphology/lexicon.h"
#include "morphology/runtime_lexicon.h"

#define EXPORT extern "C" QAL_MORPH_API

namespace morph {
namespace {

constexpr size_t max_word = 255;  // longest word looked up, in bytes

using lang::is_upper;

// Lexicons searched one after the other: of a handle, the words the user
// added and then the compiled lexicon (with the inflection rules over
// both); the installed word lists are asked only about words that these do
// not know, and only as listed.
struct Lexicons {
  const Lexicon* list[3];
  size_t count;
};

// The lexicons of a handle are shared with the handles made from it, and
// theirs with it: they are never written once a handle holds them.
struct MorphHandle {
  lang::Inflection inflection;
  const Lexicon* compiled;
  lang::Shared<RuntimeLexicon> user;    // null until the user adds words
  lang::Shared<InstalledLists> system;  // null without installed lists
  Lexicons lexicons{};
  Lexicons installed{};

  void order() {
    lexicons.count = 0;
    if (user && !user->empty()) lexicons.list[lexicons.count++] = &user->lexicon();
    lexicons.list[lexicons.count++] = compiled;
    installed.count = 0;
    if (system) installed.list[installed.count++] = &system->lexicon();
  }
};

constexpr uint32_t bit(int code) { return 1u << code; }

constexpr uint32_t closed_classes = bit(QAL_MORPH_AUXILIARY) | bit(QAL_MORPH_PRONOUN) |
                                    bit(QAL_MORPH_DETERMINER) | bit(QAL_MORPH_PREPOSITION) |
                                    bit(QAL_MORPH_CONJUNCTION) | bit(QAL_MORPH_PARTICLE);
constexpr uint32_t noun_classes = bit(QAL_MORPH_NOUN) | bit(QAL_MORPH_PROPER) | bit(QAL_MORPH_NAME);
constexpr uint32_t verb_classes = bit(QAL_MORPH_VERB) | bit(QAL_MORPH_AUXILIARY);
constexpr uint32_t adjective_class = bit(QAL_MORPH_ADJECTIVE);
constexpr uint32_t any_class = ~0u;

// The code reported for a sense with several classes, best first.
// Closed classes come first: "will" is the auxiliary before it is a noun.
constexpr int code_order[] = {
    QAL_MORPH_AUXILIARY,   QAL_MORPH_PRONOUN,  QAL_MORPH_DETERMINER,   QAL_MORPH_PREPOSITION,
    QAL_MORPH_CONJUNCTION, QAL_MORPH_PARTICLE, QAL_MORPH_ABBREVIATION, QAL_MORPH_NAME,
    QAL_MORPH_PROPER,      QAL_MORPH_NOUN,     QAL_MORPH_VERB,         QAL_MORPH_ADJECTIVE,
    QAL_MORPH_ADVERB,      QAL_MORPH_NUMERAL,  QAL_MORPH_INTERJECTION, QAL_MORPH_WORD};

// Each code's place in code_order, 255 for none; a sense has a class or two,
// so its bits are visited instead of the order.
constexpr auto code_places = [] {
  std::array<uint8_t, 32> places{};
  for (uint8_t& place : places) place = 255;
  for (size_t i = 0; i < std::size(code_order); ++i)
    places[code_order[i]] = static_cast<uint8_t>(i);
  return places;
}();

int code_of(uint32_t classes) {
  int code = 0;
  uint8_t place = 255;
  for (; classes != 0; classes &= classes - 1) {
    const int c = std::countr_zero(classes);
    if (code_places[c] < place) {
      place = code_places[c];
      code = c;
    }
  }
  return code;
}

// How well a sense fits the case of the word: a capitalised word prefers a
// closed-class reading (a sentence-initial "The"), then names, proper nouns
// and other capitalised bases over lower-case open-class words; a lower-case
// word prefers lower-case bases.
int case_score(const Lexicon& lexicon, const LexiconSense& sense, bool capitalised) {
  const bool capital_lemma = is_upper(lexicon.pool[sense.lemma]);
  if (!capitalised) return capital_lemma ? 0 : 1;
  if (!capital_lemma && (sense.classes & closed_classes)) return 5;
  if (capital_lemma && (sense.classes & bit(QAL_MORPH_NAME))) return 4;
  if (capital_lemma && (sense.classes & bit(QAL_MORPH_PROPER))) return 3;
  if (capital_lemma) return 2;
  return 1;
}

struct Reading {
  const LexiconSense* sense = nullptr;
  int code = 0;
  const Lexicon* lexicon = nullptr;  // the one the sense belongs to
};

// The best sense of a key among those with a class in `wanted`; between
// senses that suit the case alike, one spelt exactly as `word` (when given)
// wins: "March" is the month, not "MArch".
// The case is scored and the spelling compared only where they decide,
// between senses that fit: most keys have one sense, and then they never do.
Reading choose(const Lexicon& lexicon, const LexiconKey& key, bool capitalised, uint32_t wanted,
               const char* word) {
  Reading best;
  int best_score = -1;  // -1 while the best is not scored yet
  int best_exact = -1;  // whether the best is spelt as `word`; -1 when not compared yet
  const uint32_t first = key.senses >> 4;
  const uint32_t count = key.senses & max_senses;
  for (uint32_t i = 0; i < count; ++i) {
    const LexiconSense& sense = lexicon.senses[first + i];
    if ((sense.classes & wanted) == 0 || !lemma_inside(lexicon, sense)) continue;
    if (best.sense == nullptr) {
      best.sense = &sense;
      best.code = code_of(sense.classes & wanted);
      best.lexicon = &lexicon;
      continue;
    }
    if (best_score < 0) best_score = case_score(lexicon, *best.sense, capitalised);
    const int score = case_score(lexicon, sense, capitalised);
    if (score < best_score) continue;
    if (score == best_score) {
      if (word == nullptr) continue;
      if (best_exact < 0) best_exact = std::strcmp(lexicon.pool + best.sense->lemma, word) == 0;
      if (best_exact == 1 || std::strcmp(lexicon.pool + sense.lemma, word) != 0) continue;
      best_exact = 1;
    } else {
      best_exact = -1;
    }
    best_score = score;
    best.sense = &sense;
    best.code = code_of(sense.classes & wanted);
    best.lexicon = &lexicon;
  }
  return best;
}

struct Answer {
  const char* prefix = "";  // written before the lemma (German verb prefixes)
  size_t prefix_length = 0;
  bool small_base = false;  // the base's first letter is written small
  bool listed = false;      // found as the word itself, in a lexicon that lists it
  Reading reading;
};

// One inflection rule: a word ending in `suffix` may be the form of a base
// ending in `replacement` of a class in `base_classes`; `code`, when not 0,
// is the code of the inflected form ("-ly" makes an adverb).
struct Rule {
  const char* suffix;
  const char* replacement;
  uint32_t base_classes;
  int code;
  bool doubled;  // the base drops a doubled final consonant: "stopped"
  // Measured once, at compile time: unlisted words try the rules again and again.
  size_t suffix_length = std::char_traits<char>::length(suffix);
  size_t replacement_length = std::char_traits<char>::length(replacement);
};

constexpr Rule english_rules[] = {
    {"'s", "", any_class, 0, false},
    {"s'", "", noun_classes, 0, false},
    {"ies", "y", noun_classes | verb_classes, 0, false},
    {"es", "", noun_classes | verb_classes, 0, false},
    {"s", "", noun_classes | verb_classes, 0, false},
    {"ied", "y", verb_classes, QAL_MORPH_VERB, false},
    {"ed", "", verb_classes, QAL_MORPH_VERB, true},
    {"ed", "e", verb_classes, QAL_MORPH_VERB, false},
    {"ed", "", verb_classes, QAL_MORPH_VERB, false},
    {"ying", "ie", verb_classes, QAL_MORPH_VERB, false},
    {"ing", "", verb_classes, QAL_MORPH_VERB, true},
    {"ing", "e", verb_classes, QAL_MORPH_VERB, false},
    {"ing", "", verb_classes, QAL_MORPH_VERB, false},
    {"iest", "y", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"ier", "y", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"est", "", adjective_class, QAL_MORPH_ADJECTIVE, true},
    {"est", "e", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"est", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"er", "", adjective_class, QAL_MORPH_ADJECTIVE, true},
    {"er", "e", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"er", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"ily", "y", adjective_class, QAL_MORPH_ADVERB, false},
    {"ally", "", adjective_class, QAL_MORPH_ADVERB, false},
    {"ly", "le", adjective_class, QAL_MORPH_ADVERB, false},
    {"ly", "", adjective_class, QAL_MORPH_ADVERB, false},
};

constexpr Rule german_rules[] = {
    // Nouns and names: plural and case endings ("Kindern", "Effis").
    {"nen", "", noun_classes, 0, false},
    {"ern", "", noun_classes, 0, false},
    {"ens", "", noun_classes, 0, false},
    {"en", "", noun_classes, 0, false},
    {"er", "", noun_classes, 0, false},
    {"es", "", noun_classes, 0, false},
    {"ns", "", noun_classes, 0, false},
    {"e", "", noun_classes, 0, false},
    {"n", "", noun_classes, 0, false},
    {"s", "", noun_classes, 0, false},
    // Adjectives: comparison and declension ("schnelleren", "schönsten").
    {"eren", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"erem", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"erer", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"eres", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"ere", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"esten", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"estem", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"ester", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"estes", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"este", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"sten", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"stem", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"ster", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"stes", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"ste", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"en", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"em", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"er", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"es", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    {"e", "", adjective_class, QAL_MORPH_ADJECTIVE, false},
    // Verbs: present and past endings on the stem of the infinitive.
    {"test", "en", verb_classes, 0, false},
    {"tet", "en", verb_classes, 0, false},
    {"ten", "en", verb_classes, 0, false},
    {"te", "en", verb_classes, 0, false},
    {"end", "en", verb_classes, 0, false},
    {"est", "en", verb_classes, 0, false},
    {"et", "en", verb_classes, 0, false},
    {"st", "en", verb_classes, 0, false},
    {"t", "en", verb_classes, 0, false},
    {"e", "en", verb_classes, 0, false},
    {"test", "n", verb_classes, 0, false},
    {"tet", "n", verb_classes, 0, false},
    {"ten", "n", verb_classes, 0, false},
    {"te", "n", verb_classes, 0, false},
    {"st", "n", verb_classes, 0, false},
    {"t", "n", verb_classes, 0, false},
    {"e", "n", verb_classes, 0, false},
};

// The noun endings, which lead german_rules: the installed lists' words
// are nouns or full forms, so only these are tried on them.
constexpr size_t german_noun_rule_count = [] {
  size_t count = 0;
  while (count < std::size(german_rules) && german_rules[count].base_classes == noun_classes)
    ++count;
  return count;
}();
static_assert(german_noun_rule_count == 10, "the noun endings lead the German rules");

// Rules with, for every byte, the rules whose suffix ends in it (a bit per
// rule, by its place in the list), made at compile time: an unlisted word
// tries only the rules of its last byte, in their order, instead of
// comparing every suffix.
// Likewise by the byte before the last (the one-byte suffixes fit any) and
// by the key's length, which must keep two bytes before the suffix: most
// rules that end in the right byte are ruled out by an AND.
constexpr size_t longest_suffix = 5;

struct RuleSet {
  const Rule* rules;
  size_t count;
  std::array<uint64_t, 256> by_last_byte;
  std::array<uint64_t, 256> by_byte_before_last;
  std::array<uint64_t, longest_suffix + 3> by_length;  // the last for every longer key too
};

constexpr RuleSet make_rule_set(const Rule* rules, size_t count) {
  RuleSet set{rules, count, {}, {}, {}};
  if (count > 64) throw "a rule set holds at most 64 rules";
  for (size_t r = 0; r < count; ++r) {
    const size_t n = rules[r].suffix_length;
    if (n == 0) throw "every suffix ends in a byte";
    if (n > longest_suffix) throw "a suffix is at most longest_suffix bytes";
    const uint64_t rule = uint64_t{1} << r;
    set.by_last_byte[static_cast<unsigned char>(rules[r].suffix[n - 1])] |= rule;
    if (n == 1) {
      for (uint64_t& rules_of_byte : set.by_byte_before_last) rules_of_byte |= rule;
    } else {
      set.by_byte_before_last[static_cast<unsigned char>(rules[r].suffix[n - 2])] |= rule;
    }
    for (size_t length = n + 2; length < set.by_length.size(); ++length)
      set.by_length[length] |= rule;
  }
  return set;
}

constexpr RuleSet english_rule_set = make_rule_set(english_rules, std::size(english_rules));
constexpr RuleSet german_rule_set = make_rule_set(german_rules, std::size(german_rules));
constexpr RuleSet german_noun_rule_set = make_rule_set(german_rules, german_noun_rule_count);

// A prefix or ending with its length, measured at compile time: the
// lists below are tried on every unlisted German word.
struct Affix {
  constexpr Affix(const char* affix)  // implicit: the lists are of plain literals
      : text(affix), length(std::char_traits<char>::length(affix)) {}
  const char* text;
  size_t length;
};

// Verb prefixes of German (Windows-1252), longest first so that "heraus"
// wins over "her".
constexpr Affix german_prefixes[] = {
    "zur\xfc"
    "ck",
    "auseinander",
    "\xfc"
    "bereinander",
    "gegen\xfc"
    "ber",
    "vor\xfc"
    "ber",
    "vorw\xe4"
    "rts",
    "hin\xfc"
    "ber",
    "her\xfc"
    "ber",
    "hinunter",
    "herunter",
    "zurecht",
    "entlang",
    "hinweg",
    "herbei",
    "voraus",
    "vorauf",
    "voran",
    "herab",
    "hinzu",
    "umher",
    "dabei",
    "daher",
    "dahin",
    "hinaus",
    "hinein",
    "heraus",
    "herein",
    "herauf",
    "hinauf",
    "herum",
    "heran",
    "vorbei",
    "wieder",
    "entgegen",
    "zusammen",
    "fort",
    "hinab",
    "weiter",
    "nieder",
    "durch",
    "unter",
    "statt",
    "empor",
    "davon",
    "dazu",
    "\xfc"
    "ber",
    "miss",
    "fest",
    "teil",
    "nach",
    "ent",
    "ver",
    "zer",
    "emp",
    "auf",
    "aus",
    "ein",
    "mit",
    "vor",
    "weg",
    "her",
    "hin",
    "los",
    "ab",
    "an",
    "be",
    "bei",
    "er",
    "ge",
    "um",
    "zu"};

// Suffixes are a few bytes long: compared in place, from the end, where
// most of them differ.
bool ends_with(const char* word, size_t length, const char* suffix, size_t suffix_length) {
  if (length < suffix_length) return false;
  for (size_t i = suffix_length; i > 0; --i)
    if (word[length - suffix_length + i - 1] != suffix[i - 1]) return false;
  return true;
}

// Whether a key of `length` bytes begins with `prefix` and keeps at least
// three bytes after it; the first byte rules most prefixes out.
bool starts_with(const char* key, size_t length, const Affix& prefix) {
  return length >= prefix.length + 3 && key[0] == prefix.text[0] &&
         std::memcmp(key, prefix.text, prefix.length) == 0;
}

// Looks up `key` directly, in the first of the lexicons that has a fitting
// sense; `wanted` restricts the classes accepted, and `word`, when given, is
// the word as written.
// `hash` is key_hash(key), made once for a key that several lexicons or
// questions see.
Reading lookup(const Lexicons& lexicons, const char* key, uint32_t hash, bool capitalised,
               uint32_t wanted, const char* word) {
  for (size_t i = 0; i < lexicons.count; ++i) {
    const LexiconKey* entry = find_key(*lexicons.list[i], key, hash);
    if (entry == nullptr) continue;
    const Reading reading = choose(*lexicons.list[i], *entry, capitalised, wanted, word);
    if (reading.sense != nullptr) return reading;
  }
  return {};
}

Reading lookup(const Lexicons& lexicons, const char* key, bool capitalised, uint32_t wanted,
               const char* word = nullptr) {
  if (lexicons.count == 0) return {};
  return lookup(lexicons, key, key_hash(key), capitalised, wanted, word);
}

bool listed(const Lexicons& lexicons, const char* key, uint32_t hash) {
  for (size_t i = 0; i < lexicons.count; ++i)
    if (find_key(*lexicons.list[i], key, hash) != nullptr) return true;
  return false;
}

// Tries `key` as an inflected form under every rule that fits and keeps
// the reading that suits the case of the word best, the earlier rule on a
// tie: a lower-case "machte" is a form of "machen", not of "Macht". The base
// keeps at least two bytes before its replacement, so "is" is never "i"
// plus "-s".
// A key that inflection rules are tried on: a copy of it, which each
// rule's base overwrites at its end and gives back, and the hash state after
// each of its beginnings, so that a base costs the bytes and hash steps of
// its replacement only. Made when a rule first fits, and shared by every
// rule set tried on the key.
struct Stems {
  Stems(const char* key_bytes, size_t key_length) : key(key_bytes), length(key_length) {}

  void make() {
    std::memcpy(base, key, length + 1);
    uint32_t h = key_hash_start;
    for (size_t i = 0; i < length; ++i) {
      hashes[i] = h;
      h = key_hash_step(h, key[i]);
    }
    made = true;
  }

  const char* key;
  size_t length;
  bool made = false;
  char base[max_word + 8];
  uint32_t hashes[max_word + 1];  // hashes[n]: key_hash's state after the first n bytes
};

Reading inflected(const Lexicons& lexicon, Stems& stems, bool capitalised, const RuleSet& rules) {
  const char* const key = stems.key;
  const size_t length = stems.length;
  // Shorter keys keep no two bytes before any suffix.
  if (length < 3 || lexicon.count == 0) return {};
  char* const base = stems.base;
  Reading best;
  int best_score = -1;
  const uint64_t candidates =
      rules.by_last_byte[static_cast<unsigned char>(key[length - 1])] &
      rules.by_byte_before_last[static_cast<unsigned char>(key[length - 2])] &
      rules.by_length[length < rules.by_length.size() ? length : rules.by_length.size() - 1];
  for (uint64_t fitting = candidates; fitting != 0; fitting &= fitting - 1) {
    const Rule& rule = rules.rules[std::countr_zero(fitting)];
    const size_t suffix_length = rule.suffix_length;
    if (!ends_with(key, length, rule.suffix, suffix_length)) continue;
    size_t stem = length - suffix_length;
    if (rule.doubled) {
      if (stem < 3 || key[stem - 1] != key[stem - 2]) continue;
      --stem;
    }
    if (!stems.made) stems.make();
    uint32_t hash = stems.hashes[stem];
    for (size_t i = 0; i < rule.replacement_length; ++i) {
      base[stem + i] = rule.replacement[i];
      hash = key_hash_step(hash, rule.replacement[i]);
    }
    const size_t end = stem + rule.replacement_length;
    base[end] = '\0';
    Reading reading =
        lookup(lexicon, base, key_hash_mix(hash), capitalised, rule.base_classes, nullptr);
    // Back to the key for the next rule (its bytes up to the NUL).
    for (size_t i = stem; i <= end && i <= length; ++i) base[i] = key[i];
    if (reading.sense == nullptr) continue;
    const int score = case_score(*reading.lexicon, *reading.sense, capitalised);
    if (score <= best_score) continue;
    if (rule.code != 0) reading.code = rule.code;
    best = reading;
    best_score = score;
  }
  return best;
}

// German participles: ge- with -t or -en on the stem ("gemacht", "gefallen").
Reading german_participle(const Lexicons& lexicon, const char* key, size_t length) {
  if (length < 6 || std::strncmp(key, "ge", 2) != 0) return {};
  char base[max_word + 8];
  static constexpr Affix endings[] = {"et", "t", "en"};
  for (const Affix& ending : endings) {
    const size_t ending_length = ending.length;
    if (!ends_with(key, length, ending.text, ending_length)) continue;
    const size_t stem = length - 2 - ending_length;
    if (stem < 2) continue;
    std::memcpy(base, key + 2, stem);
    std::strcpy(base + stem, "en");
    const Reading reading = lookup(lexicon, base, false, verb_classes);
    if (reading.sense != nullptr) return reading;
  }
  return {};
}

Reading german_verb_form(const Lexicons& lexicon, const char* key, size_t length) {
  Reading reading = lookup(lexicon, key, false, verb_classes);
  if (reading.sense == nullptr) {
    Stems stems(key, length);
    reading = inflected(lexicon, stems, false, german_rule_set);
  }
  if (reading.sense == nullptr) reading = german_participle(lexicon, key, length);
  if (reading.sense != nullptr && (reading.sense->classes & verb_classes) == 0) return {};
  return reading;
}

// A word that the handle's lexicons do not list, as an inflected form of
// theirs.
Answer analyse(const MorphHandle& handle, const char* word, Stems& stems) {
  const char* const key = stems.key;
  const size_t length = stems.length;
  const Lexicons& lexicon = handle.lexicons;
  const bool capitalised = is_upper(word[0]);
  Answer answer;
  if (handle.inflection == lang::Inflection::none) return answer;
  if (handle.inflection == lang::Inflection::english) {
    answer.reading = inflected(lexicon, stems, capitalised, english_rule_set);
    return answer;
  }
  answer.reading = inflected(lexicon, stems, capitalised, german_rule_set);
  // An unlisted German word with a capital is a noun far more often than a
  // verb or adjective form at the start of a sentence ("Anfahrt", "Reise"):
  // it gets no lower-case base from an ending, participle or prefix.
  if (capitalised) {
    if (answer.reading.sense != nullptr &&
        !is_upper(answer.reading.lexicon->pool[answer.reading.sense->lemma]))
      answer.reading = {};
    return answer;
  }
  if (answer.reading.sense == nullptr) answer.reading = german_participle(lexicon, key, length);
  if (answer.reading.sense != nullptr) return answer;
  for (const Affix& prefix : german_prefixes) {
    if (!starts_with(key, length, prefix)) continue;
    answer.reading = german_verb_form(lexicon, key + prefix.length, length - prefix.length);
    if (answer.reading.sense != nullptr) {
      answer.prefix = prefix.text;
      answer.prefix_length = prefix.length;
      return answer;
    }
  }
  return answer;
}

void write_lemma(const Answer& answer, char* lemma, size_t size) {
  const char* base = answer.reading.lexicon->pool + answer.reading.sense->lemma;
  size_t used = 0;
  for (size_t i = 0; i < answer.prefix_length && used + 1 < size; ++i)
    lemma[used++] = answer.prefix[i];
  if (answer.small_base && *base != '\0' && used + 1 < size) {
    lemma[used++] = static_cast<char>(lang::fold(*base));
    ++base;
  }
  for (; *base != '\0' && used + 1 < size; ++base) lemma[used++] = *base;
  lemma[used] = '\0';
}

// Whether `key` (folded, `hash` its key_hash) is a word of any of the
// lexicons, as listed.
bool known_key(const MorphHandle& handle, const char* key, uint32_t hash) {
  return listed(handle.lexicons, key, hash) || listed(handle.installed, key, hash);
}

// The first part of a German compound: a known word, or one with a linking
// ending ("Landrats-", "Sonnen-") after a known word. `states[n]` is
// key_hash's state after the first n bytes of `head`.
bool compound_head(const MorphHandle& handle, char* head, size_t length, const uint32_t* states) {
  if (known_key(handle, head, key_hash_mix(states[length]))) return true;
  // Whether the head without its last `n` bytes, at least three left, is known.
  const auto known_without = [&](size_t n) {
    if (length < n + 3) return false;
    const char kept = head[length - n];
    head[length - n] = '\0';
    const bool known = known_key(handle, head, key_hash_mix(states[length - n]));
    head[length - n] = kept;
    return known;
  };
  // The linking endings are -s, -es, -n, -en, -er and -e: the last two
  // bytes tell which can be there.
  const char last = head[length - 1];
  if ((last == 's' || last == 'n' || last == 'e') && known_without(1)) return true;
  return (last == 's' || last == 'n' || last == 'r') && head[length - 2] == 'e' && known_without(2);
}

// A German compound noun that no lexicon lists: a known first part and a
// known noun as its last part ("Vorzimmer", "Sonnenuhr", "Badeg\xe4sten"),
// the longest last part first. Its base form is the word's first part and
// the last part's base written small ("Vorzimmer", "Badegast").
Answer german_compound(const MorphHandle& handle, const char* word, Stems& whole) {
  const char* const key = whole.key;
  const size_t length = whole.length;
  constexpr size_t shortest_part = 3;
  if (length < 2 * shortest_part + 1 || !is_upper(word[0])) return {};
  // Every first part is a beginning of the key: the key's copy, cut with a
  // NUL where the part ends, and the hash states of its beginnings serve
  // them all.
  if (!whole.made) whole.make();
  char* const head = whole.base;
  const uint32_t* const states = whole.hashes;
  for (size_t split = shortest_part; split + shortest_part <= length; ++split) {
    // The first part first: a few lookups settle it, where the last part
    // tries its endings too. An unknown name ("Innstetten") then costs a few
    // lookups a split instead of a score.
    const char kept = head[split];
    head[split] = '\0';
    const bool known = compound_head(handle, head, split, states);
    head[split] = kept;
    if (!known) continue;
    const char* tail = key + split;
    const auto noun = [](const Reading& r) {
      return r.sense != nullptr && is_upper(r.lexicon->pool[r.sense->lemma]);
    };
    constexpr uint32_t wanted = noun_classes | bit(QAL_MORPH_WORD);
    Reading reading = lookup(handle.lexicons, tail, true, wanted);
    if (!noun(reading)) reading = lookup(handle.installed, tail, true, wanted);
    Stems stems(tail, length - split);
    if (!noun(reading)) reading = inflected(handle.lexicons, stems, true, german_rule_set);
    if (!noun(reading)) reading = inflected(handle.installed, stems, true, german_noun_rule_set);
    if (!noun(reading)) continue;
    Answer answer;
    answer.prefix = word;
    answer.prefix_length = split;
    answer.small_base = true;
    answer.reading = reading;
    return answer;
  }
  return {};
}

// A listed lower-case form, as written (no noun: "fuhr", "wandern").
Reading small_form(const MorphHandle& handle, const char* key) {
  for (const Lexicons* lexicons : {&handle.lexicons, &handle.installed}) {
    const Reading reading = lookup(*lexicons, key, false, any_class);
    if (reading.sense != nullptr && !is_upper(reading.lexicon->pool[reading.sense->lemma]))
      return reading;
  }
  return {};
}

// A German lower-case word made of one or two verb prefixes, the second
// one the "zu" of the infinitive, before a listed lower-case form
// ("vor\xfc" "berfuhr", "zur\xfc" "ckzuwandern", "hinausf\xfchrende"):
// the installed lists hold every form of "fuhr" and "wandern" but few of
// the prefixed verbs. Its base form is the first prefix and the form's
// base ("zur\xfc" "ckwandern").
Answer german_prefixed(const MorphHandle& handle, const char* word, const char* key,
                       size_t length) {
  if (is_upper(word[0])) return {};
  for (const Affix& prefix : german_prefixes) {
    if (!starts_with(key, length, prefix)) continue;
    const size_t prefix_length = prefix.length;
    const char* rest = key + prefix_length;
    Answer answer;
    if (std::strncmp(rest, "zu", 2) == 0 && length >= prefix_length + 5) {
      answer.reading = small_form(handle, rest + 2);
      if (answer.reading.sense != nullptr) rest += 2;
    }
    if (answer.reading.sense == nullptr) answer.reading = small_form(handle, rest);
    if (answer.reading.sense == nullptr) continue;
    answer.prefix = word;
    answer.prefix_length = prefix_length;
    return answer;
  }
  return {};
}

// The answer for a word that the handle's lexicons do not list as it is.
Answer find_unlisted(const MorphHandle& handle, const char* word, const char* key, uint32_t hash,
                     size_t length) {
  Stems stems(key, length);
  Answer answer = analyse(handle, word, stems);
  if (answer.reading.sense == nullptr) {
    answer.reading = lookup(handle.installed, key, hash, is_upper(word[0]), any_class, word);
    answer.listed = answer.reading.sense != nullptr;
  }
  if (answer.reading.sense == nullptr && handle.inflection == lang::Inflection::german) {
    // The installed lists' nouns with the endings of case and number
    // ("Platten"); their other words are full forms already.
    answer.reading = inflected(handle.installed, stems, true, german_noun_rule_set);
    if (answer.reading.sense == nullptr || !is_upper(word[0]) ||
        !is_upper(answer.reading.lexicon->pool[answer.reading.sense->lemma]))
      answer.reading = {};
  }
  if (answer.reading.sense == nullptr && handle.inflection == lang::Inflection::german) {
    answer = german_compound(handle, word, stems);
    if (answer.reading.sense == nullptr) answer = german_prefixed(handle, word, key, length);
  }
  return answer;
}

// Most words are listed: their lookup is kept apart from the rest, which
// only the others pay for.
Answer find_word(const MorphHandle& handle, const char* word, const char* key, uint32_t hash,
                 size_t length) {
  Answer answer;
  answer.reading = lookup(handle.lexicons, key, hash, is_upper(word[0]), any_class, word);
  if (answer.reading.sense != nullptr) {
    answer.listed = true;
    return answer;
  }
  return find_unlisted(handle, word, key, hash, length);
}

bool is_apostrophe(char c) { return c == '\'' || static_cast<unsigned char>(c) == 0x92; }

// An answer for a spelling of `word` that agrees with it in its first
// `same` bytes, its written prefix taken from `word` itself; none when the
// prefix runs past them.
Answer from_word(Answer answer, const char* word, size_t same) {
  if (answer.prefix_length > same) return {};
  if (answer.prefix_length > 0) answer.prefix = word;
  answer.listed = false;  // the other spelling was listed, not the word
  return answer;
}

// German elisions: a word with "'s" or "'n" for a following "es" or "ein"
// ("sie's", "wie's", "so'n") is the word before the apostrophe; an
// apostrophe between letters stands for a dropped e or i ("and're",
// "gn\xe4" "d'ge"). The answer is that of the full word.
Answer german_elision(const MorphHandle& handle, const char* word, const char* key, size_t length) {
  size_t at = 1;
  while (at + 1 < length && !is_apostrophe(key[at])) ++at;
  if (at + 1 >= length || !lang::is_letter(key[at - 1])) return {};
  char full[max_word + 2];
  char written[max_word + 2];
  if (at + 2 == length && (key[at + 1] == 's' || key[at + 1] == 'n') && at >= 2) {
    std::memcpy(full, key, at);
    full[at] = '\0';
    std::memcpy(written, word, at);
    written[at] = '\0';
    return from_word(find_word(handle, written, full, key_hash(full), at), word, at);
  }
  if (!lang::is_letter(key[at + 1])) return {};
  for (const char dropped : {'e', 'i'}) {
    std::memcpy(full, key, length + 1);
    full[at] = dropped;
    std::memcpy(written, word, length + 1);
    written[at] = dropped;
    const Answer answer =
        from_word(find_word(handle, written, full, key_hash(full), length), word, at);
    if (answer.reading.sense != nullptr) return answer;
  }
  return {};
}

}  // namespace
}  // namespace morph

namespace morph {
namespace {

// Without `system_lists` the compiled-in lexicon answers alone, whatever
// is installed.
MorphHandle* create(int32_t language, bool system_lists) {
  const Lexicon* lexicon = lexicon_for(language);
  const lang::Language* descriptor = lang::language_for(language);
  if (lexicon == nullptr || descriptor == nullptr) return nullptr;
  try {
    // Owned until it is complete: running out of memory while the lists
    // load must not lose the handle and what it holds already.
    std::unique_ptr<MorphHandle> handle(new MorphHandle{descriptor->inflection, lexicon, {}, {}});
    if (system_lists) handle->system = InstalledLists::load(*descriptor);
    handle->order();
    return handle.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace
}  // namespace morph

EXPORT void* qal_morph_create(int32_t language) { return morph::create(language, true); }

EXPORT void* qal_morph_create_embedded(int32_t language) { return morph::create(language, false); }

EXPORT void* qal_morph_create_shared(const void* morph) {
  if (morph == nullptr) return nullptr;
  const auto& source = *static_cast<const morph::MorphHandle*>(morph);
  auto* handle = new (std::nothrow)
      morph::MorphHandle{source.inflection, source.compiled, source.user, source.system};
  if (handle != nullptr) handle->order();
  return handle;
}

EXPORT void qal_morph_destroy(void* morph) { delete static_cast<morph::MorphHandle*>(morph); }

EXPORT int32_t qal_morph_load_words(void* morph, const char* path, char* message,
                                    int32_t message_size) {
  if (morph == nullptr || path == nullptr) {
    lang::write_message("no morphology handle or no file name", message, message_size);
    return -1;
  }
  auto& handle = *static_cast<morph::MorphHandle*>(morph);
  try {
    // A new lexicon of the handle's words so far and the file's: other
    // handles may be reading the old one, and running out of memory leaves
    // the handle as it was.
    auto made = lang::Shared<morph::RuntimeLexicon>::make();
    morph::RuntimeLexicon& words = made.edit();
    if (handle.user) words.add_words_of(*handle.user);
    std::string error;
    int64_t bad_line = 0;
    const bool ok = words.add_file(path, QAL_MORPH_WORD, QAL_MORPH_WORD, &error, &bad_line);
    words.build();
    handle.user = std::move(made);
    handle.order();
    if (ok) return 0;
    lang::write_message(error, message, message_size);
    return bad_line > 0 ? lang::reported_line(bad_line) : -1;
  } catch (const std::bad_alloc&) {
    lang::write_message("out of memory", message, message_size);
    return -1;
  }
}

EXPORT int32_t QalMorph_HasLemma(void* morph, const char* word, char* lemma, int32_t lemma_size,
                                 int32_t* part_of_speech, int32_t* extra) {
  if (morph == nullptr || word == nullptr || lemma == nullptr || lemma_size < 1) return 1;
  const auto& handle = *static_cast<const morph::MorphHandle*>(morph);
  char key[morph::max_word + 1];
  size_t length = 0;
  bool has_letter = false;
  uint32_t hash = morph::key_hash_start;  // of the key, made as it is folded
  for (; word[length] != '\0'; ++length) {
    if (length == morph::max_word) return 1;
    key[length] = static_cast<char>(lang::fold(word[length]));
    hash = morph::key_hash_step(hash, key[length]);
    has_letter |= lang::is_letter(word[length]);
  }
  key[length] = '\0';
  if (!has_letter) return 1;
  hash = morph::key_hash_mix(hash);
  morph::Answer answer = morph::find_word(handle, word, key, hash, length);
  if (answer.reading.sense == nullptr && handle.inflection == lang::Inflection::german)
    answer = morph::german_elision(handle, word, key, length);
  if (answer.reading.sense == nullptr) return 1;
  morph::write_lemma(answer, lemma, static_cast<size_t>(lemma_size));
  if (part_of_speech != nullptr) *part_of_speech = answer.reading.code;
  if (extra != nullptr) {
    const bool listed =
        answer.prefix_length == 0 && (answer.listed || morph::listed(handle.lexicons, key, hash) ||
                                      morph::listed(handle.installed, key, hash));
    *extra = listed ? QAL_MORPH_FOUND_LISTED : QAL_MORPH_FOUND_INFLECTED;
  }
  return 0;
}
