// The recovery point: a fatal error anywhere under guarded_call prints its
// message once, ends the body there and makes the call return 99.
#include <gtest/gtest.h>

#include <string>

#include "api/internals.h"
#include "api/segmenter.h"
#include "scanner/messages.h"
#include "tests/support/driver_helpers.h"
#include "tests/support/run_program.h"

namespace {

struct Body {
  const char* message;   // raised by the body, or null for a body that returns
  bool went_on = false;  // the body ran past the error
};

void run_body(Segmenter* segmenter, void* context) {
  auto* body = static_cast<Body*>(context);
  if (body->message != nullptr) scanner_fatal_error(body->message, segmenter->scanner);
  body->went_on = true;
}

class RecoveryTest : public testing::Test {
 protected:
  void SetUp() override {
    segmenter_ = init_segmenter(1, 0, 0, nullptr);
    ASSERT_NE(segmenter_, nullptr);
  }
  void TearDown() override { deinit_segmenter(segmenter_); }
  Segmenter* segmenter_ = nullptr;
};

TEST_F(RecoveryTest, EveryMessageIsPrintedOnceAndEndsTheBodyWith99) {
  const char* const messages[] = {
      msg_create_buffer, msg_ensure_stack, msg_eob_missed, msg_buffer_overflow,
      msg_next_buffer,   msg_no_action,    msg_jammed,
  };
  for (const char* message : messages) {
    SCOPED_TRACE(message);
    Body body{message};
    testing::internal::CaptureStderr();
    EXPECT_EQ(guarded_call(segmenter_, run_body, &body), 99);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), handler_output(message));
    EXPECT_FALSE(body.went_on);
    EXPECT_EQ(segmenter_->recovery_point.armed, 0);
  }
}

TEST_F(RecoveryTest, ABodyThatReturnsGives0) {
  Body body{nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(guarded_call(segmenter_, run_body, &body), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(body.went_on);
}

// The messages are the system's own text: hosts match on them.
TEST(FatalMessages, AreVerbatim) {
  EXPECT_STREQ(msg_create_buffer, "out of dynamic memory in yy_create_buffer()");
  EXPECT_STREQ(msg_ensure_stack, "out of dynamic memory in yyensure_buffer_stack()");
  EXPECT_STREQ(msg_eob_missed, "fatal flex scanner internal error--end of buffer missed");
  EXPECT_STREQ(msg_buffer_overflow, "fatal error - scanner input buffer overflow");
  EXPECT_STREQ(msg_next_buffer, "out of dynamic memory in yy_get_next_buffer()");
  EXPECT_STREQ(msg_no_action, "fatal flex scanner internal error--no action found");
  EXPECT_STREQ(msg_jammed, "flex scanner jammed");
}

// Only a library fault could raise one outside a scan; it must not unwind
// into the host.
TEST_F(RecoveryTest, AFatalErrorOutsideARecoveryPointAborts) {
  // "threadsafe" starts the test program again, which only works where it
  // starts without an emulator; the forking style needs no new program.
  GTEST_FLAG_SET(death_test_style, programs_start_directly() ? "threadsafe" : "fast");
  EXPECT_DEATH(scanner_fatal_error(msg_jammed, segmenter_->scanner),
               "Custom error handler invoked: flex scanner jammed");
}

}  // namespace
