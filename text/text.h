/* The segmenter's text library: sentences of UTF-8 or Windows-1252 text, as
 * spans of the caller's own bytes, characters (code points) or UTF-16 units.
 *
 *   segtext_language* english;
 *   segtext_segmenter* segmenter;
 *   segtext_error error;
 *   segtext_language_open("en", NULL, &english, &error);
 *   segtext_segmenter_create(english, NULL, &segmenter, &error);
 *   segtext_language_release(english);          // the handle keeps its own reference
 *   segtext_segment(segmenter, text, length, on_sentence, my_data, &error);
 *   segtext_segmenter_destroy(segmenter);
 *
 * It is built on the six functions of <segmenter/segmenter.h>, whose result
 * it reproduces exactly when `exact` is set; otherwise a refinement layer
 * over their result mends what their fixed rules get wrong (list labels,
 * abbreviations that end a sentence, initials, German ordinals) and decides
 * line breaks as `line_breaks` says. It decodes the input once, hands
 * characters that Windows-1252 lacks to the segmenter as stand-ins of their
 * kind (so that they neither make nor hide a sentence end), and maps every
 * end back to the input. A NUL byte ends one text and starts the next;
 * offsets go on counting across it.
 *
 * Every sentence is [start, end) of the input, end exclusive: it starts at
 * its first non-blank character and ends just past its last one. The blanks
 * between sentences belong to none; every other character of the input
 * belongs to exactly one sentence. A character that converts to nothing (a
 * combining mark, a zero-width character) goes with the non-blank character
 * it touches: the one before it, or after a blank the one after it. A
 * byte-order mark (U+FEFF) counts as a blank.
 *
 * Threads:
 * - A segtext_language is immutable once opened: share it freely between
 *   threads and handles. It holds the word lists of its language, read once.
 * - A segtext_segmenter or segtext_stream serves one call at a time. A call
 *   on a handle that another thread is using returns SEGTEXT_BUSY and does
 *   nothing else; so does a call on a handle from within its own callback.
 *   Use one handle per thread (they are cheap once the language is open).
 * - segtext_segment_parallel and segtext_segment_batch run on threads of
 *   their own and call the callback on the calling thread only.
 *
 * Results: every function that can fail returns a segtext_status and, when
 * `error` is not NULL, fills it in (its status, a message, and for invalid
 * UTF-8 the byte offset). No function throws, and none keeps global state.
 */
#ifndef SEGMENTER_TEXT_H_
#define SEGMENTER_TEXT_H_

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define SEGTEXT_API __declspec(dllexport)
#else
#define SEGTEXT_API __attribute__((visibility("default")))
#endif

#if defined(__cplusplus)
#define SEGTEXT_NOEXCEPT noexcept
extern "C" {
#else
#define SEGTEXT_NOEXCEPT
#endif

typedef enum segtext_status {
  SEGTEXT_OK = 0,
  SEGTEXT_INVALID_ARGUMENT = 1, /* a null handle or pointer, an unknown option value */
  SEGTEXT_NO_MEMORY = 2,        /* memory ran out; sentences may have been delivered before */
  SEGTEXT_INVALID_UTF8 = 3,     /* error.offset: the byte where the fault starts */
  SEGTEXT_BUSY = 4,             /* the handle is in use by another call */
  SEGTEXT_TOO_LARGE = 5,        /* a text or a held stretch beyond what the segmenter takes */
  SEGTEXT_UNKNOWN_LANGUAGE = 6, /* a language name that is neither known nor a number */
  SEGTEXT_CANNOT_READ = 7,      /* a word list could not be read */
  SEGTEXT_BAD_LINE = 8,         /* a word list has a bad line: error.line, error.message */
  SEGTEXT_NO_SPACE = 9,         /* the caller's span array is too small */
  SEGTEXT_STOPPED = 10,         /* the callback asked to stop */
  SEGTEXT_WRONG_STATE = 11      /* a stream fed after it failed */
} segtext_status;

typedef struct segtext_error {
  int32_t status; /* a segtext_status */
  int32_t reserved;
  int64_t offset; /* SEGTEXT_INVALID_UTF8: byte offset in the input (of a stream: from its start);
                     else -1 */
  int64_t line;   /* SEGTEXT_BAD_LINE: the line's number; else 0 */
  int64_t index;  /* segtext_segment_batch: the text that failed; else -1 */
  char message[512]; /* a sentence that says what went wrong, in UTF-8; "" when OK */
} segtext_error;

/* A text's fixed message for a status ("invalid UTF-8", ...); never NULL. */
SEGTEXT_API const char* segtext_status_message(int32_t status) SEGTEXT_NOEXCEPT;
/* The library's version, "MAJOR.MINOR.PATCH". */
SEGTEXT_API const char* segtext_version(void) SEGTEXT_NOEXCEPT;

/* LATIN1: ISO-8859-1, each byte the code point of its value (as a host's
 * one-byte strings hold text); its C1 controls are not Windows-1252's
 * characters. */
typedef enum segtext_encoding {
  SEGTEXT_UTF8 = 0,
  SEGTEXT_CP1252 = 1,
  SEGTEXT_LATIN1 = 2
} segtext_encoding;
/* What becomes of bytes that are not UTF-8: an error after the sentences
 * that end before them, or U+FFFD for each maximal invalid part. */
typedef enum segtext_invalid {
  SEGTEXT_INVALID_ERROR = 0,
  SEGTEXT_INVALID_REPLACE = 1
} segtext_invalid;
typedef enum segtext_unit {
  SEGTEXT_BYTES = 0,       /* bytes of the input */
  SEGTEXT_CODE_POINTS = 1, /* characters, as Python strings count them */
  SEGTEXT_UTF16 = 2        /* UTF-16 code units, as JavaScript, Java and ICU count them */
} segtext_unit;
typedef enum segtext_line_breaks {
  SEGTEXT_LINE_BREAKS_NEVER = 0,  /* a single line break never ends a sentence */
  SEGTEXT_LINE_BREAKS_ALWAYS = 1, /* every line break ends a sentence (line mode) */
  SEGTEXT_LINE_BREAKS_AUTO = 2    /* per paragraph: where its lines each hold a unit (headings,
                                     lists, short lines), not in hard-wrapped prose; with
                                     `exact`, as NEVER */
} segtext_line_breaks;

typedef struct segtext_options {
  uint32_t struct_size; /* sizeof(segtext_options): set by segtext_options_init */
  int32_t encoding;     /* segtext_encoding; SEGTEXT_UTF8 */
  int32_t invalid;      /* segtext_invalid; SEGTEXT_INVALID_ERROR */
  int32_t unit;         /* segtext_unit of the spans; SEGTEXT_BYTES */
  int32_t line_breaks;  /* segtext_line_breaks; SEGTEXT_LINE_BREAKS_AUTO */
  int32_t exact;        /* non-zero: exactly the six functions' result, byte for byte (ALWAYS
                           their line mode); 0 */
} segtext_options;

/* Sets the defaults above. A NULL options pointer anywhere means them too. */
SEGTEXT_API void segtext_options_init(segtext_options* options) SEGTEXT_NOEXCEPT;

/* One sentence, [start, end) in the unit the options chose. */
typedef struct segtext_span {
  int64_t start;
  int64_t end;
} segtext_span;

/* Called for each sentence in text order, on the calling thread. Return 0 to
 * go on; anything else stops the call, which then returns SEGTEXT_STOPPED.
 * It must not call the library with the handle that called it. */
typedef int (*segtext_sentence_callback)(void* user_data, int64_t start, int64_t end);

/* ---- Languages ---------------------------------------------------------- */

typedef struct segtext_language segtext_language;

typedef struct segtext_language_options {
  uint32_t struct_size; /* sizeof(segtext_language_options) */
  int32_t
      embedded_only; /* non-zero: the compiled-in word lists only, none installed on the system */
  /* Users' lists, read in order; formats in the manual page of segment. */
  const char* const* abbreviation_files;
  size_t abbreviation_file_count;
  const char* const* word_files;
  size_t word_file_count;
} segtext_language_options;

SEGTEXT_API void segtext_language_options_init(segtext_language_options* options) SEGTEXT_NOEXCEPT;

/* Opens a language by name ("en", "english", "fr", "french", ...: those of
 * languages.h; a number is a code of the six functions, any other number
 * meaning no word lists), with its installed and its users' word lists,
 * read once here and shared read-only by every handle made from it. The
 * result has one reference. */
SEGTEXT_API int32_t segtext_language_open(const char* name, const segtext_language_options* options,
                                          segtext_language** out,
                                          segtext_error* error) SEGTEXT_NOEXCEPT;
SEGTEXT_API segtext_language* segtext_language_retain(segtext_language* language) SEGTEXT_NOEXCEPT;
/* Drops one reference; the last one frees it. NULL is a no-op. */
SEGTEXT_API void segtext_language_release(segtext_language* language) SEGTEXT_NOEXCEPT;
/* Its code for init_segmenter (0 German, 1 English, ...) and its short name. */
SEGTEXT_API int32_t segtext_language_code(const segtext_language* language) SEGTEXT_NOEXCEPT;
SEGTEXT_API const char* segtext_language_name(const segtext_language* language) SEGTEXT_NOEXCEPT;

/* ---- Whole texts -------------------------------------------------------- */

typedef struct segtext_segmenter segtext_segmenter;

/* A handle keeps a reference to its language. */
SEGTEXT_API int32_t segtext_segmenter_create(segtext_language* language,
                                             const segtext_options* options,
                                             segtext_segmenter** out,
                                             segtext_error* error) SEGTEXT_NOEXCEPT;
SEGTEXT_API void segtext_segmenter_destroy(segtext_segmenter* segmenter) SEGTEXT_NOEXCEPT;

/* The sentences of `length` bytes at `text` (NUL bytes inside end texts,
 * they need no terminating one), each to `callback`. On invalid UTF-8 (with
 * SEGTEXT_INVALID_ERROR) every sentence that the bytes before the fault
 * settle is delivered first, as a stream fed those bytes would deliver
 * them; the last one or two before the fault, which what stands at the
 * fault could still change, are not. A text may be longer than 2 GiB. */
SEGTEXT_API int32_t segtext_segment(segtext_segmenter* segmenter, const char* text, size_t length,
                                    segtext_sentence_callback callback, void* user_data,
                                    segtext_error* error) SEGTEXT_NOEXCEPT;

/* The same into the caller's array of `capacity` spans; *count receives the
 * number written. When they do not fit: SEGTEXT_NO_SPACE, the array holds
 * the first `capacity` of them and *count the number there are. */
SEGTEXT_API int32_t segtext_segment_spans(segtext_segmenter* segmenter, const char* text,
                                          size_t length, segtext_span* spans, size_t capacity,
                                          size_t* count, segtext_error* error) SEGTEXT_NOEXCEPT;

/* The same into an array that the handle owns, valid until the next call on
 * the handle or its destruction. */
SEGTEXT_API int32_t segtext_segment_all(segtext_segmenter* segmenter, const char* text,
                                        size_t length, const segtext_span** spans, size_t* count,
                                        segtext_error* error) SEGTEXT_NOEXCEPT;

/* ---- Streams ------------------------------------------------------------ */

typedef struct segtext_stream segtext_stream;

/* A stream takes its input in pieces of any size and delivers each sentence
 * as soon as no later byte can change it; the spans are those of one call
 * over the whole input, whatever the pieces, and count from the stream's
 * start.
 *
 * What settles a sentence is the rules' own look-ahead: usually the next
 * word after it. Until a line break, or a capital D, E, G, N or S, comes
 * after it, a marked block (":t." ... ":et.") could still open and take it
 * in, so a line of prose without those may be held to its end. Without
 * `exact` the refinement looks one word further, and with
 * SEGTEXT_LINE_BREAKS_AUTO a line break where no sentence ends otherwise
 * waits for the end of its paragraph (an empty line, or 8 KiB), as does what
 * follows it; so does a list label until the next label may show.
 *
 * Memory: the stream holds the text from the start of the last stretch the
 * rules have not settled. A held stretch longer than 4 MiB is cut at the
 * latest place where the segmenter starts a fresh scan before its last MiB
 * (never inside a sentence's bytes: the spans still run across the cut).
 * The spans are exactly those of one whole call while no stretch that the
 * rules must see at once is longer than that; a marked block never closed,
 * for one, is such a stretch.
 *
 * After a call that fails (SEGTEXT_INVALID_UTF8, SEGTEXT_NO_MEMORY,
 * SEGTEXT_STOPPED) the stream answers SEGTEXT_WRONG_STATE until
 * segtext_stream_reset; the sentences delivered before the failure stand. */
SEGTEXT_API int32_t segtext_stream_create(segtext_language* language,
                                          const segtext_options* options, segtext_stream** out,
                                          segtext_error* error) SEGTEXT_NOEXCEPT;
SEGTEXT_API void segtext_stream_destroy(segtext_stream* stream) SEGTEXT_NOEXCEPT;
SEGTEXT_API int32_t segtext_stream_feed(segtext_stream* stream, const char* bytes, size_t length,
                                        segtext_sentence_callback callback, void* user_data,
                                        segtext_error* error) SEGTEXT_NOEXCEPT;
/* The input has ended: delivers the rest. The stream then starts anew,
 * its offsets from 0. */
SEGTEXT_API int32_t segtext_stream_finish(segtext_stream* stream,
                                          segtext_sentence_callback callback, void* user_data,
                                          segtext_error* error) SEGTEXT_NOEXCEPT;
/* Drops what is held and starts anew, also after a failure. */
SEGTEXT_API void segtext_stream_reset(segtext_stream* stream) SEGTEXT_NOEXCEPT;

/* ---- Several threads ---------------------------------------------------- */

/* One text on up to `threads` threads (0: as many as the machine has), cut
 * where no state of the segmenter carries across, with exactly the spans of
 * segtext_segment; the callback runs on the calling thread, in text order. */
SEGTEXT_API int32_t segtext_segment_parallel(segtext_language* language,
                                             const segtext_options* options, const char* text,
                                             size_t length, unsigned threads,
                                             segtext_sentence_callback callback, void* user_data,
                                             segtext_error* error) SEGTEXT_NOEXCEPT;

/* One piece of a large text, for callers that run the pieces of one text in
 * different processes or on different machines. */
typedef struct segtext_piece {
  int64_t begin;    /* where the piece's run started: `from`, or just after the next ASCII byte */
  int64_t boundary; /* where the next piece takes over (a byte just after an empty line), the
                       text's length for the last piece, or -1: not found within reach */
  const segtext_span* spans; /* the sentences from `begin` that end before `boundary` (the
                                first few may be wrong, see below), in input bytes; owned by
                                the handle, valid until its next call */
  size_t count;
} segtext_piece;

/* Where to cut a text of `length` bytes into pieces of about `piece_size`
 * bytes for segtext_segment_piece: the places where one whole call most
 * likely starts a fresh scan, found from the bytes (cut anywhere else, the
 * pieces rarely meet and are joined). It decodes the whole text once. Up to
 * `capacity` cuts, increasing and inside the text, go to `cuts`, and
 * *count receives the number there are (SEGTEXT_NO_SPACE when more than
 * `capacity`). Faults as segtext_segment_piece's. */
SEGTEXT_API int32_t segtext_plan_pieces(segtext_segmenter* segmenter, const char* text,
                                        size_t length, size_t piece_size, size_t* cuts,
                                        size_t capacity, size_t* count,
                                        segtext_error* error) SEGTEXT_NOEXCEPT;

/* Segments the piece of `text` that starts at `from` and runs to `stop`
 * (`length` or more: the last piece), reading only from `from` to at most a
 * mebibyte past `stop`. The handle's options must count bytes and not be
 * `exact`.
 *
 * Chained pieces give exactly the spans of segtext_segment: cut the text at
 * 0 = c_0 < c_1 < ... < c_n = length and segment piece k from c_k to c_k+1.
 * Piece 0's spans count from the text's start; the spans of piece k > 0 are
 * those of its spans that end after the boundary of piece k - 1, and no
 * earlier ones: the piece's run may start where no run of the whole text
 * does, and its first sentences may differ. Each boundary must lie before
 * the next one. Where a piece reports -1 (its run and the next one's did
 * not meet, or no empty line came soon after), join it to the next one:
 * segment from c_k to c_k+2 instead, and so on, the whole text at worst.
 * Faults: SEGTEXT_INVALID_UTF8 at the first fault in what the piece reads,
 * and SEGTEXT_INVALID_ARGUMENT for a NUL byte there; segment such texts
 * whole (segtext_segment delivers the sentences before the fault). */
SEGTEXT_API int32_t segtext_segment_piece(segtext_segmenter* segmenter, const char* text,
                                          size_t length, size_t from, size_t stop,
                                          segtext_piece* piece,
                                          segtext_error* error) SEGTEXT_NOEXCEPT;

typedef struct segtext_text {
  const char* bytes;
  size_t length;
} segtext_text;

/* Called for each sentence of a batch: the text's index, then the span. */
typedef int (*segtext_batch_callback)(void* user_data, size_t text_index, int64_t start,
                                      int64_t end);

/* Many texts on up to `threads` threads, each as segtext_segment would do
 * it; sentences go to the callback on the calling thread, text by text in
 * the order given. A text that fails stops the batch with its status, after
 * the sentences of the texts before it (error.index names it, error.offset
 * counts in it). */
SEGTEXT_API int32_t segtext_segment_batch(segtext_language* language,
                                          const segtext_options* options, const segtext_text* texts,
                                          size_t count, unsigned threads,
                                          segtext_batch_callback callback, void* user_data,
                                          segtext_error* error) SEGTEXT_NOEXCEPT;

#if defined(__cplusplus)
}
#endif

#endif /* SEGMENTER_TEXT_H_ */
