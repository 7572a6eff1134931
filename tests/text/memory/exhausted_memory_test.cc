// The text library when memory runs out anywhere below its interface (its
// own buffers, the scanner, the tokenizer): every call gives its whole
// result or SEGTEXT_NO_MEMORY, never fewer sentences, and leaks nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/c_alloc/c_alloc.h"
#include "tests/text/text_helpers.h"

namespace {

using text_test::Spans;

// The callback must not allocate under the watch: the spans have room.
struct Room {
  Spans spans;
  Room() { spans.reserve(1000); }
};

int keep(void* data, int64_t start, int64_t end) {
  static_cast<Room*>(data)->spans.emplace_back(start, end);
  return 0;
}

std::string text() {
  std::string out;
  for (int k = 0; k < 30; ++k)
    out += "He left. Then Mr. Smith came\xe2\x80\xa6 Caf\xc3\xa9 au lait? Yes.\n\n";
  return out;
}

// Fails each request the call makes, one after the other.
template <typename Call>
void fail_each_request(const Spans& expected, Call call) {
  int requests = 0;
  {
    Room room;
    const c_alloc::Watch watch;
    EXPECT_EQ(call(&room), SEGTEXT_OK);
    requests = watch.figures().requests;
    EXPECT_EQ(room.spans, expected);
  }
  ASSERT_GT(requests, 0);
  int failed = 0;
  for (int n = 1; n <= requests; ++n) {
    SCOPED_TRACE(n);
    Room room;
    int32_t status = 0;
    {
      const c_alloc::Watch watch(n);
      status = call(&room);
    }
    if (status == SEGTEXT_NO_MEMORY) {
      ++failed;
      // What came before the failure is a beginning of the result.
      ASSERT_LE(room.spans.size(), expected.size());
      EXPECT_EQ(room.spans,
                Spans(expected.begin(), expected.begin() + static_cast<long>(room.spans.size())));
    } else {
      EXPECT_EQ(status, SEGTEXT_OK);
      EXPECT_EQ(room.spans, expected);
    }
  }
  EXPECT_GT(failed, 0);
}

TEST(ExhaustedMemory, WholeTextsGiveAllOrNoMemory) {
  const text_test::Language english("en");
  const segtext_options o = text_test::options();
  const std::string input = text();
  const Spans expected = text_test::segment(english.get(), input, o);
  ASSERT_EQ(expected.size(), 90u);
  const text_test::Segmenter segmenter(english.get(), o);
  fail_each_request(expected, [&](Room* room) {
    return segtext_segment(segmenter.get(), input.data(), input.size(), keep, room, nullptr);
  });
  // A fresh handle's first scan makes the scanner's buffers too.
  fail_each_request(expected, [&](Room* room) {
    segtext_segmenter* fresh = nullptr;
    int32_t status = segtext_segmenter_create(english.get(), &o, &fresh, nullptr);
    if (status == SEGTEXT_OK)
      status = segtext_segment(fresh, input.data(), input.size(), keep, room, nullptr);
    segtext_segmenter_destroy(fresh);
    return status;
  });
}

TEST(ExhaustedMemory, StreamsGiveAllOrNoMemory) {
  const text_test::Language english("en");
  const segtext_options o = text_test::options();
  const std::string input = text();
  const Spans expected = text_test::segment(english.get(), input, o);
  const text_test::Stream stream(english.get(), o);
  fail_each_request(expected, [&](Room* room) {
    segtext_stream_reset(stream.get());
    int32_t status = SEGTEXT_OK;
    for (size_t at = 0; at < input.size() && status == SEGTEXT_OK; at += 97) {
      const size_t piece = input.size() - at < 97 ? input.size() - at : 97;
      status = segtext_stream_feed(stream.get(), input.data() + at, piece, keep, room, nullptr);
    }
    if (status == SEGTEXT_OK) status = segtext_stream_finish(stream.get(), keep, room, nullptr);
    return status;
  });
}

}  // namespace
