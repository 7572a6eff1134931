/* Preloaded into the segment tool by its tests: in a program named segment,
 * every calloc after the first SEG_CALLOC_SUCCEEDS calls returns NULL (any
 * shell that starts the tool is left alone). Our tokenizer gets its handle
 * and each token list from calloc, and the tool uses it for nothing else, so
 * this starves the tokenizer's lists alone. */
#define _GNU_SOURCE
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

void* __libc_calloc(size_t count, size_t size);

static long calls;

__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
  const char* limit = getenv("SEG_CALLOC_SUCCEEDS");
  if (limit != NULL && strcmp(program_invocation_short_name, "segment") == 0 &&
      ++calls > atol(limit))
    return NULL;
  return __libc_calloc(count, size);
}
