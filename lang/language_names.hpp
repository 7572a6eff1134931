// The names of the segmenter's languages and their codes, as every layer
// over the C interface takes them.
#ifndef SEGMENTER_LANGUAGE_NAMES_HPP_
#define SEGMENTER_LANGUAGE_NAMES_HPP_

#include <cstdint>
#include <string_view>

// The one list of names, beside this header here and where it is installed.
#include "languages.h"

namespace segmenter {

// The language code of a name of the list ("en" or "english", "fr" or
// "french", ...); any other number as it is. False for anything else.
inline bool parse_language(std::string_view name, int32_t* code) {
  if (const LanguageName* language = language_named(name)) return *code = language->code, true;
  if (name.empty() || name.size() > 10) return false;
  int64_t value = 0;
  size_t k = name[0] == '-' ? 1 : 0;
  if (k == name.size()) return false;
  for (; k < name.size(); ++k) {
    if (name[k] < '0' || name[k] > '9') return false;
    value = value * 10 + (name[k] - '0');
  }
  if (name[0] == '-') value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *code = static_cast<int32_t>(value);
  return true;
}

}  // namespace segmenter

#endif  // SEGMENTER_LANGUAGE_NAMES_HPP_
