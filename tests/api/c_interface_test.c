/* The public header as a C host sees it: it compiles as C, its records have
 * the host's layout, and the six functions can be called from C. */
#include <stddef.h>
#include <stdint.h>

#include "api/segmenter.h"

#define POINTER_WIDE (sizeof(void*) != 4)

_Static_assert(offsetof(Fragment, end) == 4, "Fragment.end");
_Static_assert(offsetof(Fragment, start) == 8, "Fragment.start");
_Static_assert(offsetof(Fragment, next) == 24, "Fragment.next");
_Static_assert(offsetof(FragmentList, text) == 0, "FragmentList.text");
_Static_assert(offsetof(FragmentList, first) == (POINTER_WIDE ? 16 : 12), "FragmentList.first");
_Static_assert(offsetof(FragmentList, cursor) == (POINTER_WIDE ? 32 : 20), "FragmentList.cursor");

static int32_t sentences_seen;

static void count_sentence(void* user_data, int32_t end) {
  (void)user_data;
  (void)end;
  ++sentences_seen;
}

/* Returns 0 when every call answered as documented, else the failing line. */
int c_host_round_trip(void) {
  Segmenter* segmenter = init_segmenter(1, 0, 0, count_sentence);
  int32_t start = -1;
  int32_t end = -1;
  Fragment fragment = {0, 5, 0, {0, 0, 0}, NULL};
  FragmentList list = {"words", {0, 0}, &fragment, 0, NULL};
  if (segmenter == NULL) return __LINE__;
  if (segmenter_use_tokenizer(NULL, NULL) != -1) return __LINE__;
  if (segmenter_use_tokenizer(segmenter, NULL) != -2) return __LINE__;
  if (segmenter_use_morph(segmenter, &start) != -1) return __LINE__;
  if (segmentation("a few words", 4, segmenter, &start, &end) != 1) return __LINE__;
  if (start != 0 || end != 12) return __LINE__;
  if (segmentationSH(&list, segmenter) != 1) return __LINE__;
  if (list.cursor != NULL) return __LINE__;
  if (sentences_seen != 0) return __LINE__;
  deinit_segmenter(segmenter);
  deinit_segmenter(NULL);
  return 0;
}
