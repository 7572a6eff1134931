// The two InputReaders called directly, as the refill calls them: what each
// call places, what it leaves in the handle, and that neither reads a byte
// outside the host's text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/segmenter.h"
#include "api/segmenter_record.h"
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
  size_t rest;     // bytes before the NUL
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
};

struct FragmentCase {
  int line;
  std::string text;
  std::vector<Span> spans;
  int32_t maximum;
  std::vector<std::string> pieces;
  std::vector<int> cursor_after;  // fragment index after each piece, -1 null
  int32_t length;                 // after the first delivery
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
      // length starts at the start of `first`.
      {__LINE__, "xxxxabc", {{4, 7}}, 8192, {"abc\0"s}, {-1}, 4},
      // ...or of the first fragment served when `first` is empty.
      {__LINE__, "xxxxabc", {{2, 2}, {4, 7}}, 8192, {"abc\0"s}, {-1}, 4},
      // A fragment that the next one starts on has nothing of its own.
      {__LINE__, "xxabcdef", {{2, 5}, {2, 8}}, 8192, {"abcdef\0"s}, {-1}, 2},
      {__LINE__, "abcdef", {{0, 3}, {3, 3}, {3, 6}}, 8192, {"abc", "def\0"s}, {1, -1}, 0},
      // A fragment that would start before the text serves nothing.
      {__LINE__, "abcde", {{-3, 2}, {2, 5}}, 8192, {"cde\0"s}, {-1}, 2},
      // NUL inside: NUL from there on, the count unchanged.
      {__LINE__, "ab\0cd"s, {{0, 5}}, 8192, {"ab\0\0\0\0"s}, {-1}, 0},
      {__LINE__, "ab\0cd"s, {{0, 5}}, 2, {"ab", "\0\0"s, "\0\0"s}, {0, 0, -1}, 0},
      {__LINE__, "a\0bcdef"s, {{0, 3}, {3, 6}}, 8192, {"a\0\0"s, "cde\0"s}, {1, -1}, 0},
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
      EXPECT_EQ(segmenter_->length, c.length);
      EXPECT_EQ(segmenter_->text_base, host.text());
    }
    EXPECT_EQ(call(read_fragments, c.maximum), "");
    EXPECT_EQ(host.cursor_index(), -1);
    EXPECT_EQ(segmenter_->length, c.length);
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
    for (std::string piece; !(piece = call(read_fragments, maximum)).empty();)
      delivered += piece;
    EXPECT_EQ(delivered, "abcdef\0"s);
  }
}

// ---- successive segmentationSH scans over one list

struct ContinueCase {
  int line;
  std::string text;
  std::vector<Span> spans;
  int first_scan_calls;      // reader calls of the first scan
  std::string next;          // what the next scan is served first
  int32_t next_text_offset;  // where text_base stands in the next scan
};

// A scan that stopped early leaves the list's cursor where its reader left
// it: what it read and did not consume is not served again, and the next
// scan goes on with the bytes never served, with text_base on its own first
// byte and length counting from 0.
TEST_F(FragmentReaderTest, TheNextScanGoesOnWithTheBytesNotYetServed) {
  const ContinueCase cases[] = {
      {__LINE__, "abcdefghij", {{0, 4}, {4, 10}}, 1, "efghij\0"s, 4},
      // A complete pass: the next scan starts at `first` again.
      {__LINE__, "abcdefghij", {{0, 4}, {4, 10}}, 2, "abcd", 0},
      // From a `first` that starts later, the next scan sits on its fragment.
      {__LINE__, "xxabcdef", {{2, 5}, {5, 8}}, 1, "def\0"s, 5},
      // Across an empty fragment, whose gap is never served.
      {__LINE__, "abc XXdef", {{0, 3}, {4, 4}, {6, 9}}, 1, "def\0"s, 6},
  };
  for (const ContinueCase& c : cases) {
    SCOPED_TRACE(c.line);
    HostList host(c.text, c.spans);
    begin(host);
    for (int i = 0; i < c.first_scan_calls; ++i) EXPECT_FALSE(call(read_fragments, 8192).empty());

    segmenter_->length = 0;
    begin(host);
    EXPECT_EQ(call(read_fragments, 8192), c.next);
    EXPECT_EQ(segmenter_->text_base, host.text() + c.next_text_offset);
    const bool from_first = c.next_text_offset == 0;
    EXPECT_EQ(segmenter_->length, from_first ? host.fragment(0)->start : 0);
  }
}

// A fragment larger than one request: a scan that stops after some of its
// pieces leaves the rest to the next scan, which repeats none of them.
TEST_F(FragmentReaderTest, APieceNotYetServedGoesToTheNextScan) {
  HostList host("abcdefghij", {{0, 10}});
  begin(host);
  EXPECT_EQ(call(read_fragments, 4), "abcd");
  EXPECT_EQ(call(read_fragments, 4), "efgh");
  EXPECT_EQ(host.cursor_index(), 0);

  segmenter_->length = 0;
  begin(host);
  EXPECT_EQ(call(read_fragments, 4), "ij\0"s);
  EXPECT_EQ(segmenter_->text_base, host.text() + 8);
  EXPECT_EQ(call(read_fragments, 4), "");
}

}  // namespace
