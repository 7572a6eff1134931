// The named byte sets of the rules file, as the build writes them from it,
// and the one test of a byte against such a set. Everything below the
// matching step that looks for letters, quotation marks, closing brackets or
// sentence marks takes them from here.
#ifndef SEGMENTER_SCANNER_BYTE_SETS_H_
#define SEGMENTER_SCANNER_BYTE_SETS_H_

#include <array>
#include <cstddef>
#include <cstring>

#include "scanner/rules/rule_tables.h"

// Whether `c` is one of the bytes of the NUL-terminated `set`; NUL never is.
inline bool in_set(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// A set and a few more bytes as one NUL-terminated string, made at compile
// time: join_sets(rule_set_mark, ",").data().
template <size_t N, size_t M>
constexpr std::array<char, N + M - 1> join_sets(const char (&set)[N], const char (&more)[M]) {
  std::array<char, N + M - 1> joined{};
  for (size_t i = 0; i + 1 < N; ++i) joined[i] = set[i];
  for (size_t i = 0; i < M; ++i) joined[N - 1 + i] = more[i];
  return joined;
}

#endif  // SEGMENTER_SCANNER_BYTE_SETS_H_
