// Handles and threads: one language serves handles on many threads; a
// handle in use refuses a second call, from another thread or from its own
// callback, and is never corrupted by it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/text/text_helpers.h"

namespace {

using text_test::Spans;

// The cut at 6000 counts bytes of UTF-8, not characters. A length that splits a character would
// leave invalid UTF-8 at the end, which options() asks the library to report as an error.
std::string prose() {
  return text_test::cp1252_to_utf8(text_test::file_bytes(SEG_SAMPLE_DIR "/sample-en.txt"))
      .substr(0, 6000);
}

TEST(Threads, OneLanguageServesHandlesOnManyThreads) {
  const text_test::Language english("en");
  const std::string text = prose();
  const Spans expected = text_test::segment(english.get(), text, text_test::options());
  // file_bytes gives an empty string for a file it can't open, and the comparisons below would
  // then hold for empty results. This bound rules that out.
  ASSERT_GT(expected.size(), 20u);
  // Sized before the threads start, so no element moves while a thread holds a reference to it.
  // Each thread writes only its own element, which needs no lock.
  std::vector<Spans> results(6);
  std::vector<std::thread> threads;
  for (Spans& result : results)
    threads.emplace_back([&] {
      // Made inside the thread, so the language is the only library object shared. The handle
      // serves three calls, and the last result is the one compared.
      const text_test::Segmenter segmenter(english.get(), text_test::options());
      for (int k = 0; k < 3; ++k) result = segmenter.segment(text);
    });
  for (std::thread& thread : threads) thread.join();
  for (const Spans& result : results) EXPECT_EQ(result, expected);
}

// A callback that holds the call until another thread has been refused.
struct Hold {
  // Set by the callback and awaited by the test's thread; `refused` goes the other way. The spans
  // are not atomic, so the test reads them only after joining the thread that fills them.
  std::atomic<bool> inside{false};
  std::atomic<bool> refused{false};
  Spans spans;
};

// The first span blocks here until `refused` is set. The flag stays set, so later spans pass
// straight through and the call runs to its end.
int hold_until_refused(void* data, int64_t start, int64_t end) {
  auto* hold = static_cast<Hold*>(data);
  hold->spans.emplace_back(start, end);
  hold->inside = true;
  while (!hold->refused) std::this_thread::yield();
  return 0;
}

TEST(Threads, AHandleInUseRefusesAnotherThreadsCall) {
  const text_test::Language english("en");
  const std::string text = prose();
  const Spans expected = text_test::segment(english.get(), text, text_test::options());
  const text_test::Segmenter segmenter(english.get(), text_test::options());
  const text_test::Stream stream(english.get(), text_test::options());
  Hold hold;
  std::thread first([&] {
    EXPECT_EQ(segtext_segment(segmenter.get(), text.data(), text.size(), hold_until_refused, &hold,
                              nullptr),
              SEGTEXT_OK);
  });
  while (!hold.inside) std::this_thread::yield();
  segtext_error error;
  Spans none;
  // The first thread is now inside its callback and can't leave before `refused` is set, so the
  // refusal doesn't depend on timing. The checks up to the join are EXPECTs: a failed ASSERT would
  // return with `first` still joinable, and its destructor would end the program.
  EXPECT_EQ(segtext_segment(segmenter.get(), "Hi. Bye.", 8, text_test::collect, &none, &error),
            SEGTEXT_BUSY);
  EXPECT_EQ(error.status, SEGTEXT_BUSY);
  size_t count = 0;
  EXPECT_EQ(segtext_segment_spans(segmenter.get(), "Hi.", 3, nullptr, 0, &count, nullptr),
            SEGTEXT_BUSY);
  EXPECT_TRUE(none.empty());
  hold.refused = true;
  first.join();
  EXPECT_EQ(hold.spans, expected);  // the held call went on undisturbed

  // Many threads on one handle and one stream: each call is whole or refused.
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int k = 0; k < 20; ++k) {
        Spans spans;
        const int32_t status = segtext_segment(segmenter.get(), text.data(), text.size(),
                                               text_test::collect, &spans, nullptr);
        if (status == SEGTEXT_OK) {
          EXPECT_EQ(spans, expected);
          ++done;
        } else {
          EXPECT_EQ(status, SEGTEXT_BUSY);
          // A refusal comes before any delivery, so a refused call leaves no partial result.
          EXPECT_TRUE(spans.empty());
        }
        // The feeds of the four threads mix in one stream, so only the status is checked. They may
        // add to `spans`, which is why it is compared before this call.
        const int32_t fed =
            segtext_stream_feed(stream.get(), "Hi. ", 4, text_test::collect, &spans, nullptr);
        EXPECT_TRUE(fed == SEGTEXT_OK || fed == SEGTEXT_BUSY) << fed;
      }
    });
  for (std::thread& thread : threads) thread.join();
  // Without this the test would also pass if every call had been refused.
  EXPECT_GT(done.load(), 0);
}

struct Reentry {
  Reentry(segtext_segmenter* s, segtext_stream* t) : segmenter(s), stream(t) {}
  segtext_segmenter* segmenter;
  segtext_stream* stream;
  int32_t segment_status = -1;
  int32_t feed_status = -1;
  int32_t finish_status = -1;
  Spans inner;  // what the inner calls deliver
};

// Runs once for each span of the outer call. The statuses keep the last run's values, while
// `inner` gathers the spans of all runs. A null handle skips its calls.
int call_back_in(void* data, int64_t, int64_t) {
  auto* reentry = static_cast<Reentry*>(data);
  if (reentry->segmenter != nullptr)
    reentry->segment_status = segtext_segment(reentry->segmenter, "A. B.", 5, text_test::collect,
                                              &reentry->inner, nullptr);
  if (reentry->stream != nullptr) {
    reentry->feed_status = segtext_stream_feed(reentry->stream, "A. ", 3, text_test::collect,
                                               &reentry->inner, nullptr);
    reentry->finish_status =
        segtext_stream_finish(reentry->stream, text_test::collect, &reentry->inner, nullptr);
  }
  return 0;
}

TEST(Threads, ACallFromItsOwnCallbackIsRefused) {
  const text_test::Language english("en");
  const text_test::Segmenter segmenter(english.get(), text_test::options());
  const text_test::Stream stream(english.get(), text_test::options());
  Reentry into_segmenter(segmenter.get(), nullptr);
  EXPECT_EQ(segtext_segment(segmenter.get(), "He left. Then.", 14, call_back_in, &into_segmenter,
                            nullptr),
            SEGTEXT_OK);
  EXPECT_EQ(into_segmenter.segment_status, SEGTEXT_BUSY);
  Reentry into_stream(nullptr, stream.get());
  // The text goes on past the first full stop so that this feed already delivers "He left." and
  // the callback runs.
  EXPECT_EQ(
      segtext_stream_feed(stream.get(), "He left. See it", 15, call_back_in, &into_stream, nullptr),
      SEGTEXT_OK);
  EXPECT_EQ(into_stream.feed_status, SEGTEXT_BUSY);
  EXPECT_EQ(into_stream.finish_status, SEGTEXT_BUSY);
  // Another handle may be used from the callback (an exact one, whose
  // sentences of "A. B." are the six functions').
  const text_test::Segmenter other(english.get(), text_test::exact(text_test::options()));
  Reentry into_other(other.get(), nullptr);
  EXPECT_EQ(
      segtext_segment(segmenter.get(), "He left. Then.", 14, call_back_in, &into_other, nullptr),
      SEGTEXT_OK);
  EXPECT_EQ(into_other.segment_status, SEGTEXT_OK);
  // The outer text has two sentences, so the callback runs twice. Each run splits "A. B." into 0
  // to 2 and 3 to 5, which makes four spans.
  EXPECT_EQ(into_other.inner, (Spans{{0, 2}, {3, 5}, {0, 2}, {3, 5}}));
}

}  // namespace
