// The names of the languages and their codes, from the one list of them
// (languages.inc beside this file): what the C++ header's parse_language,
// the tools and the build agree on. Header only, so that it ships with the
// public headers.
#ifndef SEGMENTER_LANG_LANGUAGES_H_
#define SEGMENTER_LANG_LANGUAGES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace segmenter {

struct LanguageName {
  std::string_view name;          // ISO 639-1: "fr"
  std::string_view english_name;  // "french"
  int32_t code;                   // what the C functions take
};

inline constexpr LanguageName language_names[] = {
#define SEG_LANGUAGE_NAME(name, english_name, code) {#name, #english_name, code},
#include "languages.inc"
#undef SEG_LANGUAGE_NAME
};

// The language of a name ("fr" or "french", in small letters), or null.
constexpr const LanguageName* language_named(std::string_view name) {
  for (const LanguageName& language : language_names)
    if (name == language.name || name == language.english_name) return &language;
  return nullptr;
}

// The language of a code, or null for a code that names none (a language
// without lists).
constexpr const LanguageName* language_of_code(int32_t code) {
  for (const LanguageName& language : language_names)
    if (code == language.code) return &language;
  return nullptr;
}

constexpr bool codes_differ() {
  for (const LanguageName& a : language_names)
    for (const LanguageName& b : language_names)
      if (&a != &b && (a.code == b.code || a.name == b.name)) return false;
  return true;
}
static_assert(codes_differ(), "each language has a name and a code of its own");
static_assert(language_named("de")->code == 0 && language_named("english")->code == 1,
              "German and English keep their codes");
static_assert(language_named("fr")->code == 'f' * 256 + 'r',
              "the other codes are their names' two letters");

}  // namespace segmenter

#endif  // SEGMENTER_LANG_LANGUAGES_H_
