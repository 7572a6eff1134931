// One reentrant scanner instance: its buffer stack, the matching state and
// the refill through its owner's InputReader. No global state: any number
// of Scanners may exist side by side. The scanner knows its owner only as
// the context pointer it hands to the reader and to the fatal-error handler.
#ifndef SEGMENTER_SCANNER_SCANNER_H_
#define SEGMENTER_SCANNER_SCANNER_H_

#include <cstddef>
#include <cstdint>

#include "scanner/rules/step_caches.h"

struct Scanner;

// Fills `destination` with at most `maximum` bytes of input and returns how
// many it placed; 0 means the input has ended. The owner is
// scanner_get_extra(scanner).
using InputReader = int32_t (*)(Scanner* scanner, char* destination, int32_t maximum);

// Told of a fatal error after its message went out, with the owner. It may
// unwind to where the owner recovers; when it returns, the process aborts.
using FatalHandler = void (*)(void* owner);

inline constexpr int32_t input_buffer_size = 16384;  // text area of a new buffer
inline constexpr int32_t max_read_request = 8192;    // largest reader request
inline constexpr uint32_t buffer_stack_growth = 8;
inline constexpr int32_t scanner_start_state = 1;

enum BufferStatus : int32_t {
  buffer_new = 0,  // emptied, not yet read into
  buffer_normal = 1,
  buffer_eof_pending = 2,  // the reader reported the end while a match was
                           // pending; it is not called again for this buffer
};

enum RefillOutcome : int32_t {
  refill_continue = 0,
  refill_end_of_input = 1,
  refill_last_match = 2,
};

struct InputBuffer {
  char* storage;  // owned; capacity + 2 bytes: text area and two NUL sentinels
  // Owned, capacity + 2 entries, null when it could not be allocated: per
  // byte of the storage, a state from which the matching step has seen that
  // no longer match can start there (0: nothing known). Only ever a shortcut.
  uint16_t* memo;
  // Owned, capacity + 2 entries, null when it could not be allocated (the
  // memo then goes unused): per memo entry, the offset of the last byte its
  // failed walk read, or walk_runs_to_end. A text carried from scan to scan
  // keeps its memo, and a walk that stops on an entry must still see the
  // reads that the walk it stands for would have made.
  int32_t* stops;
  // Owned, capacity + 2 entries, null until a trail needs them (or when
  // they could not be had): per byte, a trail mark, or 0.
  uint32_t* trail_marks;
  // Every memo entry from here on is 0: emptying the memo for new bytes
  // then costs what the walks marked, not the size of a delivery.
  int32_t memo_marked_end;
  char* position;  // where scanning resumes when the buffer becomes current
  // Bytes of text area, sentinels not counted: what the refill's requests
  // and enlargements go by. The storage has at least this much room, more
  // where a carried text needs it (`capacity`).
  int32_t size;
  int32_t capacity;
  int32_t count;   // text bytes held, saved while the buffer is not current
  int32_t owned;   // always 1: the scanner may enlarge and frees the storage
  int32_t status;  // BufferStatus
};

// Told of each delivery that a carried text stands for, as the reader would
// have made it: `count` bytes from host offset `from`, the last of them the
// text's NUL when `ended`. Its owner keeps whatever a read changes there.
using CarriedDelivery = void (*)(Scanner* scanner, int64_t from, int32_t count, bool ended);

// A NUL-terminated host text that the scanner reads by itself for all the
// scans of one driver call, in place of its reader: each byte is copied once,
// and what the matching step learnt stays from one scan to the next. The
// deliveries that a reader would have made (their sizes, the buffer's
// enlargements, the end of the input) are worked out, not made, and told to
// `delivered`. Offsets are into the host text unless they say otherwise.
struct CarriedText {
  const char* host;  // null while the scanner reads through its reader
  CarriedDelivery delivered;
  int64_t window_at;    // the host offset of the storage's first byte
  int64_t filled;       // the storage holds the host's bytes up to here
  int64_t text_length;  // where the host's NUL stands, -1 until copied
  int64_t scan_at;      // the current scan's first byte
  // Storage offset: no stop or run end that earlier scans left lies beyond
  // it (or walk_runs_to_end once one reached the end of the text), so while
  // the delivered bytes end at or before it, a stop must be looked at.
  int32_t horizon;
  bool check_stops;
  bool ended;  // the NUL has been delivered in this scan
  // Storage offsets of what actions rewrote in this scan (from > to: none).
  int32_t changed_from;
  int32_t changed_to;
  char under_sentinels[2];  // the bytes the two sentinels cover
};
struct Scanner {
  void* extra;                 // the owner: the context of the two below
  InputReader reader;          // where the refill pulls bytes from
  FatalHandler on_fatal;       // null: a fatal error aborts
  uint32_t stack_top;          // index of the current entry of buffer_stack
  uint32_t stack_capacity;     // entries allocated
  InputBuffer** buffer_stack;  // owned; entries above the top are null
  char held_byte;              // the byte a NUL replaced after the current match
  int32_t byte_count;          // text bytes in the current buffer (in force)
  int32_t match_length;
  char* position;  // where the next matching step starts
  int32_t initialised;
  int32_t start_state;
  int32_t last_accepting_state;
  char* last_accepting_position;
  char* match_start;
  // What the matching step learnt of the buffered bytes (scanner/rules/):
  // its loop runs, lasting failures, quiet run and trail.
  StepCaches caches;
  // The offset in the storage where the buffer of the faithful step
  // (faithful_match, scanner/rules/faithful_match.cc) starts: the match start
  // of its latest refill, with or without a read (once the end of the input
  // is known, a walk that runs on to the end of the text refills without
  // one; note_silent_refill). Rule 15's backward walk does not go before it.
  int32_t buffer_start_at;
  CarriedText carried;
  // Whether the matching step's scans may read sixteen bytes at a time: set
  // from the processor at creation; tests clear it to check the plain scans.
  bool wide_scan;
};

// The current buffer, or null while there is none.
inline InputBuffer* current_buffer(const Scanner* scanner) {
  return scanner->buffer_stack != nullptr ? scanner->buffer_stack[scanner->stack_top] : nullptr;
}

// Allocation for the scanner and the handle. The shipped library routes these
// to malloc/realloc/free; tests link their own definitions to fail the n-th
// request. `scanner` may be null (the handle's own record).
void* yy_alloc(size_t size, Scanner* scanner);
void* yy_realloc(void* pointer, size_t size, Scanner* scanner);
void yy_free(void* pointer, Scanner* scanner);

Scanner* scanner_create();
void scanner_set_extra(void* extra, Scanner* scanner);
void* scanner_get_extra(const Scanner* scanner);
void scanner_set_reader(InputReader reader, Scanner* scanner);
void scanner_set_fatal_handler(FatalHandler handler, Scanner* scanner);
int scanner_destroy(Scanner* scanner);

// Writes "Custom error handler invoked: <message>" to standard error, flushes
// it and hands over to the owner's fatal-error handler; aborts when there is
// none or it returns. `scanner` may be null.
[[noreturn]] void scanner_fatal_error(const char* message, Scanner* scanner);

// After a fatal error ended a scan: a first scan that failed while creating
// the buffer or its stack left the scanner marked as set up but without a
// buffer, so the next scan runs the set-up again instead of matching in a
// buffer that is not there.
void scanner_recover(Scanner* scanner);

InputBuffer* yy_create_buffer(int32_t size, Scanner* scanner);
// Whether the buffer has its trail marks, allocating them if not yet.
bool have_trail_marks(InputBuffer* buffer, Scanner* scanner);
void buffer_flush(InputBuffer* buffer, Scanner* scanner);
void buffer_delete(InputBuffer* buffer, Scanner* scanner);
void restart_input(Scanner* scanner);
void yyensure_buffer_stack(Scanner* scanner);
void yy_load_buffer_state(Scanner* scanner);

// Refill at the end of the buffered text: moves the pending match bytes to
// the start of the storage and asks the reader for more. Returns a
// RefillOutcome; the current position is left for the matching step to set.
int32_t yy_get_next_buffer(Scanner* scanner);

// Keeps the first n bytes (1 <= n <= match length) of the current match and
// gives the rest back to be matched again.
inline void shorten_match(Scanner* scanner, int32_t n) {
  *scanner->position = scanner->held_byte;
  scanner->match_length = n;
  scanner->position = scanner->match_start + n;
  scanner->held_byte = *scanner->position;
  *scanner->position = '\0';
}

// An action is about to write into the current match's bytes: what the
// matching step knew about them and about the bytes after them is dropped.
void match_text_changing(Scanner* scanner);

#endif  // SEGMENTER_SCANNER_SCANNER_H_

// The scans of one driver call over the NUL-terminated `text`, which the
// scanner then reads by itself; `delivered` is told of each delivery that a
// reader would have made. Ends with carry_text_end.
void carry_text_begin(const char* text, CarriedDelivery delivered, Scanner* scanner);

// The next scan starts at host offset `at`, as after an emptied buffer. The
// scan itself sets up the buffer (carry_scan_setup, from yy_run), where a
// fatal error can be recovered from.
void carry_scan_begin(int64_t at, Scanner* scanner);
void carry_scan_setup(Scanner* scanner);

// After a scan that returned: the bytes the scan rewrote become the host's
// again, and what was learnt stays for the next scan.
void carry_scan_end(Scanner* scanner);

// After the call's last scan or a fatal error: the buffer is left emptied,
// as the reader's scans leave it, and the scanner reads through its reader
// again.
void carry_text_end(Scanner* scanner);

// Inside a carried scan: the deliveries the reference scanner would make
// while the walk of the match at scanner->match_start reads on through the
// byte at storage offset `stop` (walk_runs_to_end: to the end of the text).
// The storage may move; the match start and position move with it.
void carry_reads_through(int32_t stop, Scanner* scanner);
