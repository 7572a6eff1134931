/* A host of the text library built against the installed package only: it
 * prints the spans of a UTF-8 text, in English and in German, in bytes. */
#include <segmenter/text.h>
#include <stdio.h>
#include <string.h>

static int on_sentence(void* user_data, int64_t start, int64_t end) {
  (void)user_data;
  printf(" %lld-%lld", (long long)start, (long long)end);
  return 0;
}

static int run(const char* name, const char* text) {
  segtext_language* language = NULL;
  segtext_segmenter* segmenter = NULL;
  segtext_error error;
  if (segtext_language_open(name, NULL, &language, &error) != SEGTEXT_OK ||
      segtext_segmenter_create(language, NULL, &segmenter, &error) != SEGTEXT_OK) {
    fprintf(stderr, "%s\n", error.message);
    return 1;
  }
  segtext_language_release(language);
  printf("%s:", name);
  const int32_t status = segtext_segment(segmenter, text, strlen(text), on_sentence, NULL, &error);
  printf("\n");
  segtext_segmenter_destroy(segmenter);
  return status != SEGTEXT_OK;
}

int main(void) {
  return run("en", "He left. Then she came. Bye.") |
         run("de", "Er ging. Dann kam sie. Tsch\xc3\xbc\xc3\x9f.");
}
