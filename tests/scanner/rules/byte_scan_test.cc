// The wide byte scan: a set held by its two half-byte tables is exactly the
// set it was made from when it can be, and the scan finds the first member
// wherever it lies, in the first bytes, in a wide step, or in the tail that
// the wide steps leave before the limit.
#include "scanner/rules/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr bool marks_and_controls(int b) {
  return b == 0 || (b >= 9 && b <= 13) || b == '!' || b == '.' || b == '?' || b == ':' ||
         b == '(' || b == ')' || b == '[' || b == ']' || b == '{' || b == '}';
}
constexpr bool upper_case_and_marks(int b) { return (b >= 'A' && b <= 'Z') || b == 0 || b == '.'; }
// Members under eight high halves, and under nine.
constexpr bool eight_rows(int b) { return b % 16 == 3 && b < 128; }
constexpr bool nine_rows(int b) { return b % 16 == 3 && b < 144; }

TEST(ByteScan, HalfByteTablesHoldASetExactlyWhileItSpansAtMostEightRows) {
  struct Case {
    const char* name;
    bool (*member)(int);
    bool exact;
  };
  for (const Case& c :
       {Case{"marks and controls", marks_and_controls, true},
        Case{"upper case and marks", upper_case_and_marks, true},
        Case{"eight rows", eight_rows, true}, Case{"nine rows", nine_rows, false}}) {
    SCOPED_TRACE(c.name);
    const NibbleSet set = make_nibble_set(c.member);
    EXPECT_EQ(set.exact, c.exact);
    if (!set.exact) continue;
    for (int b = 0; b < 256; ++b)
      EXPECT_EQ(set.has(static_cast<unsigned char>(b)), c.member(b)) << b;
  }
}

TEST(ByteScan, FindsTheFirstMemberWhereverItLies) {
  constexpr NibbleSet set = make_nibble_set(marks_and_controls);
  static_assert(set.exact);
  const auto member = [](unsigned char b) { return marks_and_controls(b); };
  for (const bool wide : {true, false}) {
    if (wide && !wide_byte_scan_available()) continue;
    SCOPED_TRACE(wide ? "wide" : "plain");
    for (size_t size = 1; size <= 70; ++size) {
      for (size_t at = 0; at < size; ++at) {
        // Non-members up to the member at `at`, members after it; the limit is
        // the end of the bytes.
        std::string bytes(size, 'x');
        for (size_t i = at; i < size; ++i) bytes[i] = i % 2 == 0 ? '.' : '\0';
        for (size_t i = 0; i < at; ++i) bytes[i] = "aZ ,\x80\xFF-'"[i % 8];
        const char* begin = bytes.data();
        const char* found = first_member(begin, begin + size, set, wide, member);
        ASSERT_EQ(found - begin, static_cast<ptrdiff_t>(at)) << "size " << size;
        if (wide) {
          ASSERT_EQ(wide_first_member(begin, begin + size, set) - begin,
                    static_cast<ptrdiff_t>(at));
        }
      }
    }
  }
}

}  // namespace
