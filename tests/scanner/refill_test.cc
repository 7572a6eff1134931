// The refill, driven directly as the matching step drives it when it runs
// into the sentinel: pending bytes, reader requests, buffer growth, the end
// of the input, and its fatal errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/internals.h"
#include "api/segmenter.h"
#include "scanner/messages.h"
#include "scanner/scanner.h"
#include "tests/support/driver_helpers.h"
#include "tests/support/failing_alloc.h"
#include "tests/support/reader_probe.h"

namespace {

std::string letters(size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i) text.push_back(static_cast<char>('a' + (i * 7) % 26));
  return text;
}

class RefillTest : public testing::Test {
 protected:
  void SetUp() override {
    live_before_ = live_allocations();
    segmenter_ = init_segmenter(1, 0, 0, nullptr);
    ASSERT_NE(segmenter_, nullptr);
    ASSERT_EQ(guarded_call(
                  segmenter_, [](Segmenter* s, void*) { restart_input(s->scanner); }, nullptr),
              0);
  }
  void TearDown() override {
    deinit_segmenter(segmenter_);
    EXPECT_EQ(live_allocations(), live_before_);
  }

  Scanner* scanner() { return segmenter_->scanner; }
  InputBuffer* buffer() { return current_buffer(scanner()); }
  std::string held() {
    return std::string(buffer()->storage, static_cast<size_t>(scanner()->byte_count));
  }

  // The matching step ran into the sentinel (and one byte past it) with a
  // match pending from `match_offset`. Returns the outcome, or 99 when the
  // refill ended in a fatal error.
  int32_t refill_from(int32_t match_offset) {
    scanner()->match_start = buffer()->storage + match_offset;
    scanner()->position = buffer()->storage + scanner()->byte_count + 1;
    return refill();
  }
  int32_t refill() {
    int32_t outcome = -1;
    const int32_t result = guarded_call(
        segmenter_,
        [](Segmenter* s, void* out) {
          *static_cast<int32_t*>(out) = yy_get_next_buffer(s->scanner);
        },
        &outcome);
    return result != 0 ? result : outcome;
  }
  bool sentinels_in_place() {
    const char* end = buffer()->storage + scanner()->byte_count;
    return end[0] == '\0' && end[1] == '\0' && buffer()->count == scanner()->byte_count;
  }

  Segmenter* segmenter_ = nullptr;
  long live_before_ = 0;
};

// A single match that fills the buffer doubles it, 16384 -> 32768 -> 65536,
// while every request stays at most 8192 and no pending byte is lost.
TEST_F(RefillTest, APendingMatchThatFillsTheBufferDoublesIt) {
  const std::string input = letters(70000);
  ReaderProbe probe = ReaderProbe::scripted(input);
  probe.install(segmenter_);
  struct Step {
    int32_t request;
    int32_t size_after;
  };
  const Step steps[] = {
      {8192, 16384}, {8191, 16384}, {8192, 32768}, {8192, 32768}, {8192, 65536}, {8192, 65536},
  };
  size_t call = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(call);
    const int32_t offset = scanner()->byte_count + 1;
    EXPECT_EQ(refill_from(0), refill_continue);
    ASSERT_EQ(probe.calls().size(), call + 1);
    EXPECT_EQ(probe.calls()[call].request, step.request);
    EXPECT_EQ(buffer()->size, step.size_after);
    EXPECT_EQ(held(), input.substr(0, held().size()));
    EXPECT_TRUE(sentinels_in_place());
    EXPECT_EQ(scanner()->match_start, buffer()->storage);
    // The position moved with the storage, at the same offset.
    EXPECT_EQ(scanner()->position, buffer()->storage + offset);
    ++call;
  }
  EXPECT_EQ(last_realloc_size(), static_cast<size_t>(65536 + 2));
  EXPECT_EQ(scanner()->byte_count, 8192 + 8191 + 4 * 8192);
}

TEST_F(RefillTest, PendingBytesMoveToTheStartBeforeTheNewOnes) {
  ReaderProbe probe = ReaderProbe::scripted("hello worldly", {11});
  probe.install(segmenter_);
  EXPECT_EQ(refill_from(0), refill_continue);
  EXPECT_EQ(held(), "hello world");
  EXPECT_EQ(refill_from(6), refill_continue);  // "world" pending
  EXPECT_EQ(held(), "worldly");
  EXPECT_EQ(probe.calls()[1].request, input_buffer_size - 5 - 1 < max_read_request
                                          ? input_buffer_size - 5 - 1
                                          : max_read_request);
  EXPECT_TRUE(sentinels_in_place());
}

// The end of the input: with nothing pending the buffer is emptied at once;
// with bytes pending they go on being matched and the reader rests for the
// rest of the scan.
TEST_F(RefillTest, TheEndOfTheInputWithAndWithoutPendingBytes) {
  ReaderProbe probe = ReaderProbe::scripted("hello world");
  probe.install(segmenter_);
  EXPECT_EQ(refill_from(0), refill_continue);
  EXPECT_EQ(refill_from(6), refill_last_match);
  EXPECT_EQ(buffer()->status, buffer_eof_pending);
  EXPECT_EQ(held(), "world");
  EXPECT_TRUE(sentinels_in_place());
  EXPECT_EQ(probe.calls().size(), 2u);

  EXPECT_EQ(refill_from(1), refill_last_match);  // "orld" still pending
  EXPECT_EQ(held(), "orld");
  EXPECT_EQ(refill_from(4), refill_end_of_input);
  EXPECT_EQ(probe.calls().size(), 2u);  // not asked again
  EXPECT_EQ(buffer()->status, buffer_new);
  EXPECT_EQ(scanner()->byte_count, 0);
  EXPECT_TRUE(sentinels_in_place());

  // Emptied, the buffer asks the reader again: a new scan.
  EXPECT_EQ(refill_from(0), refill_end_of_input);
  EXPECT_EQ(probe.calls().size(), 3u);
}

TEST_F(RefillTest, APositionPastTheSentinelIsAnInternalError) {
  ReaderProbe probe = ReaderProbe::scripted("abc");
  probe.install(segmenter_);
  ASSERT_EQ(refill_from(0), refill_continue);
  scanner()->match_start = buffer()->storage;
  scanner()->position = buffer()->storage + scanner()->byte_count + 2;
  testing::internal::CaptureStderr();
  EXPECT_EQ(refill(), 99);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), handler_output(msg_eob_missed));
  EXPECT_EQ(probe.calls().size(), 1u);
}

// A failed enlargement keeps the old storage: emptying it works, and the
// same handle scans the next text correctly.
TEST_F(RefillTest, AFailedEnlargementIsFatalAndLeavesAUsableBuffer) {
  const std::string input = letters(20000);
  ReaderProbe probe = ReaderProbe::scripted(input);
  probe.install(segmenter_);
  ASSERT_EQ(refill_from(0), refill_continue);
  ASSERT_EQ(refill_from(0), refill_continue);  // 16383 pending: the buffer is full
  char* storage = buffer()->storage;
  EXPECT_EQ(stderr_with_failure(1, [&] { EXPECT_EQ(refill_from(0), 99); }),
            handler_output(msg_buffer_overflow));
  EXPECT_EQ(probe.calls().size(), 2u);
  EXPECT_EQ(buffer()->storage, storage);
  EXPECT_EQ(buffer()->size, input_buffer_size);
  EXPECT_EQ(std::string(storage, 16383), input.substr(0, 16383));

  reset_scanner_input(segmenter_);
  expect_handle_scans(segmenter_);
}

// A reader that reports more than it was asked for: the storage grows to
// hold the count with half of it to spare.
TEST_F(RefillTest, AnOversizedDeliveryEnlargesTheBuffer) {
  ReaderProbe probe = ReaderProbe::scripted(letters(20000));
  probe.install(segmenter_);
  probe.claim_extra(8193);  // placed 8192, reports 16385: more than the buffer
  EXPECT_EQ(refill_from(0), refill_continue);
  EXPECT_EQ(scanner()->byte_count, 16385);
  EXPECT_EQ(last_realloc_size(), static_cast<size_t>(16385 + 16385 / 2));
  EXPECT_EQ(buffer()->size, 16385 + 16385 / 2 - 2);
  EXPECT_TRUE(sentinels_in_place());
}

// Three bytes reported into one byte of room: half the count would leave no
// room for the sentinels, so the storage gets just that room.
TEST_F(RefillTest, ASmallOversizedDeliveryStillGetsItsSentinels) {
  ReaderProbe probe = ReaderProbe::scripted(letters(20000), {8192, 8190});
  probe.install(segmenter_);
  ASSERT_EQ(refill_from(0), refill_continue);
  ASSERT_EQ(refill_from(0), refill_continue);  // 16382 pending
  probe.claim_extra(2);
  EXPECT_EQ(refill_from(0), refill_continue);
  EXPECT_EQ(probe.calls().back().request, 1);
  EXPECT_EQ(scanner()->byte_count, 16385);
  EXPECT_GE(buffer()->size, scanner()->byte_count);
  EXPECT_TRUE(sentinels_in_place());
}

TEST_F(RefillTest, AFailedEnlargementForAnOversizedDeliveryIsFatal) {
  ReaderProbe probe = ReaderProbe::scripted(letters(20000));
  probe.install(segmenter_);
  probe.claim_extra(8193);
  char* storage = buffer()->storage;
  EXPECT_EQ(stderr_with_failure(1, [&] { EXPECT_EQ(refill_from(0), 99); }),
            handler_output(msg_next_buffer));
  EXPECT_EQ(buffer()->storage, storage);
  reset_scanner_input(segmenter_);
  EXPECT_EQ(scanner()->byte_count, 0);
}

// Through whole scans: a NUL delivered inside the text lies within the byte
// count and is matched like any byte, and an emptied buffer refills at once.
TEST_F(RefillTest, ANulInsideTheTextIsNotTheEndOfTheBuffer) {
  for (int scan = 0; scan < 2; ++scan) {
    SCOPED_TRACE(scan);
    ReaderProbe probe = ReaderProbe::scripted(std::string("ab\0cd\0", 6));
    EXPECT_EQ(probe.run_scan(segmenter_), 0);
    EXPECT_EQ(segmenter_->length, 6);
    EXPECT_EQ(segmenter_->input_ended, 1);
    EXPECT_EQ(probe.calls().size(), 2u);
    EXPECT_EQ(probe.calls()[0].request, max_read_request);
    EXPECT_EQ(buffer()->status, buffer_new);
  }
}

}  // namespace
