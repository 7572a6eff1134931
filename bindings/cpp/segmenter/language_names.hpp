// The names of the segmenter's languages and their codes, as every layer
// over the C interface takes them.
#ifndef SEGMENTER_LANGUAGE_NAMES_HPP_
#define SEGMENTER_LANGUAGE_NAMES_HPP_

#include <cstdint>
#include <string_view>

namespace segmenter {

// The language code of a name: "en", "english" or "1"; "de", "german" or
// "0"; any other number as it is. False for anything else.
inline bool parse_language(std::string_view name, int32_t* code) {
  if (name == "en" || name == "english") return *code = 1, true;
  if (name == "de" || name == "german") return *code = 0, true;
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
