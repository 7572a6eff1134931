// Our morphology library: QalMorph_HasLemma of extern/qal_morph.h plus the
// functions a host calls to create and destroy a morphology handle.
#ifndef SEGMENTER_MORPHOLOGY_MORPHOLOGY_H_
#define SEGMENTER_MORPHOLOGY_MORPHOLOGY_H_

#include <stdint.h>

#include "extern/qal_morph.h"

#if defined(__cplusplus)
extern "C" {
#endif

#define QAL_MORPH_API __attribute__((visibility("default")))

/* Creates a morphology handle for a language code (0 German, 1 English).
 * NULL when memory is exhausted or the language has no lexicon. */
QAL_MORPH_API void* qal_morph_create(int32_t language);
/* Destroys a handle; NULL is a harmless no-op. */
QAL_MORPH_API void qal_morph_destroy(void* morph);

#if defined(__cplusplus)
}
#endif

#endif  // SEGMENTER_MORPHOLOGY_MORPHOLOGY_H_
