// The descriptors of the languages that the build lists (SEG_LANGUAGES in
// morphology/CMakeLists.txt), bound to the tables that lexgen generates from
// each language's lexicon files.
#include "lang/language.h"

namespace lang {
namespace {

#include "language_tables.inc"  // language_NAME.inc of every language

#define SEG_LANGUAGE(code, name)                                      \
  Language{code,                                                      \
           {language_##name::words, language_##name::word_count},     \
           {language_##name::parts, language_##name::part_count},     \
           {language_##name::endings, language_##name::ending_count}, \
           language_##name::starters,                                 \
           language_##name::starter_count,                            \
           language_##name::lower_starters,                           \
           language_##name::lower_starter_count,                      \
           language_##name::coordinators,                             \
           language_##name::coordinator_count,                        \
           language_##name::word_lists,                               \
           language_##name::word_list_count,                          \
           language_##name::inflection,                               \
           language_##name::ordinal_numbers},
constexpr Language languages[] = {
#include "language_list.inc"  // SEG_LANGUAGE(code, name) of every language
};
#undef SEG_LANGUAGE

}  // namespace

const Language* language_for(int32_t code) {
  for (const Language& language : languages)
    if (language.code == code) return &language;
  return nullptr;
}

}  // namespace lang
