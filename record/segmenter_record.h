// The Segmenter record: what one handle holds between and during scans. The
// rule actions and the verification read and write it; the exported
// functions, the drivers and the readers above them fill it in. The host
// sees only an opaque pointer.
#ifndef SEGMENTER_RECORD_SEGMENTER_RECORD_H_
#define SEGMENTER_RECORD_SEGMENTER_RECORD_H_

#include <cstdint>

struct Fragment;
struct FragmentList;
struct Scanner;
struct TraceSink;

// Where a fatal scanner error resumes. guarded_call (and with it
// guarded_scan) arms it around its body; the handle's fatal-error handler
// unwinds to it by a C++ exception that only guarded_call catches, and the
// scanner aborts when no recovery point is armed.
struct RecoveryPoint {
  int32_t armed;  // 1 while guarded_scan is running a scan
};

// The fragment reader's state within one segmentationSH scan.
struct FragmentScan {
  FragmentList* list;
  // Where a valid record says the scan resumes: inside `resume_fragment`,
  // at text offset `resume_at`, after a NUL of that fragment or not.
  Fragment* resume_fragment;
  int64_t resume_at;
  int32_t resume_padded;
  // The scan's first byte: its fragment and text offset, and whether NUL
  // padding was in force there.
  Fragment* origin_fragment;
  int64_t origin;
  int32_t origin_padded;
  int32_t started;  // 1 once the first byte went out
  // The fragment being served, null between fragments; the text offset of
  // its next byte, where its host bytes end, and whether a NUL of the host
  // has turned the rest into padding.
  Fragment* serving;
  int64_t served_to;
  int64_t serve_end;
  int32_t padded;
  // No later fragment may start before this text offset (the end of the
  // last fragment served); -1 before the first.
  int64_t floor;
  // Where a NUL inside the last fragment ended the text, -1 if none did.
  int64_t text_end;
};

// Where a list left off between two segmentationSH calls, so that a list
// continues with the first byte its last scan did not consume. Kept per
// list, so that lists may be interleaved on one handle, and checked against
// the fragment under the cursor as it stands at the next call.
struct ListProgress {
  const FragmentList* list;  // null: the slot is free
  const char* text;
  const Fragment* fragment;  // the cursor it was left on
  int32_t start;             // that fragment's fields then
  int32_t end;
  const Fragment* next;
  int32_t resume;  // text offset of the first byte not consumed
  int32_t padded;  // a NUL of the fragment lies before `resume`
  uint32_t used;   // progress_clock at the last use
};
inline constexpr int list_progress_slots = 8;

// Why a scan was cut short of a sentence end, kept in Segmenter::cut_reason.
enum CutReason : int32_t {
  no_cut = 0,
  line_feed_limit_cut = 1,  // a line feed after more than line_feed_limit bytes of the scan
  byte_limit_cut = 2,       // more than byte_limit bytes of the scan without an end
};

struct Segmenter {
  int32_t length;  // bytes consumed by the current scan, from its first byte
  int32_t language;
  int32_t option;  // stored, never read
  int32_t line_mode;
  void* morph_module;  // owned reference to the loaded morphology module
  const char* cursor;  // read position of read_plain_text in the host's text
  void* user_data;     // first argument of every callback call
  void (*callback)(void* user_data, int32_t end);  // the host's, or null
  const char* text_base;                           // host's text at the start of this scan:
                                                   // text_base + length follows the bytes consumed
  int32_t bracket_depth;
  int32_t input_ended;   // 1 once the end-of-input action ran in this call
  Scanner* scanner;      // owned
  CutReason cut_reason;  // of the last scan that was cut; never cleared
  void* tokenizer;       // the host's tokenizer handle, or null
  RecoveryPoint recovery_point;
  // Where the plain text's terminating NUL stands once read_plain_text has
  // delivered it (null before), so that no later scan reads past it.
  const char* text_end;
  // Added to `length` in every report: the text offset of the scan's first
  // byte under segmentationSH, 0 under segmentation.
  int32_t report_origin;
  FragmentScan fragment_scan;
  ListProgress list_progress[list_progress_slots];
  uint32_t progress_clock;  // orders the slots by last use
  const TraceSink* trace;   // read only by the tracing build of the core
};

#endif  // SEGMENTER_RECORD_SEGMENTER_RECORD_H_
