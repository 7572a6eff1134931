/* Sentence segmenter: the C interface that host applications call.
 *
 * Text is 8-bit Windows-1252 and NUL-terminated; every offset and length is
 * a count of bytes. The library keeps no global state: everything a scan
 * needs lives in the Segmenter handle, so different handles may be used from
 * different threads. One handle serves one thread at a time, and a
 * SentenceCallback must not start a segmentation on the handle that calls it.
 *
 * Threads: a text may be segmented by several handles on several threads at
 * once, since it is only read. Our tokenizer and morphology handles may
 * serve handles on several threads at once too, once equipped:
 * segmenter_use_morph writes the tokenizer handle's morphology slot, so call
 * it before the tokenizer is shared, not while another thread uses it. A
 * FragmentList has its cursor written, so it serves one call at a time.
 *
 * Memory: a scan that runs out of memory writes "Custom error handler
 * invoked: <message>" to stderr and the call returns 0. A tokenizer call that
 * fails, for want of memory or otherwise, reads as "no sentence end here":
 * that end goes unreported and the call returns as usual. Our tokenizer
 * counts such failures on its handle (qa_tokenizer_memory_failures in
 * tokenizer/tokenizer.h); without a tokenizer handle they cannot be seen.
 */
#ifndef SEGMENTER_SEGMENTER_H_
#define SEGMENTER_SEGMENTER_H_

#include <stdint.h>

#if defined(_WIN32)
#define SEGMENTER_API __declspec(dllexport)
#else
#define SEGMENTER_API __attribute__((visibility("default")))
#endif

#if defined(__cplusplus)
#define SEGMENTER_NOEXCEPT noexcept
extern "C" {
#else
#define SEGMENTER_NOEXCEPT
#endif

/* Opaque handle; created by init_segmenter, destroyed by deinit_segmenter. */
typedef struct Segmenter Segmenter;

/* Called at each sentence end, on the thread that called the driver, before
 * the driver returns. `end` is the sentence's end offset: under segmentation
 * counted from the start of the current scan (*start), under segmentationSH
 * from the start of the FragmentList's text. `user_data` is NULL under
 * segmentation and the FragmentList under segmentationSH. */
typedef void (*SentenceCallback)(void* user_data, int32_t end);

/* One fragment of a FragmentList. Byte offsets are those of a build with
 * 32-bit pointers; the reserved fields are the host's and never touched. */
typedef struct Fragment {
  int32_t reserved0;     /* 0 */
  int32_t end;           /* 4: offset in the list's text just past the fragment */
  int32_t start;         /* 8: offset in the list's text of its first byte */
  int32_t reserved1[3];  /* 12 */
  struct Fragment* next; /* 24: following fragment, NULL at the end */
} Fragment;

/* The host's list of fragments of one text, read by segmentationSH. The
 * library writes only `cursor`.
 *
 * What the host promises:
 * - `text` holds every byte the fragments span: from the start of each
 *   fragment up to the start of the next one, and for the last up to its
 *   `end` or the text's terminating NUL, whichever comes first. A NUL among
 *   the bytes of a fragment before the last is served as NUL bytes up to the
 *   next fragment, so that later offsets keep their places; in the last one
 *   it ends the text.
 * - Fragments follow the text: each `next` starts at or after the start of
 *   the fragment before it. An empty fragment (`end` <= `start`) serves
 *   nothing, and the bytes from its start to the next fragment's start are
 *   never served.
 * - Neither the list nor its fragments change while a call runs, the
 *   callback's time included.
 * - Between calls the host either leaves `cursor` as the library left it or
 *   sets it to NULL to start a new pass; it may change the fragments. A
 *   fragment under the cursor that changed since the last call is served
 *   again from its start.
 *
 * What the library checks, at no cost to a list that keeps the promises: a
 * fragment that starts before offset 0 or before the end of what the scan
 * served already (a list that runs back in the text) serves nothing; a cycle
 * of fragments that serve nothing ends the list; the last fragment ends at
 * the text's NUL however far its `end` lies beyond it. No list makes a call
 * hang, read outside the bytes above, or grow without bound. */
typedef struct FragmentList {
  const char* text;     /* 0: the text all fragments point into */
  int32_t reserved0[2]; /* 4 */
  Fragment* first;      /* 12: where segmentation starts */
  int32_t reserved1;    /* 16 */
  Fragment* cursor;     /* 20: next fragment to serve; NULL: start at first */
} FragmentList;

/* Creates a handle. `language`: 0 German (also loads the morphology module
 * "qlmorphNol.dll" and holds it while the handle lives; a missing module is
 * no error), 1 English, any other value a language without special rules.
 * `option` is stored and never read. A non-zero `line_mode` makes a line
 * break end a sentence. `callback` may be NULL: every scan then stops at the
 * first sentence end. Returns NULL when memory is exhausted, leaving nothing
 * allocated. */
SEGMENTER_API Segmenter* init_segmenter(int32_t language, int32_t option, int32_t line_mode,
                                        SentenceCallback callback) SEGMENTER_NOEXCEPT;

/* Destroys a handle and releases the morphology module it holds. NULL is a
 * harmless no-op. The tokenizer and morphology handles stay the host's. */
SEGMENTER_API void deinit_segmenter(Segmenter* segmenter) SEGMENTER_NOEXCEPT;

/* Attaches the host's tokenizer handle, replacing any earlier one without
 * releasing it. Returns 0 done, -1 `segmenter` is NULL, -2 `tokenizer` is
 * NULL (the earlier tokenizer stays attached). */
SEGMENTER_API int32_t segmenter_use_tokenizer(Segmenter* segmenter,
                                              void* tokenizer) SEGMENTER_NOEXCEPT;

/* Stores the host's morphology handle in the attached tokenizer handle's
 * morphology slot (byte offset 1104 of its record). Attach the tokenizer
 * first, and again after changing it. Returns 0 done, -1 `segmenter` is
 * NULL or has no tokenizer, -2 `morph` is NULL. */
SEGMENTER_API int32_t segmenter_use_morph(Segmenter* segmenter, void* morph) SEGMENTER_NOEXCEPT;

/* Segments one NUL-terminated text.
 * With a callback, every sentence end is reported while the call runs; the
 * call scans until the stretch covering `position` is done.
 * Without one, the call walks the text sentence by sentence and returns in
 * [*start, *end) the sentence that holds the byte at `position`.
 * Returns 1 when the stretch was found (a negative position returns 1 at once
 * with *start = *end = 0), 0 when a scan consumed nothing (empty text, a
 * position past the end) or failed; then *start == *end. The text stays the
 * host's and is only read. */
SEGMENTER_API int32_t segmentation(const char* text, int32_t position, Segmenter* segmenter,
                                   int32_t* start, int32_t* end) SEGMENTER_NOEXCEPT;

/* Runs one scan over a FragmentList, continuing where the previous call on
 * the list stopped; call it until `cursor` is NULL again for a complete
 * pass, after which the next call starts at `first` again. A scan ends at
 * the end of the list, at a length limit (about 2 kB from its own first
 * byte, as under segmentation), or, without a callback, at the first
 * sentence end; the next call goes on with the first byte that the scan did
 * not consume, so a complete pass reports every sentence end once, the same
 * ends as segmentation with a callback over the same text.
 * Sentence ends go to the callback with the list as user data, as offsets
 * from the start of the list's text; where an empty fragment leaves a gap
 * out, the offsets after it in the same scan count as though the gap were
 * not there.
 * A handle remembers where it left up to 8 lists, so lists may be
 * interleaved on one handle; a list left longer than the last 8 others
 * starts its current fragment again.
 * Returns 1 when the scan consumed text, 0 when there was nothing left. */
SEGMENTER_API int32_t segmentationSH(FragmentList* list, Segmenter* segmenter) SEGMENTER_NOEXCEPT;

#if defined(__cplusplus)
} /* extern "C" */
#endif

#endif /* SEGMENTER_SEGMENTER_H_ */
