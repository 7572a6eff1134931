// The two InputReaders called directly, as the refill calls them: what each
// call places, what it leaves in the handle, and that neither reads a byte
// outside the host's text.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/internals.h"
#include "api/segmenter.h"
#include "tests/support/driver_helpers.h"
#include "tests/support/guarded_text.h"

namespace {

using namespace std::string_literals;

class ReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    segmenter_ = init_segmenter(1, 0, 0, nullptr);
    ASSERT_NE(segmenter_, nullptr);
  }
  void TearDown() override { deinit_segmenter(segmenter_); }

  // One call of `reader` into a destination no larger than asked.
  std::string call(InputReader reader, int32_t maximum) {
    std::vector<char> destination(static_cast<size_t>(maximum) + 1, '#');
    segmenter_->bracket_depth = 3;
    const int32_t count = reader(segmenter_->scanner, destination.data(), maximum);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, maximum);
    EXPECT_EQ(destination[static_cast<size_t>(maximum)], '#') << "wrote past the request";
    // Only a delivery clears the bracket depth.
    EXPECT_EQ(segmenter_->bracket_depth, count > 0 ? 0 : 3);
    return std::string(destination.data(), static_cast<size_t>(count));
  }

  Segmenter* segmenter_ = nullptr;
};

// ---- read_plain_text

struct PlainCase {
  int line;
  size_t rest;  // bytes before the NUL
  int32_t maximum;
  std::vector<size_t> pieces;
};

TEST_F(ReaderTest, PlainTextComesInPiecesOfAtMostTheRequestWithItsNulLast) {
  const PlainCase cases[] = {
      {__LINE__, 0, 8192, {}},  // nothing left: the NUL is not delivered
      {__LINE__, 3, 8192, {4}},
      {__LINE__, 8191, 8192, {8192}},  // fits together with its NUL
      {__LINE__, 8192, 8192, {8192, 1}},
      {__LINE__, 8193, 8192, {8192, 2}},
      {__LINE__, 20000, 8192, {8192, 8192, 3617}},
      {__LINE__, 5, 2, {2, 2, 2}},
      {__LINE__, 4, 2, {2, 2, 1}},
      {__LINE__, 1, 1, {1, 1}},
  };
  for (const PlainCase& c : cases) {
    SCOPED_TRACE(c.line);
    std::string bytes;
    for (size_t i = 0; i < c.rest; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
    bytes.push_back('\0');
    const GuardedText text(bytes);
    segmenter_->cursor = text.data();
    segmenter_->text_base = text.data();
    segmenter_->text_end = nullptr;

    std::string delivered;
    for (const size_t want : c.pieces) {
      const std::string piece = call(read_plain_text, c.maximum);
      EXPECT_EQ(piece.size(), want);
      delivered += piece;
    }
    EXPECT_EQ(call(read_plain_text, c.maximum), "");
    EXPECT_EQ(call(read_plain_text, c.maximum), "");
    EXPECT_EQ(delivered, c.rest == 0 ? "" : bytes);
    EXPECT_EQ(segmenter_->text_end, text.data() + c.rest);
  }
}

TEST_F(ReaderTest, PlainTextStopsAtTheFirstNul) {
  const GuardedText text("ab\0cd\0"s);
  segmenter_->cursor = text.data();
  segmenter_->text_base = text.data();
  EXPECT_EQ(call(read_plain_text, 8192), "ab\0"s);
  EXPECT_EQ(call(read_plain_text, 8192), "");
}

// The driver's way of saying that a scan starts past the NUL.
TEST_F(ReaderTest, PlainTextWithoutACursorHasEnded) {
  segmenter_->cursor = nullptr;
  EXPECT_EQ(call(read_plain_text, 8192), "");
}

// ---- read_fragments

class FragmentReaderTest : public ReaderTest {
 protected:
  // What a driver does before a scan.
  void begin(HostList& host) {
    segmenter_->user_data = host.list();
    segmenter_->length = 0;
    segmenter_->input_ended = 0;
    begin_fragment_scan(segmenter_, host.list());
  }

 public:
  // A scan of `calls` reader calls, cut (not at the end of the input) after
  // it consumed `consumed` bytes, as a length limit cuts one.
  std::string cut_scan(HostList& host, int calls, int32_t maximum, int32_t consumed) {
    begin(host);
    std::string delivered;
    for (int i = 0; i < calls; ++i) delivered += call(read_fragments, maximum);
    segmenter_->length = consumed;
    end_fragment_scan(segmenter_, host.list());
    return delivered;
  }
};

struct FragmentCase {
  int line;
  std::string text;
  std::vector<Span> spans;
  int32_t maximum;
  std::vector<std::string> pieces;
  std::vector<int> cursor_after;  // fragment index after each piece, -1 null
  int32_t origin;                 // the scan's first byte, where text_base stands
};

TEST_F(FragmentReaderTest, ServesEachFragmentWithTheGapAfterIt) {
  const FragmentCase cases[] = {
      {__LINE__, "abc", {{0, 3}}, 8192, {"abc\0"s}, {-1}, 0},
      // The gap after a fragment goes with it.
      {__LINE__, "abc  def", {{0, 3}, {5, 8}}, 8192, {"abc  ", "def\0"s}, {1, -1}, 0},
      // Bytes between an empty fragment's start and the next are never served.
      {__LINE__, "abc XXdef", {{0, 3}, {4, 4}, {6, 9}}, 8192, {"abc ", "def\0"s}, {1, -1}, 0},
      {__LINE__, "abc XXdef", {{0, 3}, {4, 2}, {6, 9}}, 8192, {"abc ", "def\0"s}, {1, -1}, 0},
      // Only the part before `end` of the last fragment, then a NUL.
      {__LINE__, "abcdefgh", {{2, 5}}, 8192, {"cde\0"s}, {-1}, 2},
      // text_base stands on the scan's first byte.
      {__LINE__, "xxxxabc", {{4, 7}}, 8192, {"abc\0"s}, {-1}, 4},
      // ...or of the first fragment served when `first` is empty.
      {__LINE__, "xxxxabc", {{2, 2}, {4, 7}}, 8192, {"abc\0"s}, {-1}, 4},
      // A fragment that the next one starts on has nothing of its own.
      {__LINE__, "xxabcdef", {{2, 5}, {2, 8}}, 8192, {"abcdef\0"s}, {-1}, 2},
      {__LINE__, "abcdef", {{0, 3}, {3, 3}, {3, 6}}, 8192, {"abc", "def\0"s}, {1, -1}, 0},
      // A fragment that would start before the text serves nothing.
      {__LINE__, "abcde", {{-3, 2}, {2, 5}}, 8192, {"cde\0"s}, {-1}, 2},
      // NUL inside: NUL from there on, the count unchanged, so that the
      // next fragment keeps its offsets...
      {__LINE__, "a\0bcdef"s, {{0, 3}, {3, 6}}, 8192, {"a\0\0"s, "cde\0"s}, {1, -1}, 0},
      {__LINE__, "a\0bcdef"s, {{0, 3}, {3, 6}}, 2, {"a\0"s, "\0"s, "cd", "e\0"s}, {0, 1, 1, -1}, 0},
      // ...but in the last fragment the NUL ends the text: nothing of the
      // text past it follows, however far the fragment's end claims it runs.
      {__LINE__, "ab\0cd"s, {{0, 5}}, 8192, {"ab\0"s}, {-1}, 0},
      {__LINE__, "ab\0cd"s, {{0, 5}}, 2, {"ab", "\0"s}, {0, -1}, 0},
      {__LINE__, "ab"s, {{0, INT32_MAX}}, 8192, {"ab\0"s}, {-1}, 0},
      // Larger than the request: pieces, the cursor moving with the last.
      {__LINE__, "abcdefgh", {{0, 5}, {5, 8}}, 3, {"abc", "de", "fgh", "\0"s}, {0, 1, 1, -1}, 0},
      {__LINE__, "xyabcdefgh", {{2, 10}}, 4, {"abcd", "efgh", "\0"s}, {0, 0, -1}, 2},
      // Nothing to serve.
      {__LINE__, "abc", {{1, 1}, {3, 2}}, 8192, {}, {}, 0},
      {__LINE__, "", {}, 8192, {}, {}, 0},
  };
  for (const FragmentCase& c : cases) {
    SCOPED_TRACE(c.line);
    HostList host(c.text, c.spans);
    begin(host);
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(call(read_fragments, c.maximum), c.pieces[i]);
      EXPECT_EQ(host.cursor_index(), c.cursor_after[i]);
      EXPECT_EQ(segmenter_->text_base, host.text() + c.origin);
    }
    EXPECT_EQ(call(read_fragments, c.maximum), "");
    EXPECT_EQ(host.cursor_index(), -1);
    EXPECT_EQ(segmenter_->length, 0);
  }
}

// The fragments' bytes stand at the end of a page: serving them reads
// nothing after the last fragment's end, nor after a NUL inside one.
TEST_F(FragmentReaderTest, ReadsNothingPastTheFragments) {
  const GuardedText text("abcdef");
  for (const int32_t maximum : {8192, 4, 1}) {
    SCOPED_TRACE(maximum);
    Fragment last{0, 6, 3, {}, nullptr};
    Fragment first{0, 3, 0, {}, &last};
    FragmentList list{text.data(), {}, &first, 0, nullptr};
    segmenter_->user_data = &list;
    segmenter_->length = 0;
    begin_fragment_scan(segmenter_, &list);
    std::string delivered;
    for (std::string piece; !(piece = call(read_fragments, maximum)).empty();) delivered += piece;
    EXPECT_EQ(delivered, "abcdef\0"s);
  }
}

// ---- successive segmentationSH scans over one list

// A scan as the driver runs it: `calls` reader calls, of which the scanner
// consumed `consumed` bytes before the scan ended without reaching the end of
// the input. Returns what went out.
struct ContinueCase {
  int line;
  std::string text;
  std::vector<Span> spans;
  int32_t maximum;
  int first_scan_calls;           // reader calls of the first scan
  int32_t consumed;               // bytes the first scan consumed
  std::vector<std::string> next;  // what the next scan is served
  int32_t next_origin;            // where its text_base stands
};

// The next scan goes on with the first byte the scan before did not
// consume, whether or not it went out already: nothing is lost.
TEST_F(FragmentReaderTest, TheNextScanGoesOnWithTheFirstByteNotConsumed) {
  const ContinueCase cases[] = {
      {__LINE__, "abcdefghij", {{0, 4}, {4, 10}}, 8192, 1, 2, {"cd", "efghij\0"s}, 2},
      {__LINE__, "abcdefghij", {{0, 4}, {4, 10}}, 8192, 1, 4, {"efghij\0"s}, 4},
      {__LINE__, "abcdefghij", {{0, 4}, {4, 10}}, 8192, 2, 6, {"ghij\0"s}, 6},
      // Everything consumed: the pass is over, the next starts at `first`.
      {__LINE__, "abcdefghij", {{0, 4}, {4, 10}}, 8192, 2, 11, {"abcd", "efghij\0"s}, 0},
      // Only the final NUL left.
      {__LINE__, "abcdefghij", {{0, 4}, {4, 10}}, 8192, 2, 10, {"\0"s}, 10},
      // From a `first` that starts later.
      {__LINE__, "xxabcdef", {{2, 5}, {5, 8}}, 8192, 1, 3, {"def\0"s}, 5},
      // Across an empty fragment, whose gap is never served.
      {__LINE__, "abc XXdef", {{0, 3}, {4, 4}, {6, 9}}, 8192, 2, 5, {"ef\0"s}, 7},
      // Inside a fragment served in pieces, read beyond what was consumed.
      {__LINE__, "abcdefghij", {{0, 10}}, 4, 2, 5, {"fghi", "j\0"s}, 5},
      // After a NUL inside a fragment its padding goes on.
      {__LINE__, "a\0bcdef"s, {{0, 3}, {3, 6}}, 8192, 1, 2, {"\0"s, "cde\0"s}, 2},
  };
  for (const ContinueCase& c : cases) {
    SCOPED_TRACE(c.line);
    HostList host(c.text, c.spans);
    cut_scan(host, c.first_scan_calls, c.maximum, c.consumed);
    begin(host);
    for (const std::string& piece : c.next) {
      EXPECT_EQ(call(read_fragments, c.maximum), piece);
      EXPECT_EQ(segmenter_->text_base, host.text() + c.next_origin);
    }
    EXPECT_EQ(call(read_fragments, c.maximum), "");
  }
}

// Each list keeps its own progress, checked against the fragment under its
// cursor as it stands at the next call.
TEST_F(FragmentReaderTest, ProgressBelongsToTheListAndIsCheckedAtEachCall) {
  {  // Two lists interleaved on one handle each go on where they stopped.
    HostList a("abcdefghij", {{0, 10}});
    HostList b("ABCDEFGHIJ", {{0, 10}});
    cut_scan(a, 1, 8192, 3);
    cut_scan(b, 1, 8192, 6);
    begin(a);
    EXPECT_EQ(call(read_fragments, 8192), "defghij\0"s);
    begin(b);
    EXPECT_EQ(call(read_fragments, 8192), "GHIJ\0"s);
  }
  {  // The fragment under the cursor was shortened: it is served afresh,
     // within its new bounds.
    HostList host("abcdefghij", {{0, 10}});
    cut_scan(host, 1, 8192, 7);
    host.list()->first->end = 4;
    begin(host);
    EXPECT_EQ(call(read_fragments, 8192), "abcd\0"s);
  }
  {  // The host reused its fragments for a new list and put the cursor on
     // `first` itself: served from its start.
    HostList host("abcdefghij", {{0, 6}, {6, 10}});
    cut_scan(host, 2, 8192, 8);
    host.list()->cursor = host.list()->first;
    begin(host);
    EXPECT_EQ(call(read_fragments, 8192), "abcdef");
  }
  {  // A null cursor always starts a new pass.
    HostList host("abcdefghij", {{0, 10}});
    cut_scan(host, 1, 8192, 5);
    host.list()->cursor = nullptr;
    begin(host);
    EXPECT_EQ(call(read_fragments, 8192), "abcdefghij\0"s);
  }
}

// A handle remembers a few lists at a time; one left longest unused starts
// its fragment again, which repeats bytes but reads nothing outside it.
TEST_F(FragmentReaderTest, TheListLeftLongestStartsItsFragmentAgain) {
  std::vector<std::unique_ptr<HostList>> lists;
  for (int i = 0; i <= list_progress_slots; ++i) {
    lists.push_back(std::make_unique<HostList>("abcdefghij", std::vector<Span>{{0, 10}}));
    cut_scan(*lists.back(), 1, 8192, 2);
  }
  begin(*lists.front());
  EXPECT_EQ(call(read_fragments, 8192), "abcdefghij\0"s);
  begin(*lists.back());
  EXPECT_EQ(call(read_fragments, 8192), "cdefghij\0"s);
}

}  // namespace
