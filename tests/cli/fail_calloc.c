/* Preloaded into the segment tool by its tests: every calloc after the
 * first SEG_CALLOC_SUCCEEDS calls returns NULL. Our tokenizer gets its
 * handle and each token list from calloc, and nothing else in the tool
 * uses it, so this starves the tokenizer's lists alone. */
#include <stddef.h>
#include <stdlib.h>

void* __libc_calloc(size_t count, size_t size);

static long calls;

__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
  const char* limit = getenv("SEG_CALLOC_SUCCEEDS");
  if (limit != NULL && ++calls > atol(limit)) return NULL;
  return __libc_calloc(count, size);
}
