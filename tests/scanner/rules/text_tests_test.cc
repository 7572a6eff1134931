// The text tests of the rule actions, called directly.
#include "scanner/rules/text_tests.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr char rule_17_marks[] = ".!?;\t";
constexpr char rule_18_marks[] = ".!?;,\t";

struct ReduceCase {
  int line;
  std::string text;
  int32_t depth;
  int32_t bound;
  int32_t want_depth;
  int32_t want_result;
};

TEST(ReduceBracketDepth, LowersByBoundMinusOneAtMost) {
  const ReduceCase cases[] = {
      {__LINE__, "see)", 2, 10, 0, 2},
      {__LINE__, "see)", 2, 2, 1, 1},
      {__LINE__, "see)", 2, 1, 2, 0},
      {__LINE__, "see)", 2, 0, 2, 0},
      {__LINE__, "see)", 2, -5, 2, 0},
      {__LINE__, "a))))", 1, 1000, 0, 1},  // one bracket closes all
      {__LINE__, "see", 3, 10, 3, 0},
      {__LINE__, "see)", 0, 10, 0, 0},
      {__LINE__, "see)", -1, 10, -1, 0},  // never lowered further below 0
      {__LINE__, "}", 1, 2, 0, 1},
      {__LINE__, "]", 1, 2, 0, 1},
      {__LINE__, ">", 1, 2, 0, 1},
      {__LINE__, "(", 1, 2, 1, 0},
      {__LINE__, "\x94", 1, 2, 1, 0},                           // a quotation mark is no bracket
      {__LINE__, std::string("see\0)", 5), 2, 10, 2, 0},        // past the view
      {__LINE__, std::string(1023, 'x') + ")", 1, 5000, 0, 1},  // 1024 bytes
      {__LINE__, std::string(1024, 'x') + ")", 1, 5000, 1, 0},  // 1025 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    int32_t depth = c.depth;
    EXPECT_EQ(reduce_bracket_depth(c.text.c_str(), &depth, c.bound), c.want_result);
    EXPECT_EQ(depth, c.want_depth);
  }
}

TEST(ReduceBracketDepth, NullTextChangesNothing) {
  int32_t depth = 3;
  EXPECT_EQ(reduce_bracket_depth(nullptr, &depth, 10), 0);
  EXPECT_EQ(depth, 3);
}

struct SpaceCase {
  int line;
  std::string text;
  std::string want;
};

TEST(SpaceAfterMark, JoinsTheLineAfterTheFirstMark) {
  const SpaceCase cases[] = {
      {__LINE__, "end.\nNext", "end. Next"},
      {__LINE__, "end.\"\nNext", "end.\"\nNext"},  // the quote comes first
      {__LINE__, "a\t\nb", "a\t b"},               // TAB is a sentence mark
      {__LINE__, "no mark\n", "no mark\n"},
      {__LINE__, "Hi!\n!\nx", "Hi! !\nx"},  // only the first mark counts
      {__LINE__, "a;\n", "a; "},
      {__LINE__, "a?", "a?"},
      {__LINE__, "", ""},
      {__LINE__, std::string("a\0.\nb", 5), std::string("a\0.\nb", 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text = c.text;
    space_after_mark(text.data());
    EXPECT_EQ(text, c.want);
  }
  space_after_mark(nullptr);
}

TEST(HasLetter, KnowsTheNinetyLetters) {
  const std::string letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
      "\xc0\xc1\xc2\xc4\xc8\xc9\xca\xcc\xcd\xce\xd2\xd3\xd4\xd6\xd9\xda\xdb"
      "\xdc\xdf\xe0\xe1\xe2\xe4\xe7\xe8\xe9\xea\xec\xed\xee\xf2\xf3\xf4\xf6"
      "\xf9\xfa\xfb\xfc";
  ASSERT_EQ(letters.size(), 90u);
  for (int b = 1; b < 256; ++b) {
    const char text[] = {'\n', static_cast<char>(b), '\0'};
    const bool letter = letters.find(static_cast<char>(b)) != std::string::npos;
    EXPECT_EQ(has_letter(text), letter ? 1 : 0) << "failed on " << b;
  }
}

TEST(HasLetter, EmptyNullAndHiddenTexts) {
  EXPECT_EQ(has_letter("\n123"), 0);
  EXPECT_EQ(has_letter("\n\xc4"), 1);
  EXPECT_EQ(has_letter(""), 0);
  EXPECT_EQ(has_letter(nullptr), 0);
  EXPECT_EQ(has_letter(std::string("\n\0x", 3).c_str()), 0);
}

struct SplitCase {
  int line;
  std::string_view text;
  int32_t n;
  const char* marks;
  int32_t want;
};

TEST(SplitPoint, CutsAfterTheEllipsisTheFirstStopOrTheLastMark) {
  const SplitCase cases[] = {
      {__LINE__, "left... Then", 12, rule_17_marks, 7},
      {__LINE__, "e.g. left. Then", 15, rule_17_marks, 4},
      {__LINE__, "e.g. left", 9, rule_17_marks, 5},
      {__LINE__, "left! Then", 10, rule_17_marks, 6},
      {__LINE__, "left!  Then", 11, rule_17_marks, 7},
      {__LINE__, "a?b! c", 6, rule_17_marks, 5},
      {__LINE__, "word", 4, rule_17_marks, 0},
      {__LINE__, "left! Then,", 11, rule_18_marks, 0},
      {__LINE__, "left! Then,", 11, rule_17_marks, 6},
      {__LINE__, "left! Then,x", 12, rule_18_marks, 11},
      {__LINE__, "a, b! c", 7, rule_18_marks, 6},  // a comma before the mark
      {__LINE__, "Hi! You?", 8, rule_17_marks, 0},
      {__LINE__, "x.y.z", 5, rule_17_marks, 2},  // no ". ": the first "."
      {__LINE__, "a.. b", 5, rule_17_marks, 4},  // one stop before a space
      {__LINE__, "a. b. c", 7, rule_17_marks, 2},
      {__LINE__, "end.\t\n Next", 11, rule_17_marks, 7},  // blanks after it
      {__LINE__, "left!\t Then", 11, rule_17_marks, 7},
      {__LINE__, "a;b c", 5, rule_17_marks, 2},
      {__LINE__, "Hi! ", 4, rule_17_marks, 0},  // the blanks run to the end
      {__LINE__, "Hi! ", 9, rule_17_marks, 4},  // n counts past the view
      {__LINE__, std::string_view("a\0b. c", 6), 6, rule_17_marks, 0},
      {__LINE__, std::string_view("ab! \0cd", 7), 7, rule_17_marks, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text(c.text);
    EXPECT_EQ(split_point(text.c_str(), c.n, c.marks), c.want);
  }
}

// The cut as it was found with the C string functions, one search per cue,
// before the one pass took their place.
int32_t split_point_by_searches(const char* text, int32_t n, const char* last_marks) {
  if (const char* ellipsis = std::strstr(text, "..."))
    return static_cast<int32_t>(ellipsis - text) + 3;
  const char* stop = std::strstr(text, ". ");
  if (stop == nullptr) stop = std::strchr(text, '.');
  if (stop != nullptr && std::strchr(stop + 1, '.') != nullptr)
    return static_cast<int32_t>(stop - text) + 1;
  const char* first_mark = std::strpbrk(text, rule_17_marks);
  if (first_mark == nullptr) return 0;
  const char* mark = first_mark;
  for (const char* p = first_mark; *p != '\0'; ++p)
    if (std::strchr(last_marks, *p) != nullptr) mark = p;
  while (mark[1] != '\0' && std::strchr(" \n\t", mark[1]) != nullptr) ++mark;
  const int32_t keep = static_cast<int32_t>(mark - text) + 1;
  return keep == n ? 0 : keep;
}

// Every text of up to six bytes drawn from the bytes the cues look at, with
// n both the text's length and one past it.
TEST(SplitPoint, CutsEveryShortTextWhereTheSearchesCutIt) {
  constexpr char alphabet[] = ". !,?\t\na";
  constexpr size_t letters = sizeof alphabet - 1;
  char text[7];
  for (size_t length = 0; length <= 6; ++length) {
    size_t combinations = 1;
    for (size_t i = 0; i < length; ++i) combinations *= letters;
    for (size_t code = 0; code < combinations; ++code) {
      for (size_t i = 0, rest = code; i < length; ++i, rest /= letters)
        text[i] = alphabet[rest % letters];
      text[length] = '\0';
      for (const char* marks : {rule_17_marks, rule_18_marks}) {
        for (const auto n : {static_cast<int32_t>(length), static_cast<int32_t>(length + 1)}) {
          ASSERT_EQ(split_point(text, n, marks), split_point_by_searches(text, n, marks))
              << "text \"" << text << "\" n " << n << " marks \"" << marks << "\"";
        }
      }
    }
  }
}

}  // namespace
