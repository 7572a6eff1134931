// The Scanner's life and its one input buffer: creation, emptying, deletion,
// the buffer stack, and the out-of-memory paths of each, without leaks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "api/internals.h"
#include "api/segmenter.h"
#include "scanner/messages.h"
#include "scanner/scanner.h"
#include "tests/support/driver_helpers.h"
#include "tests/support/failing_alloc.h"

namespace {

using Step = void (*)(Scanner* scanner);

// Runs `step` on the handle's scanner under the recovery point.
int32_t run_guarded(Segmenter* segmenter, Step step) {
  return guarded_call(
      segmenter, [](Segmenter* s, void* context) { reinterpret_cast<Step>(context)(s->scanner); },
      reinterpret_cast<void*>(step));
}

class BufferTest : public testing::Test {
 protected:
  void SetUp() override {
    live_before_ = live_allocations();
    segmenter_ = init_segmenter(1, 0, 0, nullptr);
    ASSERT_NE(segmenter_, nullptr);
  }
  void TearDown() override {
    deinit_segmenter(segmenter_);
    EXPECT_EQ(live_allocations(), live_before_);
  }
  Scanner* scanner() { return segmenter_->scanner; }

  Segmenter* segmenter_ = nullptr;
  long live_before_ = 0;
};

bool is_empty(const InputBuffer* buffer) {
  return buffer->count == 0 && buffer->storage[0] == '\0' && buffer->storage[1] == '\0' &&
         buffer->position == buffer->storage && buffer->status == buffer_new;
}

TEST(ScannerCreate, StartsWithNothingAndReportsExhaustedMemoryAsNull) {
  const long before = live_allocations();
  Scanner* scanner = scanner_create();
  ASSERT_NE(scanner, nullptr);
  EXPECT_EQ(scanner->buffer_stack, nullptr);
  EXPECT_EQ(current_buffer(scanner), nullptr);
  EXPECT_EQ(scanner->initialised, 0);
  EXPECT_EQ(scanner->start_state, 0);
  EXPECT_EQ(scanner_get_extra(scanner), nullptr);
  int owner = 0;
  scanner_set_extra(&owner, scanner);
  EXPECT_EQ(scanner_get_extra(scanner), &owner);
  EXPECT_EQ(scanner_destroy(scanner), 0);
  EXPECT_EQ(live_allocations(), before);

  ScopedAllocationFailure failure(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(scanner_create(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no handler for this one
}

TEST_F(BufferTest, RestartInputCreatesOneStandardBufferAndEmptiesItLater) {
  ASSERT_EQ(run_guarded(segmenter_, restart_input), 0);
  InputBuffer* buffer = current_buffer(scanner());
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->size, input_buffer_size);
  EXPECT_EQ(buffer->owned, 1);
  EXPECT_TRUE(is_empty(buffer));
  EXPECT_EQ(scanner()->stack_capacity, 1u);
  EXPECT_EQ(scanner()->stack_top, 0u);
  // The scanner holds the buffer's state.
  EXPECT_EQ(scanner()->position, buffer->storage);
  EXPECT_EQ(scanner()->match_start, buffer->storage);
  EXPECT_EQ(scanner()->byte_count, 0);

  // Again: the same buffer, emptied, and no new allocation.
  buffer->storage[0] = 'x';
  buffer->count = 1;
  buffer->status = buffer_eof_pending;
  reset_allocation_counts();
  ASSERT_EQ(run_guarded(segmenter_, restart_input), 0);
  EXPECT_EQ(current_buffer(scanner()), buffer);
  EXPECT_TRUE(is_empty(buffer));
  EXPECT_EQ(allocation_requests(), 0);
}

TEST_F(BufferTest, FlushLoadsTheStateOnlyOfTheCurrentBuffer) {
  buffer_flush(nullptr, scanner());  // no buffer: nothing
  reset_scanner_input(segmenter_);   // likewise through the driver's helper
  EXPECT_EQ(current_buffer(scanner()), nullptr);

  ASSERT_EQ(run_guarded(segmenter_, restart_input), 0);
  InputBuffer* current = current_buffer(scanner());
  InputBuffer* other = nullptr;
  ASSERT_EQ(guarded_call(
                segmenter_,
                [](Segmenter* s, void* out) {
                  *static_cast<InputBuffer**>(out) = yy_create_buffer(64, s->scanner);
                },
                &other),
            0);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->size, 64);
  EXPECT_TRUE(is_empty(other));

  char* position = current->storage + 3;
  scanner()->position = position;
  other->storage[0] = 'x';
  buffer_flush(other, scanner());
  EXPECT_TRUE(is_empty(other));
  EXPECT_EQ(scanner()->position, position);  // not the current buffer

  current->storage[0] = 'y';
  buffer_flush(current, scanner());
  EXPECT_TRUE(is_empty(current));
  EXPECT_EQ(scanner()->position, current->storage);
  EXPECT_EQ(scanner()->held_byte, '\0');

  buffer_delete(other, scanner());
  EXPECT_EQ(current_buffer(scanner()), current);
  buffer_delete(nullptr, scanner());
  buffer_delete(current, scanner());
  EXPECT_EQ(current_buffer(scanner()), nullptr);
}

TEST_F(BufferTest, TheStackStartsWithOneEntryAndGrowsByEight) {
  ASSERT_EQ(run_guarded(segmenter_, yyensure_buffer_stack), 0);
  EXPECT_EQ(scanner()->stack_capacity, 1u);
  EXPECT_EQ(scanner()->buffer_stack[0], nullptr);
  // The top entry is the last one: the next call makes room.
  ASSERT_EQ(run_guarded(segmenter_, yyensure_buffer_stack), 0);
  EXPECT_EQ(scanner()->stack_capacity, 1u + buffer_stack_growth);
  EXPECT_EQ(scanner()->stack_top, 0u);
  for (uint32_t i = 0; i < scanner()->stack_capacity; ++i)
    EXPECT_EQ(scanner()->buffer_stack[i], nullptr);
  // With room above the top, nothing changes.
  reset_allocation_counts();
  ASSERT_EQ(run_guarded(segmenter_, yyensure_buffer_stack), 0);
  EXPECT_EQ(allocation_requests(), 0);
}

// Each allocation of the set-up, failed in turn: its message, a 99, nothing
// leaked (checked in TearDown) and a scanner that can be set up afterwards.
TEST_F(BufferTest, EachFailedAllocationOfTheSetUpIsFatal) {
  struct Case {
    int line;
    int fail_at;
    const char* message;
  };
  const Case cases[] = {
      {__LINE__, 1, msg_ensure_stack},
      {__LINE__, 2, msg_create_buffer},  // the record
      {__LINE__, 3, msg_create_buffer},  // its storage
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int32_t result = 0;
    EXPECT_EQ(
        stderr_with_failure(c.fail_at, [&] { result = run_guarded(segmenter_, restart_input); }),
        handler_output(c.message));
    EXPECT_EQ(result, 99);
    EXPECT_EQ(current_buffer(scanner()), nullptr);
  }
  // On the stack that the failures left, the buffer comes now.
  ASSERT_EQ(run_guarded(segmenter_, restart_input), 0);
  EXPECT_NE(current_buffer(scanner()), nullptr);
}

TEST_F(BufferTest, AFailedStackEnlargementKeepsTheStack) {
  ASSERT_EQ(run_guarded(segmenter_, yyensure_buffer_stack), 0);
  InputBuffer** stack = scanner()->buffer_stack;
  EXPECT_EQ(stderr_with_failure(
                1, [&] { EXPECT_EQ(run_guarded(segmenter_, yyensure_buffer_stack), 99); }),
            handler_output(msg_ensure_stack));
  EXPECT_EQ(scanner()->buffer_stack, stack);
  EXPECT_EQ(scanner()->stack_capacity, 1u);
}

// A fatal error writes its message and then leaves by the owner's handler,
// which gets the owner; without a handler, or when the handler returns, the
// process aborts. The scanner knows nothing else of its owner.
struct Unwound {
  void* owner;
};
void unwind_with_owner(void* owner) { throw Unwound{owner}; }
void return_from_handler(void*) { std::fputs("the handler returned\n", stderr); }

TEST(ScannerFatalError, LeavesByTheOwnersHandlerAndAbortsWithoutOne) {
  Scanner* scanner = scanner_create();
  ASSERT_NE(scanner, nullptr);
  int owner = 0;
  scanner_set_extra(&owner, scanner);
  scanner_set_fatal_handler(unwind_with_owner, scanner);
  testing::internal::CaptureStderr();
  void* seen = nullptr;
  try {
    scanner_fatal_error(msg_jammed, scanner);
  } catch (const Unwound& unwound) {
    seen = unwound.owner;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), handler_output(msg_jammed));
  EXPECT_EQ(seen, &owner);

  scanner_set_fatal_handler(return_from_handler, scanner);
  EXPECT_DEATH(scanner_fatal_error(msg_jammed, scanner),
               "Custom error handler invoked: flex scanner jammed\nthe handler returned");
  scanner_set_fatal_handler(nullptr, scanner);
  EXPECT_DEATH(scanner_fatal_error(msg_jammed, scanner), "flex scanner jammed");
  scanner_destroy(scanner);
}

// Without a reader the input has ended at once.
TEST(ScannerRefill, WithoutAReaderTheInputHasEnded) {
  Scanner* scanner = scanner_create();
  ASSERT_NE(scanner, nullptr);
  restart_input(scanner);
  scanner->position = scanner->match_start + 1;  // past the NUL sentinel
  EXPECT_EQ(yy_get_next_buffer(scanner), refill_end_of_input);
  EXPECT_EQ(scanner->byte_count, 0);
  scanner_destroy(scanner);
}

}  // namespace
