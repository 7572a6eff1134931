/* The morphology library's interface as the segmenter imports it. Its file
 * name, loaded by init_segmenter for language 0, is "qlmorphNol.dll". The
 * segmenter's word tests look at three part-of-speech codes, named below for
 * the morphology that writes them and the segmenter that reads them alike;
 * morphology/morphology.h lists the others that our morphology writes.
 */
#ifndef SEGMENTER_EXTERN_QAL_MORPH_H_
#define SEGMENTER_EXTERN_QAL_MORPH_H_

#include <stdint.h>

#if defined(__cplusplus)
extern "C" {
#endif

#define QAL_MORPH_MODULE_NAME "qlmorphNol.dll"

/* The part-of-speech codes that the word tests look at; all others are
 * alike to the segmenter. */
enum QalMorphTestedClass {
  QAL_MORPH_NOUN = 1,   /* common noun: "house", "Haus"; in German word test 1 never passes */
  QAL_MORPH_PROPER = 2, /* proper noun other than a person's name: places,
                           organisations, nationalities written with a capital
                           ("London"); word test 1 never passes */
  QAL_MORPH_NAME = 21   /* personal name, given name or surname ("Elizabeth",
                           "Smith", "Müller"); word tests 10 and 11 ask for it */
};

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
