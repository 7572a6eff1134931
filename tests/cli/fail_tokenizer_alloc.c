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
void* __libc_realloc(void* pointer, size_t size);

static long calls;

/* A test that loads this module itself (the Python module's, through
 * ctypes) arms it instead: the n-th request from now made by a library whose
 * file name holds `library` fails, and only that one; 0 disarms it. The
 * requests such a library made since are counted either way. */
static char armed_library[64];
static long armed_countdown;
static long armed_requests;

__attribute__((visibility("default"))) void seg_fail_alloc_arm(const char* library, long n) {
  strncpy(armed_library, library, sizeof armed_library - 1);
  armed_countdown = n;
  armed_requests = 0;
}

__attribute__((visibility("default"))) long seg_fail_alloc_requests(void) { return armed_requests; }

static int from_library(const void* caller, const char* library) {
  Dl_info info;
  return dladdr(caller, &info) != 0 && info.dli_fname != NULL &&
         strstr(info.dli_fname, library) != NULL;
}

/* Whether the armed failure takes the request made from `caller`. */
static int armed_fails(const void* caller) {
  if (armed_library[0] == '\0' || !from_library(caller, armed_library)) return 0;
  ++armed_requests;
  return armed_countdown > 0 && --armed_countdown == 0;
}

/* Whether the request made from `caller` is to fail. */
static int starved(const void* caller) {
  if (armed_fails(caller)) return 1;
  const char* limit = getenv("SEG_TOKENIZER_ALLOCS_SUCCEED");
  if (limit == NULL || strcmp(program_invocation_short_name, "segment") != 0) return 0;
  if (!from_library(caller, "libqatokenizer")) return 0;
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

__attribute__((visibility("default"))) void* realloc(void* pointer, size_t size) {
  if (armed_fails(__builtin_return_address(0))) return NULL;
  return __libc_realloc(pointer, size);
}
