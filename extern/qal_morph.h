/* The morphology library's interface as the segmenter imports it. Its file
 * name, loaded by init_segmenter for language 0, is "qlmorphNol.dll". The
 * part-of-speech codes that our morphology writes are listed in
 * morphology/morphology.h; the segmenter tests only 1, 2 and 21.
 */
#ifndef SEGMENTER_EXTERN_QAL_MORPH_H_
#define SEGMENTER_EXTERN_QAL_MORPH_H_

#include <stdint.h>

#if defined(__cplusplus)
extern "C" {
#endif

#define QAL_MORPH_MODULE_NAME "qlmorphNol.dll"

/* Looks `word` up with the morphology handle `morph` (never NULL). Returns 0
 * when the word is known: its base form is written NUL-terminated into
 * `lemma` (`lemma_size` bytes, 256 from the segmenter) and its class into
 * *part_of_speech; *extra is written too and never read by the segmenter.
 * Any other value: the word is unknown and the outputs are not to be read. */
int32_t QalMorph_HasLemma(void* morph, const char* word, char* lemma, int32_t lemma_size,
                          int32_t* part_of_speech, int32_t* extra);

#if defined(__cplusplus)
} /* extern "C" */
#endif

#endif /* SEGMENTER_EXTERN_QAL_MORPH_H_ */
