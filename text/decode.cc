#include "text/decode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lang/cp1252.h"
#include "text/text.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#define SEGTEXT_VECTOR_SSE2 1
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#define SEGTEXT_VECTOR_NEON 1
#endif

namespace segtext {
namespace {

constexpr uint64_t high_bits = 0x8080808080808080ull;

inline size_t copy_ascii_portable(const char* in, size_t n, char* out) noexcept {
  size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    uint64_t word;
    std::memcpy(&word, in + k, 8);
    std::memcpy(out + k, &word, 8);
    if ((word & high_bits) != 0) {
      // The first byte with its high bit set, in memory order.
      while ((static_cast<unsigned char>(in[k]) & 0x80) == 0) ++k;
      return k;
    }
  }
  for (; k < n && (static_cast<unsigned char>(in[k]) & 0x80) == 0; ++k) out[k] = in[k];
  return k;
}

inline size_t copy_ascii_vector(const char* in, size_t n, char* out) noexcept {
  size_t k = 0;
#if defined(SEGTEXT_VECTOR_SSE2)
  for (; k + 16 <= n; k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), bytes);
    const int mask = _mm_movemask_epi8(bytes);
    if (mask != 0) return k + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#elif defined(SEGTEXT_VECTOR_NEON)
  for (; k + 16 <= n; k += 16) {
    const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const uint8_t*>(in + k));
    vst1q_u8(reinterpret_cast<uint8_t*>(out + k), bytes);
    if (vmaxvq_u8(bytes) >= 0x80) {
      while ((static_cast<unsigned char>(in[k]) & 0x80) == 0) ++k;
      return k;
    }
  }
#endif
  return k + copy_ascii_portable(in + k, n - k, out + k);
}

// The Windows-1252 bytes of U+2000 to U+20FF (0 for none): the quotation
// marks, dashes, the ellipsis and the euro sign of most texts.
struct PunctuationBytes {
  unsigned char bytes[256] = {};
  constexpr PunctuationBytes() {
    for (int k = 0; k < 32; ++k)
      if (lang::cp1252_high[k] >= 0x2000 && lang::cp1252_high[k] < 0x2100)
        bytes[lang::cp1252_high[k] - 0x2000] = static_cast<unsigned char>(0x80 + k);
  }
};
constexpr PunctuationBytes punctuation_bytes;

// The byte of a Latin-1 letter or sign in two bytes (U+00A0 to U+00FF),
// which Windows-1252 has at the same place; 0 for anything else.
inline unsigned char latin1_pair(const unsigned char* p, size_t left) {
  if ((p[0] & 0xFE) != 0xC2 || left < 2 || (p[1] & 0xC0) != 0x80) return 0;
  const unsigned cp = p[1] + ((p[0] & 1u) << 6);  // 0x80 to 0xFF
  return cp >= 0xA0 ? static_cast<unsigned char>(cp) : 0;
}

// The byte of the common characters that Windows-1252 has, decoded here
// without the general step: Latin-1 letters and signs in two bytes, the
// punctuation above in three. 0 for any other character (or a fault),
// which the general step takes.
inline unsigned char common_byte(const unsigned char* p, size_t left) {
  if (const unsigned char byte = latin1_pair(p, left); byte != 0) return byte;
  // A wide full stop is not among them (U+3002), so no character after
  // these changes their bytes.
  if (p[0] == 0xE2 && left >= 3 && (p[1] == 0x80 || p[1] == 0x82 || p[1] == 0x84) &&
      (p[2] & 0xC0) == 0x80) {
    const unsigned low = ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);  // cp - 0x2000
    return low < 0x100 ? punctuation_bytes.bytes[low] : 0;
  }
  return 0;
}

}  // namespace

size_t copy_ascii(const char* in, size_t n, char* out, AsciiPath path) noexcept {
  return path == AsciiPath::vector ? copy_ascii_vector(in, n, out)
                                   : copy_ascii_portable(in, n, out);
}

bool vector_path_is_native() noexcept {
#if defined(SEGTEXT_VECTOR_SSE2) || defined(SEGTEXT_VECTOR_NEON)
  return true;
#else
  return false;
#endif
}

Place Decoder::where() const noexcept { return plus(base_, byte_ - base_.byte); }

bool Decoder::decode(const char* in, size_t n, bool final, Buffer& out, std::vector<MapEntry>& map,
                     Result* result) noexcept {
  // Every input byte gives at most one converted byte, but a Latin-1 C1
  // control that stands in as two; the ASCII copy may write 16 bytes ahead.
  if (!out.reserve_more((options_.latin1 ? 2 * n : n) + 16)) return false;
  char* const start = out.data() + out.size();
  if (!options_.utf8 && !options_.latin1) {
    if (n > 0) std::memcpy(start, in, n);
    out.grow_to(out.size() + n);
    byte_ += static_cast<int64_t>(n);
    *result = {Stop::done, n};
    return true;
  }
  using segmenter::text::Step;
  const segmenter::text::Walker walker(
      segmenter::Encoding::utf8,
      options_.replace_invalid ? segmenter::InvalidUtf8::replace : segmenter::InvalidUtf8::error);
  const std::string_view input(in, n);
  char* o = start;
  size_t k = 0;
  Stop stop = Stop::done;
  const bool vector_path = options_.path == AsciiPath::vector;
  const bool latin1 = options_.latin1;
  // The loop keeps only the input byte after the last entry's character;
  // the other places follow from the new entries afterwards. The entries go
  // through a pointer of its own into room made ahead, since the stores of
  // converted bytes could otherwise be taken to change the vector's fields.
  const size_t entries_before = map.size();
  const int64_t first_byte = byte_;
  int64_t last_end = base_.byte - first_byte;  // relative to `in`, may be negative
  MapEntry* next_entry = nullptr;
  MapEntry* room_end = nullptr;
  bool grown = true;
  const auto make_room = [&] {
    const size_t used =
        next_entry == nullptr ? map.size() : static_cast<size_t>(next_entry - map.data());
    map.resize(used + std::max<size_t>(used, 256));
    next_entry = map.data() + used;
    room_end = map.data() + map.size();
  };
  try {
    while (k < n) {
      const size_t run =
          vector_path ? copy_ascii_vector(in + k, n - k, o) : copy_ascii_portable(in + k, n - k, o);
      k += run;
      o += run;
      if (k == n) break;
      const auto* p = reinterpret_cast<const unsigned char*>(in + k);
      // The most common case first, in as few steps as it takes: a Latin-1
      // letter or sign in two bytes (German's umlauts, French accents).
      const unsigned char pair = latin1 ? 0 : latin1_pair(p, n - k);
      if (pair != 0 && static_cast<uint64_t>(static_cast<int64_t>(k) - last_end) <= UINT32_MAX &&
          next_entry != room_end) {
        *o++ = static_cast<char>(pair);
        *next_entry++ = {static_cast<uint32_t>(static_cast<int64_t>(k) - last_end), 1, 2, 1, 0};
        k += 2;
        last_end = static_cast<int64_t>(k);
        continue;
      }
      // Latin-1 is Windows-1252 but for the C1 controls, which stand in as
      // their UTF-8 forms do; the rest converts to itself, without an entry.
      if (latin1 && p[0] >= 0xA0) {
        *o++ = static_cast<char>(p[0]);
        ++k;
        continue;
      }
      int64_t gap = static_cast<int64_t>(k) - last_end;
      while (gap > UINT32_MAX) {  // an ASCII byte stands as an entry
        if (next_entry == room_end) make_room();
        *next_entry++ = {UINT32_MAX, 1, 1, 1, 0};
        gap -= int64_t{UINT32_MAX} + 1;
      }
      MapEntry entry{static_cast<uint32_t>(gap), 1, 2, 1, 0};
      if (latin1) {
        const char c1[2] = {'\xC2', static_cast<char>(p[0])};
        const Step step = walker.step(std::string_view(c1, 2), 0, true);
        entry.out_count = step.count;
        entry.length = 1;
        for (uint8_t b = 0; b < step.count; ++b) *o++ = step.bytes[b];
      } else if (const unsigned char byte = common_byte(p, n - k); byte != 0) {
        entry.length = p[0] == 0xE2 ? 3 : 2;
        *o++ = static_cast<char>(byte);
      } else {
        const Step step = walker.step(input, k, final);
        if (step.status != Step::ok) {
          stop = step.status == Step::need_more ? Stop::need_more : Stop::invalid;
          break;
        }
        entry.out_count = step.count;
        entry.length = static_cast<uint8_t>(step.length);
        entry.units = step.length == 4 ? 2 : 1;
        entry.byte_order_mark =
            step.count == 0 && step.length == 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0;
        for (uint8_t b = 0; b < step.count; ++b) *o++ = step.bytes[b];
      }
      if (next_entry == room_end) make_room();
      *next_entry++ = entry;
      k += entry.length;
      last_end = static_cast<int64_t>(k);
    }
  } catch (...) {  // the map's growth; the character it was for is not taken
    grown = false;
  }
  if (next_entry != nullptr) map.resize(static_cast<size_t>(next_entry - map.data()));
  for (size_t e = entries_before; e < map.size(); ++e)
    base_ = after(plus(base_, map[e].gap), map[e]);
  out.grow_to(out.size() + static_cast<size_t>(o - start));
  byte_ += static_cast<int64_t>(k);
  *result = {stop, k};
  return grown;
}

}  // namespace segtext
