// The Segmenter record and the library's internal entry points around a
// scan: the drivers' helpers, the two input readers and the fatal-error
// recovery. The host sees only an opaque pointer.
#ifndef SEGMENTER_API_SEGMENTER_RECORD_H_
#define SEGMENTER_API_SEGMENTER_RECORD_H_

#include <cstdint>

#include "api/segmenter.h"

struct Scanner;
struct TraceSink;

// Fills `destination` with at most `maximum` bytes of input and returns how
// many it placed; 0 means the input has ended.
using InputReader = int32_t (*)(Scanner* scanner, char* destination,
                                int32_t maximum);

// Where a fatal scanner error resumes. guarded_call (and with it
// guarded_scan) arms it around its body; scanner_fatal_error unwinds to it
// by a C++ exception that only guarded_call catches, and aborts when no
// recovery point is armed.
struct RecoveryPoint {
  int32_t armed;  // 1 while guarded_scan is running a scan
};

struct Segmenter {
  int32_t length;  // bytes consumed by the current scan, from its start
                   // (under segmentationSH from the start of the list's text)
  int32_t language;
  int32_t option;  // stored, never read
  int32_t line_mode;
  void* morph_module;  // owned reference to the loaded morphology module
  const char* cursor;  // read position of read_plain_text in the host's text
  void* user_data;     // first argument of every callback call
  SentenceCallback callback;
  const char* text_base;  // host's text at the start of this scan:
                          // text_base + length follows the bytes consumed
  int32_t bracket_depth;
  int32_t input_ended;  // 1 once the end-of-input action ran in this call
  Scanner* scanner;     // owned
  InputReader reader;
  int32_t cut_reason;  // 1: line-feed limit, 2: byte limit; never cleared
  void* tokenizer;     // the host's tokenizer handle, or null
  RecoveryPoint recovery_point;
  // Where the plain text's terminating NUL stands once read_plain_text has
  // delivered it (null before), so that no later scan reads past it.
  const char* text_end;
  // A fragment served over several reader calls, and how many of its bytes
  // went out; the rest follows in the next call, also in the next scan, so
  // that no byte of it is served twice.
  const Fragment* partial_fragment;
  int32_t partial_served;
  // What `length` becomes at the scan's first delivery: the start of its
  // first fragment for a scan from the list's `first` (the offsets then
  // count from the start of the text), 0 for a scan that continues.
  int32_t scan_length_base;
  int32_t scan_base_pending;  // 1 until that first delivery
  // Offset in the list's text of the scan's first byte when it continues,
  // 0 from `first`: text_base + length then follows the bytes consumed.
  int32_t scan_text_offset;
  const TraceSink* trace;  // read only by the tracing build of the core
};

// Runs one scan of the handle's scanner under its recovery point. Returns the
// scan's result (0), or 99 when a fatal scanner error ended it.
int32_t guarded_scan(Segmenter* segmenter);

// Empties the scanner's current input buffer so that the next scan starts
// with a fresh read; bytes read but not consumed are dropped.
void reset_scanner_input(Segmenter* segmenter);

// The two InputReaders: the host's NUL-terminated text from `cursor`, and the
// FragmentList in `user_data`, one fragment per call.
int32_t read_plain_text(Scanner* scanner, char* destination, int32_t maximum);
int32_t read_fragments(Scanner* scanner, char* destination, int32_t maximum);

// Before a segmentationSH scan: puts the list's cursor on the scan's first
// fragment and notes where the scan begins in the list's text, so that
// text_base + length follows the consumed bytes in a continuing scan too.
// Bytes that an earlier scan read but did not consume are not served again.
void begin_fragment_scan(Segmenter* segmenter, FragmentList* list);

// Runs body(segmenter, context) under the handle's recovery point. Returns 0,
// or 99 when a fatal scanner error unwound out of the body.
int32_t guarded_call(Segmenter* segmenter,
                     void (*body)(Segmenter* segmenter, void* context),
                     void* context);

// Writes "Custom error handler invoked: <message>" to standard error, flushes
// it and unwinds to the recovery point of the scan in progress.
[[noreturn]] void scanner_fatal_error(const char* message, Scanner* scanner);

#endif  // SEGMENTER_API_SEGMENTER_RECORD_H_
