/* memchr in WebAssembly SIMD, 16 bytes a step. The scanner finds the end of
 * each stretch of text it copies with strnlen, which the C library does
 * with memchr four bytes a step: a seventh of the time of a run in the
 * faithful mode. Defined here, it replaces the library's for strnlen too.
 *
 * The blocks are aligned to 16 bytes, so each lies inside one page of the
 * linear memory: a block that holds a wanted byte cannot reach past the
 * memory's end, even when `n` is larger than what follows that byte (which
 * memchr allows). No byte before `source` is read. */
#include <stddef.h>
#include <stdint.h>
#include <wasm_simd128.h>

void* memchr(const void* source, int c, size_t n) {
  const unsigned char* s = (const unsigned char*)source;
  const unsigned char wanted = (unsigned char)c;
  for (; n > 0 && ((uintptr_t)s & 15) != 0; ++s, --n) {
    if (*s == wanted) return (void*)s;
  }
  const v128_t pattern = wasm_i8x16_splat((int8_t)wanted);
  for (; n >= 16; s += 16, n -= 16) {
    const uint32_t found = wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_load(s), pattern));
    if (found != 0) return (void*)(s + __builtin_ctz(found));
  }
  for (; n > 0; ++s, --n) {
    if (*s == wanted) return (void*)s;
  }
  return NULL;
}
