// Scanner instances, their input buffer, the refill through the owner's
// InputReader and the fatal-error exit. The matching step that drives the
// refill is in rules/match.cc.
#include "scanner/scanner.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scanner/messages.h"
#include "scanner/rules/byte_scan.h"

Scanner* scanner_create() {
  auto* scanner = static_cast<Scanner*>(yy_alloc(sizeof(Scanner), nullptr));
  if (scanner == nullptr) return nullptr;
  std::memset(scanner, 0, sizeof(Scanner));
  scanner->caches.loop_epoch = 1;
  scanner->caches.failure_epoch = 1;
  scanner->wide_scan = wide_byte_scan_available();
  return scanner;
}

void scanner_set_extra(void* extra, Scanner* scanner) { scanner->extra = extra; }

void* scanner_get_extra(const Scanner* scanner) { return scanner->extra; }

void scanner_set_reader(InputReader reader, Scanner* scanner) { scanner->reader = reader; }

void scanner_set_fatal_handler(FatalHandler handler, Scanner* scanner) {
  scanner->on_fatal = handler;
}

void scanner_fatal_error(const char* message, Scanner* scanner) {
  std::fprintf(stderr, fatal_message_format, message);
  std::fflush(stderr);
  // Every fatal error is raised inside a scan, where the owner can recover;
  // one it does not take over would be a fault of the library itself.
  if (scanner != nullptr && scanner->on_fatal != nullptr) scanner->on_fatal(scanner->extra);
  std::abort();
}

void scanner_recover(Scanner* scanner) {
  if (current_buffer(scanner) == nullptr) scanner->initialised = 0;
}

int scanner_destroy(Scanner* scanner) {
  InputBuffer* buffer = current_buffer(scanner);
  if (buffer != nullptr) {
    buffer_delete(buffer, scanner);
    scanner->buffer_stack[scanner->stack_top] = nullptr;
  }
  yy_free(scanner->buffer_stack, scanner);
  std::memset(scanner, 0, sizeof(Scanner));
  yy_free(scanner, nullptr);
  return 0;
}

void yy_load_buffer_state(Scanner* scanner) {
  InputBuffer* buffer = current_buffer(scanner);
  scanner->byte_count = buffer->count;
  scanner->position = buffer->position;
  scanner->match_start = buffer->position;
  scanner->held_byte = *buffer->position;
}

// The memo and its stops follow the storage's capacity, emptied: what they
// knew was about bytes at their old places. They only save work, so where
// they cannot be had the matching step goes on without them.
// The memo and its stops share one block: the entries, an even number of
// them so that the stops after them stay aligned, then the stops.
static size_t memo_entries(int32_t capacity) {
  return (static_cast<size_t>(capacity) + 3) & ~size_t{1};
}

constexpr size_t memo_entry_bytes = sizeof(uint16_t) + sizeof(int32_t);

static int32_t* stops_after(uint16_t* memo, size_t entries) {
  return reinterpret_cast<int32_t*>(memo + entries);
}

// The trail marks follow the storage's capacity too: dropped, to be had
// again where a trail needs them.
static void drop_trail_marks(InputBuffer* buffer, Scanner* scanner) {
  if (buffer->trail_marks != nullptr) yy_free(buffer->trail_marks, scanner);
  buffer->trail_marks = nullptr;
  scanner->caches.trail.id = 0;
}

bool have_trail_marks(InputBuffer* buffer, Scanner* scanner) {
  if (buffer->trail_marks == nullptr) {
    const size_t bytes = (static_cast<size_t>(buffer->capacity) + 2) * sizeof(uint32_t);
    buffer->trail_marks = static_cast<uint32_t*>(yy_alloc(bytes, scanner));
    if (buffer->trail_marks == nullptr) return false;
    std::memset(buffer->trail_marks, 0, bytes);
  }
  return true;
}

static void resize_memo(InputBuffer* buffer, Scanner* scanner) {
  drop_trail_marks(buffer, scanner);
  const size_t entries = memo_entries(buffer->capacity);
  if (buffer->memo != nullptr) yy_free(buffer->memo, scanner);
  buffer->memo = static_cast<uint16_t*>(yy_alloc(entries * memo_entry_bytes, scanner));
  buffer->stops = nullptr;
  if (buffer->memo != nullptr) {
    std::memset(buffer->memo, 0, entries * sizeof(uint16_t));
    buffer->stops = stops_after(buffer->memo, entries);
  }
  buffer->memo_marked_end = 0;
}

// What the matching step found about the buffered bytes no longer holds.
static void forget_buffered_bytes(Scanner* scanner) {
  ++scanner->caches.loop_epoch;
  scanner->caches.runs_noted = 0;
  scanner->caches.runs_failing = 0;
  ++scanner->caches.failure_epoch;
  scanner->caches.changed_end = 0;
  scanner->buffer_start_at = 0;
}

InputBuffer* yy_create_buffer(int32_t size, Scanner* scanner) {
  auto* buffer = static_cast<InputBuffer*>(yy_alloc(sizeof(InputBuffer), scanner));
  if (buffer == nullptr) scanner_fatal_error(msg_create_buffer, scanner);
  buffer->size = size;
  buffer->capacity = size;
  buffer->storage = static_cast<char*>(yy_alloc(static_cast<size_t>(size) + 2, scanner));
  if (buffer->storage == nullptr) {
    // The record would be lost on the way to the recovery point.
    yy_free(buffer, scanner);
    scanner_fatal_error(msg_create_buffer, scanner);
  }
  buffer->owned = 1;
  buffer->memo = nullptr;
  buffer->stops = nullptr;
  buffer->trail_marks = nullptr;
  resize_memo(buffer, scanner);
  buffer_flush(buffer, scanner);
  return buffer;
}

void buffer_flush(InputBuffer* buffer, Scanner* scanner) {
  if (buffer == nullptr) return;
  forget_buffered_bytes(scanner);
  buffer->count = 0;
  buffer->storage[0] = '\0';
  buffer->storage[1] = '\0';
  buffer->position = buffer->storage;
  buffer->status = buffer_new;
  if (buffer == current_buffer(scanner)) yy_load_buffer_state(scanner);
}

void buffer_delete(InputBuffer* buffer, Scanner* scanner) {
  if (buffer == nullptr) return;
  if (buffer == current_buffer(scanner)) scanner->buffer_stack[scanner->stack_top] = nullptr;
  if (buffer->owned) yy_free(buffer->storage, scanner);
  if (buffer->memo != nullptr) yy_free(buffer->memo, scanner);
  if (buffer->trail_marks != nullptr) yy_free(buffer->trail_marks, scanner);
  yy_free(buffer, scanner);
}

void yyensure_buffer_stack(Scanner* scanner) {
  if (scanner->buffer_stack == nullptr) {
    auto* stack = static_cast<InputBuffer**>(yy_alloc(sizeof(InputBuffer*), scanner));
    if (stack == nullptr) scanner_fatal_error(msg_ensure_stack, scanner);
    stack[0] = nullptr;
    scanner->buffer_stack = stack;
    scanner->stack_capacity = 1;
    scanner->stack_top = 0;
    return;
  }
  if (scanner->stack_top >= scanner->stack_capacity - 1) {
    const uint32_t capacity = scanner->stack_capacity + buffer_stack_growth;
    auto* stack = static_cast<InputBuffer**>(
        yy_realloc(scanner->buffer_stack, capacity * sizeof(InputBuffer*), scanner));
    if (stack == nullptr) scanner_fatal_error(msg_ensure_stack, scanner);
    for (uint32_t i = scanner->stack_capacity; i < capacity; ++i) stack[i] = nullptr;
    scanner->buffer_stack = stack;
    scanner->stack_capacity = capacity;
  }
}

void restart_input(Scanner* scanner) {
  if (current_buffer(scanner) == nullptr) {
    yyensure_buffer_stack(scanner);
    scanner->buffer_stack[scanner->stack_top] = yy_create_buffer(input_buffer_size, scanner);
  }
  buffer_flush(current_buffer(scanner), scanner);
  yy_load_buffer_state(scanner);
}

// Gives the buffer `text_size` bytes of text area (and the two sentinels),
// keeping what it holds, with a fresh memo; a fatal error with `message`
// when the storage cannot be had, which leaves the old storage in place.
// Storage that a carried text left larger already has the room.
static void grow_storage(InputBuffer* buffer, int64_t text_size, const char* message,
                         Scanner* scanner) {
  if (text_size <= buffer->capacity) {
    buffer->size = static_cast<int32_t>(text_size);
    return;
  }
  auto* grown =
      static_cast<char*>(yy_realloc(buffer->storage, static_cast<size_t>(text_size) + 2, scanner));
  if (grown == nullptr) scanner_fatal_error(message, scanner);
  buffer->storage = grown;
  buffer->size = static_cast<int32_t>(text_size);
  buffer->capacity = buffer->size;
  resize_memo(buffer, scanner);
}

// The room a refill has for new text after `pending` bytes: while they fill
// the buffer, it doubles (past 1 GiB it grows by an eighth instead, until
// the size would no longer fit). A carried text only counts the size:
// its storage grows by its own need.
static int32_t room_for_pending(InputBuffer* buffer, int32_t pending, bool physical,
                                Scanner* scanner) {
  int32_t room = buffer->size - pending - 1;
  while (room <= 0) {
    const int32_t offset = static_cast<int32_t>(scanner->position - buffer->storage);
    int64_t new_size = int64_t{buffer->size} * 2;
    if (new_size > INT32_MAX) new_size = buffer->size + buffer->size / 8;
    if (new_size > INT32_MAX - 2) scanner_fatal_error(msg_buffer_overflow, scanner);
    if (physical) {
      grow_storage(buffer, new_size, msg_buffer_overflow, scanner);
      scanner->position = buffer->storage + offset;
    } else {
      buffer->size = static_cast<int32_t>(new_size);
    }
    room = buffer->size - pending - 1;
  }
  return room;
}

static int32_t carried_refill(Scanner* scanner);

// The pending bytes of the match so far move to the start of the storage,
// then the reader fills the room after them. While a single match fills the
// whole buffer, the buffer doubles; a failed enlargement keeps the old
// storage, so emptying the buffer afterwards and the next scan still work.
int32_t yy_get_next_buffer(Scanner* scanner) {
  InputBuffer* buffer = current_buffer(scanner);
  char* storage = buffer->storage;
  if (scanner->position > storage + scanner->byte_count + 1)
    scanner_fatal_error(msg_eob_missed, scanner);
  if (scanner->carried.host != nullptr) return carried_refill(scanner);

  const int32_t pending = static_cast<int32_t>(scanner->position - scanner->match_start) - 1;
  if (buffer->memo != nullptr)
    std::memmove(buffer->memo, buffer->memo + (scanner->match_start - storage),
                 static_cast<size_t>(pending) * sizeof(uint16_t));
  std::memmove(storage, scanner->match_start, static_cast<size_t>(pending));
  forget_buffered_bytes(scanner);

  int32_t count = 0;
  if (buffer->status == buffer_eof_pending) {
    scanner->byte_count = 0;
    buffer->count = 0;
  } else {
    const int32_t room = room_for_pending(buffer, pending, true, scanner);
    storage = buffer->storage;
    const int32_t request = room < max_read_request ? room : max_read_request;
    // Without a reader the input has ended.
    count = scanner->reader != nullptr ? scanner->reader(scanner, storage + pending, request) : 0;
    scanner->byte_count = count;
    buffer->count = count;
  }

  int32_t outcome;
  if (count == 0) {
    if (pending == 0) {
      outcome = refill_end_of_input;
      restart_input(scanner);
    } else {
      outcome = refill_last_match;
      buffer->status = buffer_eof_pending;
    }
  } else {
    outcome = refill_continue;
  }

  if (count + pending > buffer->size) {
    // A reader that delivered more than it was asked for. The half count of
    // slack also makes room for the two sentinels, except after a delivery
    // of under four bytes, which gets just that room.
    int64_t new_size = int64_t{count} + pending + count / 2;
    if (new_size < int64_t{count} + pending + 2) new_size = int64_t{count} + pending + 2;
    if (new_size > INT32_MAX) scanner_fatal_error(msg_next_buffer, scanner);
    grow_storage(buffer, new_size - 2, msg_next_buffer, scanner);
  }

  scanner->byte_count = count + pending;
  buffer->count = scanner->byte_count;
  buffer->storage[scanner->byte_count] = '\0';
  buffer->storage[scanner->byte_count + 1] = '\0';
  // After the pending entries, only what the walks marked is not 0 yet.
  if (buffer->memo != nullptr && buffer->memo_marked_end > pending) {
    std::memset(buffer->memo + pending, 0,
                static_cast<size_t>(buffer->memo_marked_end - pending) * sizeof(uint16_t));
  }
  buffer->memo_marked_end = pending;  // the pending entries moved along
  scanner->match_start = buffer->storage;
  return outcome;
}

// What the runs say about bytes from storage offset `from` up to `to`,
// which an action is about to rewrite, is dropped: a run keeps what lies
// after them.
static void forget_runs_over(Scanner* scanner, int32_t from, int32_t to) {
  const auto reads_into = [from](int32_t stop) { return stop == walk_runs_to_end || stop >= from; };
  if (scanner->caches.runs_noted == 0 &&
      scanner->caches.quiet_run.epoch != scanner->caches.loop_epoch)
    return;
  static_assert(max_loop_states <= 64);
  // A run that ends before the bytes lies behind the match, where walks
  // rarely come back: it is dropped rather than looked at again.
  for (uint64_t noted = scanner->caches.runs_noted; noted != 0; noted &= noted - 1) {
    const int index = std::countr_zero(noted);
    LoopRun& run = scanner->caches.loop_runs[index];
    if (run.epoch != scanner->caches.loop_epoch || run.from >= to) continue;
    if (run.to >= to) {
      run.from = to;
    } else {
      run.epoch = 0;
      scanner->caches.runs_noted &= ~(uint64_t{1} << index);
    }
  }
  QuietRun& quiet = scanner->caches.quiet_run;
  if (quiet.epoch == scanner->caches.loop_epoch && quiet.from < to && reads_into(quiet.stop))
    quiet.epoch = 0;
}

void match_text_changing(Scanner* scanner) {
  InputBuffer* buffer = current_buffer(scanner);
  if (buffer == nullptr) {
    ++scanner->caches.loop_epoch;
    scanner->caches.runs_noted = 0;
    return;
  }
  // The action sees the match NUL-terminated; it may write up to that NUL.
  const ptrdiff_t from = scanner->match_start - buffer->storage;
  const auto changed = static_cast<int32_t>(from + scanner->match_length + 1);
  // The byte after the match comes back from the held byte before any
  // later walk reads it.
  forget_runs_over(scanner, static_cast<int32_t>(from), changed - 1);
  if (from < scanner->caches.trail.to) scanner->caches.trail.id = 0;
  if (changed > scanner->caches.changed_end) scanner->caches.changed_end = changed;
  CarriedText& carried = scanner->carried;
  if (carried.host != nullptr) {
    carried.changed_from = std::min(carried.changed_from, static_cast<int32_t>(from));
    carried.changed_to = std::max(carried.changed_to, changed);
  }
  if (buffer->memo == nullptr) return;
  const ptrdiff_t to = std::min<ptrdiff_t>(changed, buffer->memo_marked_end);
  if (to > from)
    std::memset(buffer->memo + from, 0, static_cast<size_t>(to - from) * sizeof(uint16_t));
}

// ---- a host text carried from scan to scan

namespace {

constexpr int32_t carried_fill_step = 8192;  // the least the storage takes in at once

int32_t storage_offset(const Scanner* scanner, int64_t host_offset) {
  return static_cast<int32_t>(host_offset - scanner->carried.window_at);
}

int32_t filled_offset(const Scanner* scanner) {
  return storage_offset(scanner, scanner->carried.filled);
}

// Every pointer into the storage that may be in use, as offsets and back.
struct StoragePointers {
  ptrdiff_t position;
  ptrdiff_t match_start;
  ptrdiff_t last_accepting;
};

StoragePointers save_pointers(const Scanner* scanner, const char* storage) {
  return {scanner->position - storage, scanner->match_start - storage,
          scanner->last_accepting_position != nullptr ? scanner->last_accepting_position - storage
                                                      : -1};
}

void restore_pointers(Scanner* scanner, const StoragePointers& saved, char* storage) {
  scanner->position = storage + saved.position;
  scanner->match_start = storage + saved.match_start;
  if (saved.last_accepting >= 0) scanner->last_accepting_position = storage + saved.last_accepting;
  current_buffer(scanner)->position = scanner->position;
}

// Gives the storage room for `capacity` bytes of text, keeping its bytes,
// its memo and their stops. Where the memo cannot come along it is dropped.
void enlarge_window(InputBuffer* buffer, int64_t capacity, Scanner* scanner) {
  if (capacity <= buffer->capacity) return;
  int64_t wanted = std::max<int64_t>(capacity, int64_t{buffer->capacity} * 2);
  if (wanted > INT32_MAX - 2) wanted = capacity;
  if (wanted > INT32_MAX - 2) scanner_fatal_error(msg_buffer_overflow, scanner);
  const StoragePointers saved = save_pointers(scanner, buffer->storage);
  auto* grown =
      static_cast<char*>(yy_realloc(buffer->storage, static_cast<size_t>(wanted) + 2, scanner));
  if (grown == nullptr) scanner_fatal_error(msg_buffer_overflow, scanner);
  buffer->storage = grown;
  restore_pointers(scanner, saved, grown);
  drop_trail_marks(buffer, scanner);
  const size_t entries = memo_entries(static_cast<int32_t>(wanted));
  const size_t old_entries = memo_entries(buffer->capacity);
  buffer->capacity = static_cast<int32_t>(wanted);
  if (buffer->memo == nullptr) return;
  auto* memo =
      static_cast<uint16_t*>(yy_realloc(buffer->memo, entries * memo_entry_bytes, scanner));
  if (memo == nullptr) {
    yy_free(buffer->memo, scanner);
    buffer->memo = nullptr;
    buffer->stops = nullptr;
    buffer->memo_marked_end = 0;
    return;
  }
  buffer->memo = memo;
  buffer->stops = stops_after(memo, entries);
  std::memmove(buffer->stops, stops_after(memo, old_entries), old_entries * sizeof(int32_t));
  std::memset(memo + old_entries, 0, (entries - old_entries) * sizeof(uint16_t));
}

// Makes the storage hold the host's bytes up to storage offset `need` (or
// the whole text, its NUL included, where it ends before), with two NUL
// bytes after what it holds. Each host byte is copied once.
void fill_window(Scanner* scanner, int32_t need) {
  CarriedText& carried = scanner->carried;
  InputBuffer* buffer = current_buffer(scanner);
  const int32_t have = filled_offset(scanner);
  if (need <= have || carried.text_length >= 0) return;
  // Ahead of the need as far as the storage has room, within a step.
  const int64_t until = std::max<int64_t>(
      need, std::min<int64_t>(buffer->capacity, int64_t{have} + carried_fill_step));
  enlarge_window(buffer, until, scanner);
  const auto wanted = static_cast<size_t>(until - have);
  const char* from = carried.host + carried.filled;
  const size_t found = strnlen(from, wanted);
  char* into = buffer->storage + have;
  std::memcpy(into, from, found);
  size_t taken = found;
  if (found < wanted) {  // the NUL, copied as the text's last byte
    carried.text_length = carried.filled + static_cast<int64_t>(found);
    into[found] = '\0';
    ++taken;
  }
  carried.filled += static_cast<int64_t>(taken);
  const int32_t end = filled_offset(scanner);
  if (end + 2 <= buffer->capacity + 2) {
    buffer->storage[end] = '\0';
    if (end + 1 <= buffer->capacity + 1) buffer->storage[end + 1] = '\0';
  }
}

void place_sentinels(Scanner* scanner) {
  CarriedText& carried = scanner->carried;
  InputBuffer* buffer = current_buffer(scanner);
  const int32_t end = scanner->byte_count;
  fill_window(scanner, end + 2);
  char* at = buffer->storage + end;
  carried.under_sentinels[0] = at[0];
  carried.under_sentinels[1] = at[1];
  at[0] = '\0';
  at[1] = '\0';
}

void lift_sentinels(Scanner* scanner) {
  char* at = current_buffer(scanner)->storage + scanner->byte_count;
  at[0] = scanner->carried.under_sentinels[0];
  at[1] = scanner->carried.under_sentinels[1];
}

void set_delivered_end(Scanner* scanner, int32_t end) {
  CarriedText& carried = scanner->carried;
  InputBuffer* buffer = current_buffer(scanner);
  scanner->byte_count = end;
  buffer->count = end;
  carried.check_stops = buffer->status != buffer_eof_pending && end <= carried.horizon;
}

// The bytes the plain-text reader would deliver at the delivered end for a
// request of `request` bytes: as many as asked, the rest with its NUL where
// it fits, none once the NUL went out or before a scan that starts on it.
int32_t carried_delivery(Scanner* scanner, int32_t request, bool* ended) {
  CarriedText& carried = scanner->carried;
  const int64_t from = carried.window_at + scanner->byte_count;
  *ended = false;
  if (carried.ended) return 0;
  fill_window(scanner, scanner->byte_count + request + 2);
  if (carried.text_length >= 0) {
    if (from > carried.text_length) return 0;  // the scan starts past the NUL
    if (from == carried.scan_at && from == carried.text_length) {
      *ended = true;  // nothing is left of the text
      return 0;
    }
    const int64_t rest = carried.text_length + 1 - from;
    if (rest <= request) {
      *ended = true;
      return static_cast<int32_t>(rest);
    }
  }
  return request;
}

// One refill of the reference scanner at the delivered end, for the match
// at storage offset `match_at`: the room and request it would have, and the
// delivery. Returns the count; the owner is told of it if `tell`.
int32_t carried_read(Scanner* scanner, int32_t match_at, bool tell) {
  CarriedText& carried = scanner->carried;
  InputBuffer* buffer = current_buffer(scanner);
  const int32_t pending = scanner->byte_count - match_at;
  int32_t count = 0;
  bool ended = false;
  if (buffer->status != buffer_eof_pending) {
    const int32_t room = room_for_pending(buffer, pending, false, scanner);
    const int32_t request = room < max_read_request ? room : max_read_request;
    const int64_t from = carried.window_at + scanner->byte_count;
    count = carried_delivery(scanner, request, &ended);
    if (tell && (count > 0 || ended)) carried.delivered(scanner, from, count, ended);
    if (ended) carried.ended = true;
  }
  if (count == 0 && pending > 0) {
    buffer->status = buffer_eof_pending;
    carried.horizon = walk_runs_to_end;
  }
  scanner->buffer_start_at = match_at;
  set_delivered_end(scanner, scanner->byte_count + count);
  return count;
}

// Knowledge of the bytes from storage offset `to` on only: what the memo
// knew at offsets from `from` up to `to` is dropped, and every run or
// lasting failure that began before `to` now begins there.
void forget_before(Scanner* scanner, int32_t from, int32_t to) {
  InputBuffer* buffer = current_buffer(scanner);
  if (buffer->memo != nullptr) {
    const int32_t end = std::min(to, buffer->memo_marked_end);
    if (end > from)
      std::memset(buffer->memo + from, 0, static_cast<size_t>(end - from) * sizeof(uint16_t));
  }
  for (uint64_t noted = scanner->caches.runs_noted; noted != 0; noted &= noted - 1) {
    const int index = std::countr_zero(noted);
    LoopRun& run = scanner->caches.loop_runs[index];
    if (run.epoch != scanner->caches.loop_epoch || run.from >= to) continue;
    if (run.to < to) {
      run.epoch = 0;
      scanner->caches.runs_noted &= ~(uint64_t{1} << index);
    } else {
      run.from = to;
    }
  }
  for (LoopFailure& failure : scanner->caches.loop_failures) {
    if (failure.epoch == scanner->caches.failure_epoch && failure.from < to) failure.from = to;
  }
  QuietRun& quiet = scanner->caches.quiet_run;
  if (quiet.epoch == scanner->caches.loop_epoch && quiet.from < to) {
    if (quiet.to <= to) {
      quiet.epoch = 0;
    } else {
      quiet.from = to;
      quiet.tail = std::max(quiet.tail, to);
    }
  }
}

// Drops the storage's first `by` bytes, which no scan reads again, and
// moves everything known about the rest along with them.
void shift_window(Scanner* scanner, int32_t by) {
  CarriedText& carried = scanner->carried;
  InputBuffer* buffer = current_buffer(scanner);
  // The memo before `by` goes with its bytes: only the runs need moving.
  forget_before(scanner, by, by);
  const int32_t end = filled_offset(scanner);
  std::memmove(buffer->storage, buffer->storage + by, static_cast<size_t>(end - by) + 2);
  if (buffer->memo != nullptr) {
    const int32_t marked = buffer->memo_marked_end;
    if (marked > by) {
      const auto moved = static_cast<size_t>(marked - by);
      std::memmove(buffer->memo, buffer->memo + by, moved * sizeof(uint16_t));
      std::memmove(buffer->stops, buffer->stops + by, moved * sizeof(int32_t));
      for (size_t i = 0; i < moved; ++i) {
        if (buffer->memo[i] != 0 && buffer->stops[i] != walk_runs_to_end) buffer->stops[i] -= by;
      }
      std::memset(buffer->memo + moved, 0, static_cast<size_t>(by) * sizeof(uint16_t));
      buffer->memo_marked_end = marked - by;
    } else {
      std::memset(buffer->memo, 0, static_cast<size_t>(std::max(marked, 0)) * sizeof(uint16_t));
      buffer->memo_marked_end = 0;
    }
  }
  for (LoopRun& run : scanner->caches.loop_runs) {
    if (run.epoch != scanner->caches.loop_epoch) continue;
    run.from -= by;
    run.to -= by;
    if (run.fails && run.stop != walk_runs_to_end) run.stop -= by;
  }
  for (LoopFailure& failure : scanner->caches.loop_failures) {
    if (failure.epoch == scanner->caches.failure_epoch) failure.from -= by;
  }
  QuietRun& quiet = scanner->caches.quiet_run;
  if (quiet.epoch == scanner->caches.loop_epoch) {
    quiet.from -= by;
    quiet.to -= by;
    quiet.end -= by;
    quiet.tail -= by;
    if (quiet.stop != walk_runs_to_end) quiet.stop -= by;
  }
  scanner->caches.trail.id = 0;
  if (carried.horizon != walk_runs_to_end) carried.horizon = std::max(carried.horizon - by, 0);
  carried.window_at += by;
}

}  // namespace

void carry_text_begin(const char* text, CarriedDelivery delivered, Scanner* scanner) {
  CarriedText& carried = scanner->carried;
  carried = CarriedText{};
  carried.host = text;
  carried.delivered = delivered;
  carried.window_at = -1;  // set up by the first scan
  carried.text_length = -1;
}

void carry_scan_begin(int64_t at, Scanner* scanner) { scanner->carried.scan_at = at; }

void carry_scan_setup(Scanner* scanner) {
  CarriedText& carried = scanner->carried;
  InputBuffer* buffer = current_buffer(scanner);
  if (carried.window_at < 0) {
    // The first scan of the call: the buffer was emptied, its memo holds
    // entries up to its marked end at most.
    if (buffer->memo != nullptr && buffer->memo_marked_end > 0) {
      std::memset(buffer->memo, 0, static_cast<size_t>(buffer->memo_marked_end) * sizeof(uint16_t));
    }
    buffer->memo_marked_end = 0;
    forget_buffered_bytes(scanner);
    carried.window_at = carried.scan_at;
    carried.filled = carried.scan_at;
    carried.horizon = 0;
    buffer->storage[0] = '\0';
    buffer->storage[1] = '\0';
  } else {
    int32_t at = storage_offset(scanner, carried.scan_at);
    if (carried.changed_from < carried.changed_to) {
      // No walk starts before the scan, so the memo there is never asked.
      forget_before(scanner, std::max(at, carried.changed_from), carried.changed_to);
      scanner->caches.changed_end = 0;
      carried.changed_from = carried.changed_to = 0;
    }
    // The bytes before the scan are read no more. Dropping them once they
    // fill most of the storage moves the rest seldom.
    if (at > buffer->capacity - buffer->capacity / 4 && at <= filled_offset(scanner)) {
      shift_window(scanner, at);
      at = 0;
    }
  }
  const int32_t at = storage_offset(scanner, carried.scan_at);
  carried.ended = false;
  carried.changed_from = INT32_MAX;
  carried.changed_to = 0;
  buffer->status = buffer_new;
  scanner->buffer_start_at = at;
  set_delivered_end(scanner, at);
  place_sentinels(scanner);
  char* start = buffer->storage + at;
  buffer->position = start;
  scanner->position = start;
  scanner->match_start = start;
  scanner->held_byte = '\0';
}

void carry_scan_end(Scanner* scanner) {
  CarriedText& carried = scanner->carried;
  InputBuffer* buffer = current_buffer(scanner);
  if (buffer == nullptr || carried.window_at < 0) return;
  *scanner->position = scanner->held_byte;
  lift_sentinels(scanner);
  // Every stop and run end that this scan noted lies in what it delivered
  // (a walk that ran on to the end of the text made the horizon the end).
  if (carried.horizon != walk_runs_to_end && scanner->byte_count > carried.horizon)
    carried.horizon = scanner->byte_count;
  if (carried.changed_from < carried.changed_to) {
    // The reference scanner reads these bytes afresh from the host.
    const int32_t have = filled_offset(scanner);
    const int32_t to = std::min(carried.changed_to, have);
    if (to > carried.changed_from) {
      std::memcpy(buffer->storage + carried.changed_from,
                  carried.host + carried.window_at + carried.changed_from,
                  static_cast<size_t>(to - carried.changed_from));
    }
    if (carried.changed_to > have) {
      std::memset(buffer->storage + std::max(have, carried.changed_from), 0,
                  static_cast<size_t>(carried.changed_to - std::max(have, carried.changed_from)));
    }
  }
}

void carry_text_end(Scanner* scanner) {
  InputBuffer* buffer = current_buffer(scanner);
  // Nothing of the carried text may steer the scans through the reader.
  scanner->carried = CarriedText{};
  if (buffer == nullptr) return;
  if (buffer->memo != nullptr && buffer->memo_marked_end > 0) {
    std::memset(buffer->memo, 0, static_cast<size_t>(buffer->memo_marked_end) * sizeof(uint16_t));
  }
  buffer->memo_marked_end = 0;
  buffer_flush(buffer, scanner);
}

static int32_t carried_refill(Scanner* scanner) {
  InputBuffer* buffer = current_buffer(scanner);
  const auto match_at = static_cast<int32_t>(scanner->match_start - buffer->storage);
  const int32_t pending = static_cast<int32_t>(scanner->position - scanner->match_start) - 1;
  lift_sentinels(scanner);
  const int32_t count = carried_read(scanner, match_at, true);
  place_sentinels(scanner);
  scanner->match_start = buffer->storage + match_at;
  if (count > 0) return refill_continue;
  if (pending > 0) return refill_last_match;
  // The reference scanner empties its buffer here; the next scan of the
  // call sets up its own start.
  buffer->status = buffer_new;
  return refill_end_of_input;
}

void carry_reads_through(int32_t stop, Scanner* scanner) {
  InputBuffer* buffer = current_buffer(scanner);
  const auto match_at = static_cast<int32_t>(scanner->match_start - buffer->storage);
  if (buffer->status == buffer_eof_pending || scanner->byte_count <= match_at) return;
  if (stop != walk_runs_to_end && stop < scanner->byte_count) return;
  CarriedText& carried = scanner->carried;
  lift_sentinels(scanner);
  const int64_t first = carried.window_at + scanner->byte_count;
  // The owner hears of the reads as one: nothing looks between them.
  bool delivered = false;
  while (buffer->status != buffer_eof_pending &&
         (stop == walk_runs_to_end || scanner->byte_count <= stop)) {
    const int32_t pending = scanner->byte_count - match_at;
    const int32_t room = buffer->size - pending - 1;
    // Reads of the largest request, while the room, the text and the need
    // last, go in one step.
    if (room >= 2 * max_read_request && !carried.ended) {
      int64_t reads = (room - max_read_request) / max_read_request;
      if (stop != walk_runs_to_end)
        reads = std::min<int64_t>(reads, (stop - scanner->byte_count) / max_read_request);
      fill_window(scanner,
                  static_cast<int32_t>(scanner->byte_count + reads * max_read_request + 2));
      if (carried.text_length >= 0) {
        const int64_t rest = carried.text_length + 1 - (carried.window_at + scanner->byte_count);
        reads = std::min<int64_t>(reads, (rest - 1) / max_read_request);
      }
      if (reads > 0) {
        scanner->buffer_start_at = match_at;
        set_delivered_end(scanner,
                          static_cast<int32_t>(scanner->byte_count + reads * max_read_request));
        delivered = true;
        continue;
      }
    }
    if (carried_read(scanner, match_at, false) > 0) delivered = true;
  }
  if (delivered) {
    const int64_t last = carried.window_at + scanner->byte_count;
    carried.delivered(scanner, first, static_cast<int32_t>(last - first), carried.ended);
  }
  place_sentinels(scanner);
  scanner->match_start = buffer->storage + match_at;
}
