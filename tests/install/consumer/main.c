/* A host built against the installed package only: it prints the end of
 * every sentence, in English and in German (which loads the morphology
 * module by name). */
#include <segmenter/morphology.h>
#include <segmenter/segmenter.h>
#include <segmenter/tokenizer.h>
#include <stdio.h>
#include <string.h>

static void on_sentence(void* user_data, int32_t end) {
  (void)user_data;
  printf(" %d", end);
}

static int run(int32_t language, const char* text) {
  Segmenter* segmenter = init_segmenter(language, 0, 0, on_sentence);
  void* tokenizer = qa_tokenizer_create(language);
  void* morph = qal_morph_create(language);
  if (segmenter == NULL || tokenizer == NULL || morph == NULL) return 1;
  segmenter_use_tokenizer(segmenter, tokenizer);
  segmenter_use_morph(segmenter, morph);
  int32_t start = 0, end = 0;
  printf("%d:", language);
  segmentation(text, (int32_t)strlen(text), segmenter, &start, &end);
  printf("\n");
  deinit_segmenter(segmenter);
  qal_morph_destroy(morph);
  qa_tokenizer_destroy(tokenizer);
  return 0;
}

int main(void) {
  return run(1, "He left. Then she came. Bye.") | run(0, "Er ging. Dann kam sie. Tsch\xfc\xdf.");
}
