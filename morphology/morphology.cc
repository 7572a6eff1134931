// Placeholder until the morphology lands: knows no words.
#include "morphology/morphology.h"

#include <cstdlib>

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void* qal_morph_create(int32_t) { return std::calloc(1, 16); }
EXPORT void qal_morph_destroy(void* morph) { std::free(morph); }
EXPORT int32_t QalMorph_HasLemma(void*, const char*, char*, int32_t, int32_t*, int32_t*) { return 1; }
