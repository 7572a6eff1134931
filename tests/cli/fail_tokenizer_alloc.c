/* Preloaded into the segment tool by its tests: in a program named segment,
 * every malloc or calloc that our tokenizer library makes itself, after the
 * first SEG_TOKENIZER_ALLOCS_SUCCEED of them, returns NULL (any shell that
 * starts the tool is left alone). The tokenizer gets its handle and each
 * token list that way, so this starves the tokenizer's lists alone; requests
 * from anywhere else, the tool's own and the C++ runtime's, always pass. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);

static long calls;

/* Whether the request made from `caller` is to fail. */
static int starved(const void* caller) {
  const char* limit = getenv("SEG_TOKENIZER_ALLOCS_SUCCEED");
  if (limit == NULL || strcmp(program_invocation_short_name, "segment") != 0) return 0;
  Dl_info info;
  if (dladdr(caller, &info) == 0 || info.dli_fname == NULL ||
      strstr(info.dli_fname, "libqatokenizer") == NULL)
    return 0;
  return ++calls > atol(limit);
}

__attribute__((visibility("default"))) void* malloc(size_t size) {
  if (starved(__builtin_return_address(0))) return NULL;
  return __libc_malloc(size);
}

__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
  if (starved(__builtin_return_address(0))) return NULL;
  return __libc_calloc(count, size);
}
