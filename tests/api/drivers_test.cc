// The two drivers over whole texts and fragment lists, and the reader
// protocol over one scan. The texts hold no sentence marks, line feeds or
// brackets, so every byte is a match of its own that only adds to `length`
// and no sentence ends: what is checked here holds whatever the rules are.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/internals.h"
#include "api/segmenter.h"
#include "scanner/messages.h"
#include "scanner/scanner.h"
#include "tests/support/driver_helpers.h"
#include "tests/support/failing_alloc.h"
#include "tests/support/guarded_text.h"
#include "tests/support/reader_probe.h"

namespace {

using namespace std::string_literals;

std::vector<int32_t>* reports = nullptr;  // the running test's callback log

void record_sentence(void*, int32_t end) {
  if (reports != nullptr) reports->push_back(end);
}

class DriverTest : public testing::Test {
 protected:
  void SetUp() override {
    reports = &reports_;
    live_before_ = live_allocations();
  }
  void TearDown() override {
    for (Segmenter* segmenter : handles_) deinit_segmenter(segmenter);
    reports = nullptr;
    EXPECT_EQ(live_allocations(), live_before_);
  }
  Segmenter* make(SentenceCallback callback = record_sentence) {
    Segmenter* segmenter = init_segmenter(1, 0, 0, callback);
    EXPECT_NE(segmenter, nullptr);
    handles_.push_back(segmenter);
    return segmenter;
  }

  std::vector<int32_t> reports_;

 private:
  std::vector<Segmenter*> handles_;
  long live_before_ = 0;
};

std::string lower_case_words(size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i)
    text.push_back(i % 7 == 6 ? ' ' : static_cast<char>('a' + i % 23));
  return text;
}

// ---- segmentation

struct SegmentationCase {
  int line;
  std::string_view text;
  int32_t position;
  int32_t result;
  int32_t start;
  int32_t end;
};

// Each text ends right before an inaccessible page, so a reader that looked
// past the NUL would fault: a scan that would start past it reads nothing.
TEST_F(DriverTest, SegmentationFindsTheStretchAroundThePosition) {
  const SegmentationCase cases[] = {
      {__LINE__, "", 0, 0, 0, 0},
      {__LINE__, "", 5, 0, 0, 0},
      {__LINE__, "", -1, 1, 0, 0},
      {__LINE__, "Bye now.", 0, 1, 0, 9},
      {__LINE__, "Bye now.", 8, 1, 0, 9},  // the NUL is consumed too
      {__LINE__, "Bye now.", 9, 0, 9, 9},  // a second scan past the NUL
      {__LINE__, "Bye now.", 1000, 0, 9, 9},
      {__LINE__, "Bye now.", -1, 1, 0, 0},
      {__LINE__, "Bye now.", INT32_MIN, 1, 0, 0},
      {__LINE__, "a", 1, 1, 0, 2},
      {__LINE__, "a", 2, 0, 2, 2},
      {__LINE__, "so it goes on", 12, 1, 0, 14},
  };
  for (const SentenceCallback callback :
       {record_sentence, static_cast<SentenceCallback>(nullptr)}) {
    Segmenter* segmenter = make(callback);
    for (const SegmentationCase& c : cases) {
      SCOPED_TRACE(c.line);
      const GuardedText text(std::string(c.text) + '\0');
      int32_t start = -7, end = -7;
      EXPECT_EQ(segmentation(text.data(), c.position, segmenter, &start, &end), c.result);
      EXPECT_EQ(start, c.start);
      EXPECT_EQ(end, c.end);
    }
  }
  EXPECT_TRUE(reports_.empty());
}

TEST_F(DriverTest, NegativePositionRunsNoScan) {
  Segmenter* segmenter = make();
  reset_allocation_counts();
  int32_t start = 3, end = 3;
  EXPECT_EQ(segmentation("bye now", -1, segmenter, &start, &end), 1);
  EXPECT_EQ(allocation_requests(), 0);  // a first scan would create the buffer
  EXPECT_EQ(current_buffer(segmenter->scanner), nullptr);
  EXPECT_EQ(segmenter->scanner->initialised, 0);
}

// The drivers need a live handle; null arguments still get a defined answer.
TEST_F(DriverTest, NullArgumentsReturnZeroWithoutAScan) {
  int32_t start = 7, end = 7;
  EXPECT_EQ(segmentation("text", 0, nullptr, &start, &end), 0);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
  Segmenter* segmenter = make();
  EXPECT_EQ(segmentation("text", 0, segmenter, nullptr, &end), 0);
  EXPECT_EQ(segmentation("text", 0, segmenter, &start, nullptr), 0);
  EXPECT_EQ(segmentation(nullptr, 0, segmenter, &start, &end), 0);

  EXPECT_EQ(segmentationSH(nullptr, segmenter), 0);
  Fragment fragment{0, 4, 0, {}, nullptr};
  FragmentList list{nullptr, {}, &fragment, 0, nullptr};
  EXPECT_EQ(segmentationSH(&list, nullptr), 0);
  EXPECT_EQ(segmentationSH(&list, segmenter), 0);  // no text to serve
  EXPECT_TRUE(reports_.empty());
}

// However the scans fall, together they consume the whole text and its NUL
// exactly once: the stretches from the first on each start where the one
// before ended, and the last of them is the one that holds the last byte.
TEST_F(DriverTest, SegmentationOfALongTextLosesAndRepeatsNothing) {
  const std::string text = lower_case_words(20000);
  for (const SentenceCallback callback :
       {record_sentence, static_cast<SentenceCallback>(nullptr)}) {
    SCOPED_TRACE(callback != nullptr ? "with a callback" : "without a callback");
    Segmenter* segmenter = make(callback);
    int32_t start = -1, end = -1;
    EXPECT_EQ(segmentation(text.c_str(), 20000, segmenter, &start, &end), 1);
    EXPECT_EQ(end, 20001);
    const int32_t last_start = start;
    int32_t at = 0;
    int stretches = 0;
    while (at < 20001) {
      ASSERT_LT(++stretches, 100);
      ASSERT_EQ(segmentation(text.c_str(), at, segmenter, &start, &end), 1);
      EXPECT_EQ(start, at);
      ASSERT_GT(end, start);
      at = end;
    }
    EXPECT_EQ(at, 20001);
    EXPECT_EQ(start, last_start);
    EXPECT_GT(stretches, 1);  // the length limit cut the text
    EXPECT_EQ(segmentation(text.c_str(), 20001, segmenter, &start, &end), 0);
    EXPECT_EQ(start, 20001);
    EXPECT_EQ(end, 20001);
  }
}

// ---- the reader protocol over one scan

// Sets the run fields as segmentation does and runs one scan with `probe`.
int32_t scan_plain_text(Segmenter* segmenter, const char* text, ReaderProbe* probe) {
  segmenter->user_data = nullptr;
  segmenter->text_end = nullptr;
  segmenter->cursor = text;
  segmenter->text_base = text;
  return probe->run_scan(segmenter);
}

// A marked block must be read to its end before it is matched, so the
// whole text goes through the reader within one scan; a plain run of words
// may end its scan at a length limit, after a first piece.
TEST_F(DriverTest, OneScanReadsTheRestInPiecesWithTheNulLast) {
  const std::string block = ":t. " + std::string(20000, 'a') + " :et.";
  const std::string words = lower_case_words(20000);
  struct Case {
    int line;
    const std::string* text;
    bool whole;
  };
  const Case cases[] = {{__LINE__, &block, true}, {__LINE__, &words, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Segmenter* segmenter = make();
    ReaderProbe probe = ReaderProbe::wrapping(read_plain_text);
    EXPECT_EQ(scan_plain_text(segmenter, c.text->c_str(), &probe), 0);
    const std::string all = *c.text + '\0';
    size_t offset = 0;
    for (const ReaderCall& call : probe.calls()) {
      EXPECT_LE(call.request, max_read_request);
      const size_t left = all.size() - offset;
      EXPECT_EQ(call.bytes.size(), std::min(left, static_cast<size_t>(call.request)));
      offset += call.bytes.size();
    }
    const std::string delivered = probe.delivered();
    EXPECT_EQ(delivered, all.substr(0, delivered.size()));  // no loss, no repeat
    if (c.whole) {
      EXPECT_EQ(delivered, all);
    }
    ASSERT_FALSE(probe.calls().empty());
    EXPECT_EQ(probe.calls().front().request, max_read_request);
  }
}

TEST_F(DriverTest, AReaderThatEndsAtOnceEndsTheScanAtOnce) {
  Segmenter* segmenter = make();
  ReaderProbe probe = ReaderProbe::scripted("");
  EXPECT_EQ(probe.run_scan(segmenter), 0);
  EXPECT_EQ(segmenter->length, 0);
  EXPECT_EQ(segmenter->input_ended, 1);
  ASSERT_EQ(probe.calls().size(), 1u);
  EXPECT_EQ(probe.calls()[0].request, max_read_request);
  // The first scan set up exactly one buffer of the standard size.
  InputBuffer* buffer = current_buffer(segmenter->scanner);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->size, input_buffer_size);
  EXPECT_EQ(segmenter->scanner->stack_capacity, 1u);
  EXPECT_EQ(segmenter->scanner->start_state, scanner_start_state);
}

// Bytes without their NUL, then the end: the pending bytes are matched, and
// the reader is not asked again in that scan.
TEST_F(DriverTest, AReaderThatEndsWithBytesPendingIsNotAskedAgain) {
  Segmenter* segmenter = make();
  for (const char* input : {"ab", "so many words"}) {
    SCOPED_TRACE(input);
    ReaderProbe probe = ReaderProbe::scripted(input);
    EXPECT_EQ(probe.run_scan(segmenter), 0);
    EXPECT_EQ(segmenter->length, static_cast<int32_t>(std::string_view(input).size()));
    EXPECT_EQ(segmenter->input_ended, 1);
    ASSERT_EQ(probe.calls().size(), 2u);
    EXPECT_EQ(probe.calls()[1].bytes, "");
  }
}

// ---- segmentationSH

TEST_F(DriverTest, SegmentationShScansTheListFromFirstEachPass) {
  struct Case {
    int line;
    std::string text;
    std::vector<Span> spans;
    int32_t result;
    int32_t length;
  };
  const Case cases[] = {
      {__LINE__, "abc", {}, 0, 0},
      {__LINE__, "abc", {{1, 1}, {3, 2}}, 0, 0},  // all empty
      {__LINE__, "abc def", {{0, 7}}, 1, 8},
      {__LINE__, "xxxxabc def", {{4, 11}}, 1, 8},  // from the scan's first byte
      {__LINE__, "abc  def", {{0, 3}, {5, 8}}, 1, 9},
      {__LINE__, "abc XXdef", {{0, 3}, {4, 4}, {6, 9}}, 1, 8},  // "XX" never served
  };
  Segmenter* segmenter = make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HostList host(c.text, c.spans);
    for (int pass = 0; pass < 2; ++pass) {  // a finished list starts again
      SCOPED_TRACE(pass);
      EXPECT_EQ(segmentationSH(host.list(), segmenter), c.result);
      EXPECT_EQ(segmenter->length, c.length);
      EXPECT_EQ(host.list()->cursor, nullptr);
      EXPECT_EQ(segmenter->user_data, c.result == 1 ? nullptr : host.list());
    }
  }
  EXPECT_TRUE(reports_.empty());
}

// However the scans fall (one scan, or several cut at a length limit), the
// calls until the cursor comes back to null end, and together they consume
// exactly what the list serves: the unconsumed rest of a cut scan goes to
// the next one.
TEST_F(DriverTest, SuccessiveSegmentationShCallsEndAfterOnePass) {
  const std::string words = lower_case_words(20000);
  HostList host(words, {{0, 9000}, {9000, 9000}, {9500, 20000}});
  Segmenter* segmenter = make();
  int64_t consumed = 0;
  int calls = 0;
  do {
    ASSERT_LT(++calls, 100);
    ASSERT_EQ(segmentationSH(host.list(), segmenter), 1);
    consumed += segmenter->length;
    EXPECT_GT(segmenter->length, 0);
  } while (host.list()->cursor != nullptr);
  EXPECT_EQ(consumed, 9000 + 10500 + 1);
}

// Lists that break the order of the text or claim more than it holds: the
// calls until the cursor comes back to null still end soon, consume no more
// than the text holds, and the buffer keeps its size.
TEST_F(DriverTest, ListsOutOfOrderEndWithoutHangingOrGrowing) {
  const std::string words = lower_case_words(100);
  struct Shape {
    int line;
    std::vector<Span> spans;
    std::vector<int> next;  // index of each fragment's next, -1 for null
    int64_t most;           // bytes a pass may consume at most
  };
  const Shape shapes[] = {
      // A cycle of fragments that start on one another.
      {__LINE__, {{5, 10}, {5, 20}}, {1, 0}, 0},
      {__LINE__, {{0, 40}, {40, 40}, {40, 50}}, {1, 2, 1}, 40},
      // A cycle that runs back in the text.
      {__LINE__, {{0, 100}, {50, 100}}, {1, 0}, 100 + 1},
      {__LINE__, {{0, 60}, {60, 100}, {30, 90}}, {1, 2, 0}, 100 + 1},
      // Fragments out of order, negative offsets, ends before starts.
      {__LINE__, {{50, 100}, {0, 50}}, {1, -1}, 100 + 1},
      {__LINE__, {{-20, 10}, {10, 5}, {20, 30}}, {1, 2, -1}, 10 + 1},
      {__LINE__, {{0, 30}, {-5, 40}, {30, 60}}, {1, 2, -1}, 60 + 1},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.line);
    std::vector<Fragment> fragments(shape.spans.size());
    for (size_t i = 0; i < fragments.size(); ++i) {
      fragments[i].start = shape.spans[i].start;
      fragments[i].end = shape.spans[i].end;
      fragments[i].next =
          shape.next[i] < 0 ? nullptr : &fragments[static_cast<size_t>(shape.next[i])];
    }
    FragmentList list{words.c_str(), {}, fragments.data(), 0, nullptr};
    Segmenter* segmenter = make();
    int64_t consumed = 0;
    int calls = 0;
    do {
      ASSERT_LT(++calls, 10);
      if (segmentationSH(&list, segmenter) == 0) break;
      consumed += segmenter->length;
    } while (list.cursor != nullptr);
    EXPECT_EQ(list.cursor, nullptr);
    EXPECT_LE(consumed, shape.most);
    const InputBuffer* buffer = current_buffer(segmenter->scanner);
    if (buffer != nullptr) {
      EXPECT_EQ(buffer->size, input_buffer_size);
    }
  }
}

// A last fragment whose end lies far past the text's NUL: the text ends at
// its NUL, and nothing past it is read or padded out.
TEST_F(DriverTest, TheLastFragmentEndsWithTheText) {
  const GuardedText text("abc def\0"s);
  Fragment only{0, INT32_MAX, 0, {}, nullptr};
  FragmentList list{text.data(), {}, &only, 0, nullptr};
  Segmenter* segmenter = make();
  EXPECT_EQ(segmentationSH(&list, segmenter), 1);
  EXPECT_EQ(segmenter->length, 8);
  EXPECT_EQ(list.cursor, nullptr);
}

// ---- fatal errors through the drivers

struct FatalCase {
  int line;
  int fail_at;  // the request of the first scan that fails
  const char* message;
};
// A first scan asks for the buffer stack, the buffer record and its storage.
const FatalCase first_scan_failures[] = {
    {__LINE__, 1, msg_ensure_stack},
    {__LINE__, 2, msg_create_buffer},
    {__LINE__, 3, msg_create_buffer},
};

TEST_F(DriverTest, AFailedFirstScanReturns99AndTheHandleScansAgain) {
  for (const FatalCase& c : first_scan_failures) {
    SCOPED_TRACE(c.line);
    Segmenter* segmenter = make();
    ReaderProbe probe = ReaderProbe::scripted("abc");
    probe.install(segmenter);
    int32_t result = 0;
    EXPECT_EQ(stderr_with_failure(c.fail_at, [&] { result = guarded_scan(segmenter); }),
              handler_output(c.message));
    EXPECT_EQ(result, 99);
    EXPECT_TRUE(probe.calls().empty());
    reset_scanner_input(segmenter);
    expect_handle_scans(segmenter);
  }
}

TEST_F(DriverTest, SegmentationEndsTheCallAtAFatalError) {
  for (const FatalCase& c : first_scan_failures) {
    SCOPED_TRACE(c.line);
    Segmenter* segmenter = make();
    int32_t start = -1, end = -1;
    int32_t result = -1;
    EXPECT_EQ(stderr_with_failure(
                  c.fail_at, [&] { result = segmentation("bye now", 3, segmenter, &start, &end); }),
              handler_output(c.message));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    expect_handle_scans(segmenter);
  }
}

TEST_F(DriverTest, SegmentationShEndsTheCallAtAFatalError) {
  for (const FatalCase& c : first_scan_failures) {
    SCOPED_TRACE(c.line);
    Segmenter* segmenter = make();
    HostList host("xxabc def", {{2, 9}});
    int32_t result = -1;
    EXPECT_EQ(
        stderr_with_failure(c.fail_at, [&] { result = segmentationSH(host.list(), segmenter); }),
        handler_output(c.message));
    EXPECT_EQ(result, 0);  // nothing was read before the failure
    EXPECT_EQ(host.list()->cursor, host.list()->first);
    EXPECT_EQ(segmentationSH(host.list(), segmenter), 1);
    EXPECT_EQ(segmenter->length, 8);
    EXPECT_EQ(host.list()->cursor, nullptr);
  }
}

// A first scan that lost its buffer record leaves the stack behind; the next
// one enlarges the stack, and that can fail too.
TEST_F(DriverTest, TheStackEnlargementOfALaterFirstScanCanFail) {
  Segmenter* segmenter = make();
  int32_t start = 0, end = 0;
  const auto scan = [&] { EXPECT_EQ(segmentation("bye now", 0, segmenter, &start, &end), 0); };
  EXPECT_EQ(stderr_with_failure(2, scan), handler_output(msg_create_buffer));
  EXPECT_EQ(stderr_with_failure(1, scan), handler_output(msg_ensure_stack));
  expect_handle_scans(segmenter);
  EXPECT_EQ(segmenter->scanner->stack_capacity, 1u + buffer_stack_growth);
}

}  // namespace
