#include "text/decode.h"

#include <cstring>
#include <string_view>

#include "segmenter/text.hpp"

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

size_t copy_ascii_portable(const char* in, size_t n, char* out) noexcept {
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

size_t copy_ascii_vector(const char* in, size_t n, char* out) noexcept {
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

Place Decoder::where() const noexcept {
  const int64_t delta = byte_ - base_.byte;
  return {base_.out + delta, byte_, base_.cp + delta, base_.u16 + delta};
}

bool Decoder::decode(const char* in, size_t n, bool final, Buffer& out,
                     std::vector<MapEntry>& map, Result* result) noexcept {
  // Every input byte gives at most one converted byte; the ASCII copy may
  // write 16 bytes ahead.
  if (!out.reserve_more(n + 16)) return false;
  char* const start = out.data() + out.size();
  if (!options_.utf8) {
    std::memcpy(start, in, n);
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
  try {
    while (k < n) {
      const size_t run = copy_ascii(in + k, n - k, o, options_.path);
      k += run;
      o += run;
      if (k == n) break;
      const Step step = walker.step(input, k, final);
      if (step.status != Step::ok) {
        stop = step.status == Step::need_more ? Stop::need_more : Stop::invalid;
        break;
      }
      const int64_t at = byte_ + static_cast<int64_t>(k);
      const int64_t delta = at - base_.byte;
      const MapEntry entry{{base_.out + delta, at, base_.cp + delta, base_.u16 + delta},
                           step.count,
                           static_cast<uint8_t>(step.length),
                           static_cast<uint8_t>(step.length == 4 ? 2 : 1),
                           static_cast<uint8_t>(step.count == 0 && step.length == 3 &&
                                                std::memcmp(in + k, "\xEF\xBB\xBF", 3) == 0)};
      map.push_back(entry);
      base_ = end_of(entry);
      for (uint8_t b = 0; b < step.count; ++b) *o++ = step.bytes[b];
      k += step.length;
    }
  } catch (...) {  // the map's growth
    out.grow_to(out.size() + static_cast<size_t>(o - start));
    byte_ += static_cast<int64_t>(k);
    return false;
  }
  out.grow_to(out.size() + static_cast<size_t>(o - start));
  byte_ += static_cast<int64_t>(k);
  *result = {stop, k};
  return true;
}

}  // namespace segtext
