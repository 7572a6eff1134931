// The library's internal entry points around a scan: the drivers' helpers,
// the two input readers and the fatal-error recovery. Only api/ and the
// tests call them.
#ifndef SEGMENTER_API_INTERNALS_H_
#define SEGMENTER_API_INTERNALS_H_

#include <cstdint>

#include "api/segmenter.h"
#include "record/segmenter_record.h"
#include "scanner/scanner.h"

// Makes the handle the scanner's owner: the context its reader and its
// fatal-error handler get, and the handler that unwinds to the handle's
// recovery point.
void adopt_scanner(Segmenter* segmenter, Scanner* scanner);

// Runs one scan of the handle's scanner under its recovery point. Returns the
// scan's result (0), or 99 when a fatal scanner error ended it.
int32_t guarded_scan(Segmenter* segmenter);

// segmentation's set-up of the run fields for a call, and for each scan
// from host offset `start` of `text`.
void begin_plain_text_call(Segmenter* segmenter);
void begin_plain_text_scan(Segmenter* segmenter, const char* text, int32_t start);

// Empties the scanner's current input buffer so that the next scan starts
// with a fresh read; bytes read but not consumed are dropped.
void reset_scanner_input(Segmenter* segmenter);

// The two InputReaders: the host's NUL-terminated text from `cursor`, and the
// FragmentList in `user_data`, one fragment per call.
int32_t read_plain_text(Scanner* scanner, char* destination, int32_t maximum);
int32_t read_fragments(Scanner* scanner, char* destination, int32_t maximum);

// What read_plain_text's deliveries do besides placing bytes, for the
// scans of segmentation, which carry the host's text from scan to scan.
void carried_text_delivered(Scanner* scanner, int64_t from, int32_t count, bool ended);

// Before a segmentationSH scan: puts a null cursor on `first` and finds
// where the list left off, so that the scan's first byte is the first one
// the list's last scan did not consume.
void begin_fragment_scan(Segmenter* segmenter, FragmentList* list);

// After a segmentationSH scan: a scan that consumed everything ends the pass
// (cursor null); any other leaves the cursor on the fragment that holds the
// first byte not consumed and remembers that byte for the list.
void end_fragment_scan(Segmenter* segmenter, FragmentList* list);

// Runs body(segmenter, context) under the handle's recovery point. Returns 0,
// or 99 when a fatal scanner error unwound out of the body.
int32_t guarded_call(Segmenter* segmenter, void (*body)(Segmenter* segmenter, void* context),
                     void* context);

#endif  // SEGMENTER_API_INTERNALS_H_
