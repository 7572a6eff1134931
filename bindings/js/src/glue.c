/* What JavaScript calls beside the text library's own functions: opening a
 * language with its options, which are C structures with init functions. */
#include <emscripten.h>
#include <stddef.h>

#include "text/text.h"

/* A handle that counts in UTF-16 units, as JavaScript strings do, over the
 * compiled-in word lists and the users' lists (files of the in-memory file
 * system); `line_breaks` and `exact` as segtext_options has them.
 * JavaScript's encoder turns lone surrogates into U+FFFD, one unit for one,
 * so the text is always valid UTF-8 of the same length in units. */
EMSCRIPTEN_KEEPALIVE segtext_segmenter* seg_js_open(const char* language, int line_breaks,
                                                    int exact,
                                                    const char* const* abbreviation_files,
                                                    size_t abbreviation_file_count,
                                                    const char* const* word_files,
                                                    size_t word_file_count, segtext_error* error) {
  segtext_language_options language_options;
  segtext_language_options_init(&language_options);
  language_options.embedded_only = 1;
  language_options.abbreviation_files = abbreviation_files;
  language_options.abbreviation_file_count = abbreviation_file_count;
  language_options.word_files = word_files;
  language_options.word_file_count = word_file_count;
  segtext_language* opened = NULL;
  if (segtext_language_open(language, &language_options, &opened, error) != SEGTEXT_OK) return NULL;
  segtext_options options;
  segtext_options_init(&options);
  options.unit = SEGTEXT_UTF16;
  options.line_breaks = line_breaks;
  options.exact = exact;
  segtext_segmenter* segmenter = NULL;
  const int32_t status = segtext_segmenter_create(opened, &options, &segmenter, error);
  segtext_language_release(opened);
  return status == SEGTEXT_OK ? segmenter : NULL;
}

/* The layout JavaScript reads an error by. */
EMSCRIPTEN_KEEPALIVE size_t seg_js_error_size(void) { return sizeof(segtext_error); }
EMSCRIPTEN_KEEPALIVE size_t seg_js_error_message_offset(void) {
  return offsetof(segtext_error, message);
}
