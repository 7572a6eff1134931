// The shipped library's allocator: plain malloc, so exhausted memory is a
// null result that the callers turn into a fatal message or a null handle.
#include <cstdlib>

#include "scanner/scanner.h"

void* yy_alloc(size_t size, Scanner*) { return std::malloc(size); }

void* yy_realloc(void* pointer, size_t size, Scanner*) { return std::realloc(pointer, size); }

void yy_free(void* pointer, Scanner*) { std::free(pointer); }
