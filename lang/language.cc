// The descriptors of the languages that the build lists (SEG_LANGUAGES of
// cmake/Languages.cmake, read from lang/languages.inc), bound to the tables
// that lexgen generates from each language's lexicon files.
#include "lang/language.h"

namespace lang {
namespace {

#include "language_tables.inc"  // language_NAME.inc of every language

// A power of two with at least half of the slots free.
constexpr size_t slot_count_for(size_t count) {
  // For 3 entries the doubling runs 1, 2, 4, 8 and stops because 8 is not below 6; 4 entries also
  // get 8 slots. With no entries the loop never runs and the single slot stays free, so a search
  // still has somewhere to stop.
  size_t slots = 1;
  while (slots < 2 * count) slots *= 2;
  return slots;
}

// An open-addressed index into a word table: 0 marks a free slot, and any other value is an
// entry's position plus one. The struct wraps the array because a function cannot return a bare
// array.
template <size_t N>
struct Slots {
  uint16_t slot[N];
};

// Builds the index by linear probing. N must be a power of two, since N - 1 serves as a bit mask,
// and larger than count, since the probe for a free slot would otherwise never end.
template <size_t N>
constexpr Slots<N> make_slots(const Abbreviation* entries, size_t count) {
  // The empty braces zero the array, which makes every slot free before the first insertion.
  Slots<N> slots{};
  for (size_t i = 0; i < count; ++i) {
    // The hash picks the home slot, and a collision moves on one slot at a time, wrapping at the
    // end: with N = 8, slot 7 is followed by slot 0. A lookup has to use the same hash, mask and
    // step to find the entry. Of two entries with equal text, the earlier one is met first.
    size_t at = abbreviation_hash(entries[i].text) & (N - 1);
    while (slots.slot[at] != 0) at = (at + 1) & (N - 1);
    // Entry 0 is stored as 1, so that it differs from a free slot. The cast loses nothing while
    // count stays below UINT16_MAX, which SEG_LANGUAGE asserts for each word table.
    slots.slot[at] = static_cast<uint16_t>(i + 1);
  }
  return slots;
}

// This first expansion of the list defines the slot table and the summary as named constants at
// namespace scope, because the descriptors below keep pointers to them.
#define SEG_LANGUAGE(code, name)                                                              \
  static_assert(language_##name::word_count < UINT16_MAX, "a slot names an entry");           \
  static_assert(slot_count_for(language_##name::word_count) > language_##name::word_count,    \
                "a search for an absent word meets a free slot");                             \
  constexpr auto word_slots_##name = make_slots<slot_count_for(language_##name::word_count)>( \
      language_##name::words, language_##name::word_count);                                   \
  constexpr WordSummary word_summary_##name =                                                 \
      make_word_summary(language_##name::words, language_##name::word_count);
#include "language_list.inc"  // SEG_LANGUAGE(code, name) of every language
#undef SEG_LANGUAGE

// The second expansion writes one array element per language. The initialisers are positional, so
// their order must match the members of Language. The word table gets its slot count less one as
// the probe mask (7 for 8 slots), while the parts get a null slot table and a mask of 0.
#define SEG_LANGUAGE(code, name)                                                         \
  Language{code,                                                                         \
           {language_##name::words, language_##name::word_count, word_slots_##name.slot, \
            slot_count_for(language_##name::word_count) - 1, &word_summary_##name},      \
           {language_##name::parts, language_##name::part_count, nullptr, 0, nullptr,    \
            summarise_parts(language_##name::parts, language_##name::part_count)},       \
           {language_##name::endings, language_##name::ending_count},                    \
           language_##name::starters,                                                    \
           language_##name::starter_count,                                               \
           language_##name::lower_starters,                                              \
           language_##name::lower_starter_count,                                         \
           language_##name::coordinators,                                                \
           language_##name::coordinator_count,                                           \
           language_##name::ordinal_leads,                                               \
           language_##name::ordinal_lead_count,                                          \
           language_##name::word_lists,                                                  \
           language_##name::word_list_count,                                             \
           language_##name::installed_capitals,                                          \
           language_##name::hunspell_suffixes,                                           \
           language_##name::inflection,                                                  \
           language_##name::ordinal_numbers,                                             \
           language_##name::only_opening_quotes,                                         \
           language_##name::only_closing_quotes,                                         \
           language_##name::comma_quotes,                                                \
           language_##name::ordinal_indicators,                                          \
           language_##name::elision,                                                     \
           language_##name::opening_quotes,                                              \
           language_##name::list_bullets,                                                \
           language_##name::small_words_continue,                                        \
           language_##name::semicolon_before_capital,                                    \
           language_##name::semicolon_ends,                                              \
           language_##name::colon_before_clause,                                         \
           language_##name::colon_before_quotation,                                      \
           language_##name::capital_article_starts},
constexpr Language languages[] = {
#include "language_list.inc"  // SEG_LANGUAGE(code, name) of every language
};
#undef SEG_LANGUAGE

}  // namespace

// Searches linearly and returns a pointer into the static array, so the result stays valid for the
// whole run and the caller must not free it.
const Language* language_for(int32_t code) {
  // The loop variable has to be a reference: the address of a copy would dangle after the return.
  for (const Language& language : languages)
    if (language.code == code) return &language;
  // A code that the build does not list ends here, so callers must be ready for null.
  return nullptr;
}

}  // namespace lang
