// The named byte sets of the rules file, as the build writes them from it,
// and the one test of a byte against such a set, as a string or as a table.
// Everything below the matching step that looks for letters, quotation
// marks, closing brackets or sentence marks takes them from here.
#ifndef SEGMENTER_SCANNER_BYTE_SETS_H_
#define SEGMENTER_SCANNER_BYTE_SETS_H_

#include <array>
#include <cstddef>
#include <cstdint>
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

// A set of bytes as a table of bits, made at compile time from its
// NUL-terminated string (or at run time from one that a caller passes), for
// the loops that test every byte of a text; NUL is no member, as for in_set.
// Bits rather than a byte per member keep a set made at run time to a few
// stores.
class ByteSet {
 public:
  constexpr explicit ByteSet(const char* set) {
    // The words are gathered in locals, which stay in registers: an OR into
    // the array for each byte would wait for the store before it.
    uint64_t w0 = 0, w1 = 0, w2 = 0, w3 = 0;
    for (; *set != '\0'; ++set) {
      const auto b = static_cast<unsigned char>(*set);
      const uint64_t bit = uint64_t{1} << (b & 63);
      switch (b >> 6) {
        case 0:
          w0 |= bit;
          break;
        case 1:
          w1 |= bit;
          break;
        case 2:
          w2 |= bit;
          break;
        default:
          w3 |= bit;
          break;
      }
    }
    bits_[0] = w0;
    bits_[1] = w1;
    bits_[2] = w2;
    bits_[3] = w3;
  }
  // The bytes of either set.
  constexpr ByteSet operator|(const ByteSet& other) const {
    ByteSet both = *this;
    for (int i = 0; i < 4; ++i) both.bits_[i] |= other.bits_[i];
    return both;
  }

  constexpr bool has(char c) const {
    const auto b = static_cast<unsigned char>(c);
    return ((bits_[b >> 6] >> (b & 63)) & 1) != 0;
  }

 private:
  uint64_t bits_[4] = {};
};

inline bool in_set(char c, const ByteSet& set) { return set.has(c); }

// A set made at compile time as a byte per member, for the loops over whole
// texts: one load answers, where the bits take a shift and a mask. With
// `and_nul` the NUL is a member too, so that one test finds either the next
// member or the end of the text.
class ByteTable {
 public:
  constexpr explicit ByteTable(const ByteSet& set, bool and_nul = false) {
    for (int b = 1; b < 256; ++b) member_[b] = set.has(static_cast<char>(b));
    member_[0] = and_nul;
  }

  constexpr bool has(char c) const { return member_[static_cast<unsigned char>(c)]; }

 private:
  bool member_[256] = {};
};

#endif  // SEGMENTER_SCANNER_BYTE_SETS_H_
