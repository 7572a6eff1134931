// The first byte of a set in a stretch of text, sixteen bytes at a time
// where the processor has a byte shuffle. The matching step's scans for the
// end of a quiet stretch or of a loop state's run are of this kind; they are
// short on prose, so what counts is that a stretch ends in one or two steps
// instead of one branch per byte, the last of which the processor guesses
// wrong.
#ifndef SEGMENTER_SCANNER_RULES_BYTE_SCAN_H_
#define SEGMENTER_SCANNER_RULES_BYTE_SCAN_H_

#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#define SEGMENTER_BYTE_SCAN_X86 1
#include <immintrin.h>
#elif defined(__aarch64__)
#define SEGMENTER_BYTE_SCAN_NEON 1
#include <arm_neon.h>
#endif

// A byte set as two tables of sixteen, by the low and the high half of a
// byte: b is a member when low[b & 15] & high[b >> 4] is not zero. Each high
// half that has members gets a bit of its own, so a set whose members have
// at most eight different high halves is held exactly; `exact` says whether
// this one is.
struct NibbleSet {
  alignas(16) uint8_t low[16];
  alignas(16) uint8_t high[16];
  bool exact;

  constexpr bool has(unsigned char b) const { return (low[b & 15] & high[b >> 4]) != 0; }
};

// `member(b)` for every byte value b.
template <typename Member>
constexpr NibbleSet make_nibble_set(Member member) {
  NibbleSet set{};
  int buckets = 0;
  set.exact = true;
  for (int h = 0; h < 16; ++h) {
    bool any = false;
    for (int l = 0; l < 16; ++l) any = any || member(h << 4 | l);
    if (!any) continue;
    if (buckets == 8) {
      set.exact = false;
      break;
    }
    const auto bit = static_cast<uint8_t>(1u << buckets++);
    set.high[h] = bit;
    for (int l = 0; l < 16; ++l)
      if (member(h << 4 | l)) set.low[l] = static_cast<uint8_t>(set.low[l] | bit);
  }
  return set;
}

// Whether the processor running us has the byte shuffle that the wide scan
// needs: always on the ARM processors we build for, asked of an x86 one.
inline bool wide_byte_scan_available() {
#if defined(SEGMENTER_BYTE_SCAN_NEON)
  return true;
#elif defined(SEGMENTER_BYTE_SCAN_X86) && (defined(__GNUC__) || defined(__clang__))
  return __builtin_cpu_supports("ssse3") != 0;
#else
  return false;
#endif
}

// The first byte at or after `p` that is in `set` (exact), sixteen bytes at
// a time while whole steps stay before `limit`, then one at a time. A member
// must come before `limit`.
#if defined(SEGMENTER_BYTE_SCAN_X86)
__attribute__((target("ssse3")))
#endif
inline const char*
wide_first_member(const char* p, const char* limit, const NibbleSet& set) {
#if defined(SEGMENTER_BYTE_SCAN_X86)
  const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(set.low));
  const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(set.high));
  const __m128i halves = _mm_set1_epi8(0x0F);
  const __m128i zero = _mm_setzero_si128();
  for (; limit - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lows = _mm_shuffle_epi8(low, _mm_and_si128(bytes, halves));
    const __m128i highs = _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(bytes, 4), halves));
    const int outside = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(lows, highs), zero));
    if (outside != 0xFFFF) return p + __builtin_ctz(static_cast<unsigned>(~outside));
  }
#elif defined(SEGMENTER_BYTE_SCAN_NEON)
  const uint8x16_t low = vld1q_u8(set.low);
  const uint8x16_t high = vld1q_u8(set.high);
  const uint8x16_t halves = vdupq_n_u8(0x0F);
  for (; limit - p >= 16; p += 16) {
    const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const uint8_t*>(p));
    const uint8x16_t hits =
        vandq_u8(vqtbl1q_u8(low, vandq_u8(bytes, halves)), vqtbl1q_u8(high, vshrq_n_u8(bytes, 4)));
    // Four bits per byte: the first hit is the lowest nibble set.
    const uint64_t bits = vget_lane_u64(
        vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(vtstq_u8(hits, hits)), 4)), 0);
    if (bits != 0) return p + (__builtin_ctzll(bits) >> 2);
  }
#endif
  (void)limit;
  while (!set.has(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// The last of the fifteen bytes before `end` that follows a blank and is
// none, or null when there is none: where the last word of those bytes
// starts. The sixteen bytes before `end` must be readable. It needs no byte
// shuffle: where every processor of the build has SSE2, as on x86-64, it
// is compiled without a target of its own and so inlined.
#if defined(SEGMENTER_BYTE_SCAN_X86) && !defined(__SSE2__)
__attribute__((target("sse2")))
#endif
inline const char*
wide_last_word_start(const char* end) {
#if defined(SEGMENTER_BYTE_SCAN_X86)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
  const auto blanks =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
  // Bit k: byte k is a blank and byte k + 1, still before `end`, is not.
  const uint32_t before_word = blanks & ~(blanks >> 1) & 0x7FFFu;
  if (before_word == 0) return nullptr;
  return end - 16 + (32 - __builtin_clz(before_word));
#elif defined(SEGMENTER_BYTE_SCAN_NEON)
  const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const uint8_t*>(end - 16));
  // Four bits per byte, as in wide_first_member.
  const uint64_t blanks = vget_lane_u64(
      vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(vceqq_u8(bytes, vdupq_n_u8(' '))), 4)),
      0);
  const uint64_t before_word = blanks & ~(blanks >> 4) & 0x0FFFFFFFFFFFFFFFull;
  if (before_word == 0) return nullptr;
  return end - 16 + ((63 - __builtin_clzll(before_word)) >> 2) + 1;
#else
  (void)end;
  return nullptr;
#endif
}

// The first byte at or after `p` for which `member` holds, where `set` holds
// the same bytes. The first bytes are looked at one by one: most runs end
// within them, and the matching step has just written the byte at `p` (the
// byte after a match is held back as a NUL); a wide read over a byte still
// on its way to memory would wait for it. A member must come before `limit`.
template <typename Member>
inline const char* first_member(const char* p, const char* limit, const NibbleSet& set, bool wide,
                                Member member) {
  constexpr int one_by_one = 4;
  if (wide && set.exact) {
    // Counted, not bounded by p + one_by_one: that could point past the storage.
    for (int i = 0; i < one_by_one; ++i, ++p)
      if (member(static_cast<unsigned char>(*p))) return p;
    return wide_first_member(p, limit, set);
  }
  while (!member(static_cast<unsigned char>(*p))) ++p;
  return p;
}

#endif  // SEGMENTER_SCANNER_RULES_BYTE_SCAN_H_
