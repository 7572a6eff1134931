// Our tokenizer library: the imported interface of extern/qa_tokenizer.h
// plus the functions a host calls to create and destroy a tokenizer handle.
#ifndef SEGMENTER_TOKENIZER_TOKENIZER_H_
#define SEGMENTER_TOKENIZER_TOKENIZER_H_

#include <stdint.h>

#include "extern/qa_tokenizer.h"

#if defined(__cplusplus)
extern "C" {
#endif

#define QA_TOKENIZER_API __attribute__((visibility("default")))

/* Creates a tokenizer handle for a language code (0 German, 1 English, other
 * values: no language-specific lists). NULL when memory is exhausted. */
QA_TOKENIZER_API void* qa_tokenizer_create(int32_t language);
/* Destroys a handle; NULL is a harmless no-op. Its morphology slot is the
 * host's and stays untouched. */
QA_TOKENIZER_API void qa_tokenizer_destroy(void* tokenizer);

#if defined(__cplusplus)
}
#endif

#endif  // SEGMENTER_TOKENIZER_TOKENIZER_H_
