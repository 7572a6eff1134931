// Scanner instances, their input buffer, the refill through the owner's
// InputReader and the fatal-error exit. The matching step that drives the
// refill is in rules/match.cc.
#include "scanner/scanner.h"

#include <algorithm>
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
  scanner->loop_epoch = 1;
  scanner->failure_epoch = 1;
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

// The memo follows the storage's size, emptied: what it knew was about
// bytes at their old places. It only saves work, so where it cannot be had
// the matching step goes on without it.
static void resize_memo(InputBuffer* buffer, Scanner* scanner) {
  const size_t bytes = (static_cast<size_t>(buffer->size) + 2) * sizeof(uint16_t);
  if (buffer->memo != nullptr) yy_free(buffer->memo, scanner);
  buffer->memo = static_cast<uint16_t*>(yy_alloc(bytes, scanner));
  if (buffer->memo != nullptr) std::memset(buffer->memo, 0, bytes);
  buffer->memo_marked_end = 0;
}

// What the matching step found about the buffered bytes no longer holds.
static void forget_buffered_bytes(Scanner* scanner) {
  ++scanner->loop_epoch;
  ++scanner->failure_epoch;
  scanner->changed_end = 0;
  scanner->silent_refill_at = 0;
}

InputBuffer* yy_create_buffer(int32_t size, Scanner* scanner) {
  auto* buffer = static_cast<InputBuffer*>(yy_alloc(sizeof(InputBuffer), scanner));
  if (buffer == nullptr) scanner_fatal_error(msg_create_buffer, scanner);
  buffer->size = size;
  buffer->storage = static_cast<char*>(yy_alloc(static_cast<size_t>(size) + 2, scanner));
  if (buffer->storage == nullptr) {
    // The record would be lost on the way to the recovery point.
    yy_free(buffer, scanner);
    scanner_fatal_error(msg_create_buffer, scanner);
  }
  buffer->owned = 1;
  buffer->memo = nullptr;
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
static void grow_storage(InputBuffer* buffer, int64_t text_size, const char* message,
                         Scanner* scanner) {
  auto* grown =
      static_cast<char*>(yy_realloc(buffer->storage, static_cast<size_t>(text_size) + 2, scanner));
  if (grown == nullptr) scanner_fatal_error(message, scanner);
  buffer->storage = grown;
  buffer->size = static_cast<int32_t>(text_size);
  resize_memo(buffer, scanner);
}

// The pending bytes of the match so far move to the start of the storage,
// then the reader fills the room after them. While a single match fills the
// whole buffer, the buffer doubles; a failed enlargement keeps the old
// storage, so emptying the buffer afterwards and the next scan still work.
int32_t yy_get_next_buffer(Scanner* scanner) {
  InputBuffer* buffer = current_buffer(scanner);
  char* storage = buffer->storage;
  if (scanner->position > storage + scanner->byte_count + 1)
    scanner_fatal_error(msg_eob_missed, scanner);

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
    int32_t room = buffer->size - pending - 1;
    while (room <= 0) {
      const int32_t offset = static_cast<int32_t>(scanner->position - buffer->storage);
      // Past 1 GiB the buffer grows by an eighth instead of doubling, until
      // the size would no longer fit.
      int64_t new_size = int64_t{buffer->size} * 2;
      if (new_size > INT32_MAX) new_size = buffer->size + buffer->size / 8;
      if (new_size > INT32_MAX - 2) scanner_fatal_error(msg_buffer_overflow, scanner);
      grow_storage(buffer, new_size, msg_buffer_overflow, scanner);
      scanner->position = buffer->storage + offset;
      room = buffer->size - pending - 1;
    }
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

void match_text_changing(Scanner* scanner) {
  InputBuffer* buffer = current_buffer(scanner);
  ++scanner->loop_epoch;
  if (buffer == nullptr) return;
  // The action sees the match NUL-terminated; it may write up to that NUL.
  const ptrdiff_t from = scanner->match_start - buffer->storage;
  const auto changed = static_cast<int32_t>(from + scanner->match_length + 1);
  if (changed > scanner->changed_end) scanner->changed_end = changed;
  if (buffer->memo == nullptr) return;
  const ptrdiff_t to = std::min<ptrdiff_t>(changed, buffer->memo_marked_end);
  if (to > from)
    std::memset(buffer->memo + from, 0, static_cast<size_t>(to - from) * sizeof(uint16_t));
}
