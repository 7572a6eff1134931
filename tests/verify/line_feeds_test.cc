// Line feed removal for the tokenizer and the restoration after an accepted
// sentence end, for short texts, long texts and long texts without memory
// for their copy.
#include "verify/line_feeds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

void* no_memory(size_t) { return nullptr; }

int allocations = 0;
void* counting_malloc(size_t size) {
  ++allocations;
  return std::malloc(size);
}

// A text with `count` line feeds spread over `length` bytes (length >=
// 2 * count), ending in one.
std::string text_with_line_feeds(size_t length, size_t count) {
  std::string text(length, 'x');
  for (size_t i = 0; i < count; ++i) text[length - 1 - 2 * i] = '\n';
  return text;
}

std::string without_line_feeds(std::string text) {
  std::erase(text, '\n');
  return text;
}

struct RemovalCase {
  int line;
  std::string text;
  int32_t removed;
};

const RemovalCase removal_cases[] = {
    {__LINE__, "", 0},
    {__LINE__, "left. Then", 0},
    {__LINE__, "left.\nThen", 1},
    {__LINE__, "\n\nleft.\r\n\nThen\n", 5},
    {__LINE__, "\n", 1},
    {__LINE__,
     "a\rb\x0b"
     "c\x0c",
     0},                                           // only LF goes
    {__LINE__, text_with_line_feeds(1023, 3), 3},  // longest frame copy
    {__LINE__, text_with_line_feeds(1024, 3), 3},  // first heap copy
    {__LINE__, text_with_line_feeds(5000, 400), 400},
};

// The bytes past the text's NUL, as far as the buffer goes, must come back
// too: the caller's buffer continues there.
TEST(LineFeedRemoval, RemovesEveryLineFeedAndRestoresTheText) {
  for (const LineFeedRemoval::Allocate allocate :
       {static_cast<LineFeedRemoval::Allocate>(nullptr), &no_memory}) {
    for (const RemovalCase& c : removal_cases) {
      SCOPED_TRACE(c.line);
      SCOPED_TRACE(allocate == nullptr ? "malloc" : "no memory");
      if (allocate != nullptr && c.text.size() >= 1024 && c.removed > 256) {
        continue;  // declined; see below
      }
      std::vector<char> buffer(c.text.begin(), c.text.end());
      buffer.push_back('\0');
      buffer.push_back('#');  // the caller's next byte
      LineFeedRemoval removal(allocate);
      ASSERT_TRUE(removal.remove(buffer.data()));
      EXPECT_EQ(removal.removed(), c.removed);
      EXPECT_EQ(std::string(buffer.data()), without_line_feeds(c.text));
      removal.restore(buffer.data());
      EXPECT_EQ(std::string(buffer.data(), buffer.size() - 2), c.text);
      EXPECT_EQ(buffer[buffer.size() - 2], '\0');
      EXPECT_EQ(buffer.back(), '#');
    }
  }
}

TEST(LineFeedRemoval, AllocatesOnlyForLongTextsWithLineFeeds) {
  for (const auto& [text, want] : std::vector<std::pair<std::string, int>>{
           {text_with_line_feeds(1023, 1), 0},
           {std::string(4000, 'x'), 0},
           {text_with_line_feeds(1024, 1), 1},
       }) {
    allocations = 0;
    std::string buffer = text;
    LineFeedRemoval removal(&counting_malloc);
    ASSERT_TRUE(removal.remove(buffer.data()));
    removal.restore(buffer.data());
    EXPECT_EQ(buffer, text);
    EXPECT_EQ(allocations, want) << "for " << text.size() << " bytes";
  }
}

// Without memory, a long text records its line feeds' offsets, up to 256 of
// them; with more it is left alone and remove() says so.
TEST(LineFeedRemoval, WithoutMemoryRecordsUpTo256LineFeeds) {
  const std::string fits = text_with_line_feeds(2000, 256);
  std::string buffer = fits;
  LineFeedRemoval kept(&no_memory);
  ASSERT_TRUE(kept.remove(buffer.data()));
  EXPECT_EQ(kept.removed(), 256);
  kept.restore(buffer.data());
  EXPECT_EQ(buffer, fits);

  const std::string too_many = text_with_line_feeds(2000, 257);
  buffer = too_many;
  LineFeedRemoval declined(&no_memory);
  EXPECT_FALSE(declined.remove(buffer.data()));
  EXPECT_EQ(buffer, too_many);
  EXPECT_EQ(declined.removed(), 0);
}

}  // namespace
