// The two segmentation drivers: each installs its reader, resets the run
// fields, runs one scan at a time under the recovery point, empties the
// scanner's input afterwards and judges the scan by `length`.
#include "api/internals.h"
#include "scanner/scanner.h"

void reset_scanner_input(Segmenter* segmenter) {
  Scanner* scanner = segmenter->scanner;
  buffer_flush(current_buffer(scanner), scanner);
}

void begin_plain_text_call(Segmenter* segmenter) {
  segmenter->input_ended = 0;
  segmenter->length = 0;
  scanner_set_reader(read_plain_text, segmenter->scanner);
  segmenter->user_data = nullptr;
  segmenter->text_end = nullptr;
  segmenter->report_origin = 0;
}

void begin_plain_text_scan(Segmenter* segmenter, const char* text, int32_t start) {
  segmenter->length = 0;
  segmenter->text_base = text + start;
  // A scan that would start past the terminating NUL reads nothing: the
  // reader is told so instead of being pointed beyond the text.
  const bool past_end = segmenter->text_end != nullptr && start > segmenter->text_end - text;
  segmenter->cursor = past_end ? nullptr : segmenter->text_base;
}

extern "C" SEGMENTER_API int32_t segmentation(const char* text, int32_t position,
                                              Segmenter* segmenter, int32_t* start,
                                              int32_t* end) noexcept {
  // A handle is required; null arguments get a defined answer, not a crash.
  if (start == nullptr || end == nullptr) return 0;
  if (segmenter == nullptr) {
    *start = *end = 0;
    return 0;
  }
  begin_plain_text_call(segmenter);
  *end = 0;
  *start = 0;
  if (*end <= position) {
    // The scans read the text by themselves, each byte once, and carry what
    // they learnt about it to the next scan; each starts as after an
    // emptied buffer, and what the reader would have done is done.
    Scanner* scanner = segmenter->scanner;
    carry_text_begin(text, carried_text_delivered, scanner);
    do {
      *start = *end;
      begin_plain_text_scan(segmenter, text, *start);
      carry_scan_begin(*start, scanner);
      const int32_t result = guarded_scan(segmenter);
      if (result == 0) carry_scan_end(scanner);
      if (result != 0 || segmenter->length == 0) {
        carry_text_end(scanner);
        return 0;
      }
      *end = *start + segmenter->length;
    } while (*end <= position);
    carry_text_end(scanner);
  }
  segmenter->cursor = nullptr;
  reset_scanner_input(segmenter);
  return 1;
}

extern "C" SEGMENTER_API int32_t segmentationSH(FragmentList* list, Segmenter* segmenter) noexcept {
  if (list == nullptr || segmenter == nullptr) return 0;
  scanner_set_reader(read_fragments, segmenter->scanner);
  segmenter->input_ended = 0;
  segmenter->length = 0;
  segmenter->user_data = list;
  begin_fragment_scan(segmenter, list);
  // A fatal error still leaves what was consumed before it.
  guarded_scan(segmenter);
  reset_scanner_input(segmenter);
  end_fragment_scan(segmenter, list);
  if (segmenter->length == 0) return 0;
  segmenter->user_data = nullptr;
  return 1;
}
