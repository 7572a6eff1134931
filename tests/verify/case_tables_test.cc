// The case tables byte by byte: the two case maps against a list written
// here from their description, range by range, and the code page 858 table
// against the platform's converter.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <array>
#include <cerrno>
#include <map>

#include "verify/verify.h"

namespace {

using Table = std::array<unsigned char, 256>;

Table identity() {
  Table table{};
  for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
  return table;
}

void fill(Table& table, int from, int to, unsigned char value) {
  for (int b = from; b <= to; ++b) table[b] = value;
}

void shift(Table& table, int from, int to, int by) {
  for (int b = from; b <= to; ++b) table[b] = static_cast<unsigned char>(b + by);
}

// The entries shared by both maps below 0x80 and in 0x80-0xBF.
void common_entries(Table& table) {
  fill(table, 0x00, 0x1F, 0x00);
  table[0x40] = 0x00;
  table[0x60] = 0x20;
  table[0x7F] = 0x20;
  table[0x8A] = 0x9A;
  table[0x8C] = 0x9C;
}

Table expected_lower() {
  Table table = identity();
  common_entries(table);
  shift(table, 0x41, 0x5A, +0x20);
  shift(table, 0xC0, 0xDD, +0x20);
  table[0xD7] = 0xD7;
  return table;
}

Table expected_upper() {
  Table table = identity();
  common_entries(table);
  shift(table, 0x61, 0x7A, -0x20);
  table[0xCD] = 0xED;
  table[0xCE] = 0xEE;
  table[0xD8] = 0xF8;
  table[0xDE] = 0xFE;
  shift(table, 0xE0, 0xFE, -0x20);
  table[0xF7] = 0xF7;
  table[0xFF] = 0x9F;
  return table;
}

TEST(CaseTables, LowerCaseTableHoldsEveryEntry) {
  const Table want = expected_lower();
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(lower_case_table[b], want[b]) << "failed on 0x" << std::hex << b;
  }
}

TEST(CaseTables, UpperCaseTableHoldsEveryEntry) {
  const Table want = expected_upper();
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(upper_case_table[b], want[b]) << "failed on 0x" << std::hex << b;
  }
}

// The block and box-drawing characters of code page 858, which Windows-1252
// has no byte for.
const std::map<int, unsigned char> block_entries = {
    {0xB0, 0xA6}, {0xB1, 0xA6}, {0xB2, 0xA6}, {0xB3, 0xA6}, {0xB4, 0xA6}, {0xB9, 0xA6},
    {0xBA, 0xA6}, {0xCC, 0xA6}, {0xDB, 0xA6}, {0xFE, 0xA6}, {0xBB, 0x9C}, {0xBC, 0x8C},
    {0xBF, 0x2B}, {0xC0, 0x2B}, {0xC3, 0x2B}, {0xC5, 0x2B}, {0xC8, 0x2B}, {0xC9, 0x2B},
    {0xCE, 0x2B}, {0xD9, 0x2B}, {0xDA, 0x2B}, {0xC1, 0x2D}, {0xC2, 0x2D}, {0xC4, 0x2D},
    {0xCA, 0x2D}, {0xCB, 0x2D}, {0xCD, 0x2D}, {0xDC, 0x5F}, {0xDF, 0xAF}, {0xF2, 0x3D},
};

#if defined(_WIN32)

// The system's code pages: 858 to UTF-16, then to 1252 without best-fit
// substitutes, so that a character 1252 lacks is reported, not replaced.
// Where 858 is missing (Wine), 850 serves: 858 is 850 with the euro sign in
// place of the dotless i at 0xD5.
class Converter {
 public:
  bool ok() const { return IsValidCodePage(1252) && IsValidCodePage(source_); }

  // The Windows-1252 byte of code page 858 byte b, or -1 when there is none.
  int convert(unsigned char b) {
    const char in = static_cast<char>(b);
    wchar_t wide[4];
    const int units = MultiByteToWideChar(source_, 0, &in, 1, wide, 4);
    EXPECT_EQ(units, 1) << "on 0x" << std::hex << int{b};
    if (units != 1) return -1;
    if (source_ == 850 && b == 0xD5) wide[0] = 0x20AC;
    char out[8];
    BOOL defaulted = FALSE;
    const int bytes = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, wide, 1, out, sizeof out,
                                          nullptr, &defaulted);
    if (bytes != 1 || defaulted) return -1;
    return static_cast<unsigned char>(out[0]);
  }

 private:
  const UINT source_ = IsValidCodePage(858) ? 858 : 850;
};

#elif defined(SEG_CP858_FROM_BUILD_MACHINE)

// A Linux cross build: its libraries bring no iconv modules, so the build
// machine's iconv answered for each byte when the build was configured.
class Converter {
 public:
  bool ok() const { return true; }
  int convert(unsigned char b) const { return answers[b - 0x80]; }

 private:
  static constexpr int answers[128] = {
#include "cp858_to_1252.inc"
  };
};

#else

class Converter {
 public:
  Converter() : cd_(iconv_open("WINDOWS-1252", "IBM858")) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The Windows-1252 byte of code page 858 byte b, or -1 when there is none.
  int convert(unsigned char b) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char in = static_cast<char>(b);
    char out[8];
    char* in_at = &in;
    char* out_at = out;
    size_t in_left = 1;
    size_t out_left = sizeof out;
    if (iconv(cd_, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1)) {
      EXPECT_EQ(errno, EILSEQ) << "on 0x" << std::hex << int{b};
      return -1;
    }
    EXPECT_EQ(out_at - out, 1) << "on 0x" << std::hex << int{b};
    return static_cast<unsigned char>(out[0]);
  }

 private:
  iconv_t cd_;
};

#endif

TEST(CaseTables, HighByteTableConvertsCodePage858ToWindows1252) {
  Converter converter;
  if (!converter.ok()) GTEST_SKIP() << "the converter knows no code page 858 here";
  int converted = 0;
  for (int b = 0x80; b < 0x100; ++b) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << b);
    const int want = converter.convert(static_cast<unsigned char>(b));
    const auto block = block_entries.find(b);
    if (want >= 0) {
      ++converted;
      EXPECT_EQ(block, block_entries.end()) << "a block byte that converts";
      EXPECT_EQ(high_byte_table[b - 0x80], want);
    } else {
      ASSERT_NE(block, block_entries.end()) << "no entry for an unconvertible byte";
      EXPECT_EQ(high_byte_table[b - 0x80], block->second);
    }
  }
  EXPECT_EQ(converted, 98);
}

TEST(CaseTables, NormalisedByteReadsHighBytesAsCodePage858) {
  for (int b = 0; b < 0x80; ++b) {
    EXPECT_EQ(normalised_byte(static_cast<unsigned char>(b)), b);
  }
  for (int b = 0x80; b < 0x100; ++b) {
    EXPECT_EQ(normalised_byte(static_cast<unsigned char>(b)), high_byte_table[b - 0x80]);
  }
  EXPECT_EQ(normalised_byte(0x80), 0xC7);
  EXPECT_EQ(normalised_byte(0x81), 0xFC);
  EXPECT_EQ(normalised_byte(0xD5), 0x80);  // the euro sign
}

TEST(CaseTables, CaseQuestionsLookAtTheNormalisedByte) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const unsigned char n = normalised_byte(byte);
    EXPECT_EQ(changed_by_lower_casing(byte), expected_lower()[n] != n)
        << "failed on 0x" << std::hex << b;
    EXPECT_EQ(changed_by_upper_casing(byte), expected_upper()[n] != n)
        << "failed on 0x" << std::hex << b;
  }
}

struct CaseQuestion {
  int line;
  unsigned char byte;
  bool lower_changes;
  bool upper_changes;
};

// The bytes whose answers the word tests and the verification lean on.
const CaseQuestion case_questions[] = {
    {__LINE__, 'A', true, false},   {__LINE__, 'a', false, true},
    {__LINE__, '1', false, false},  {__LINE__, ' ', false, false},
    {__LINE__, '@', true, true},    {__LINE__, '\x01', true, true},
    {__LINE__, '\0', false, false}, {__LINE__, '`', true, true},
    {__LINE__, 0xC4, false, false},  // read as a box-drawing hyphen
    {__LINE__, 0xE0, true, false},   // read as capital O acute
    {__LINE__, 0x85, false, true},   // read as a grave
    {__LINE__, 0x8E, true, false},   // read as capital A diaeresis
    {__LINE__, 0x98, false, true},   // read as y diaeresis, upper to 0x9F
};

TEST(CaseTables, AnswersForTheBytesThatMatter) {
  for (const CaseQuestion& c : case_questions) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(changed_by_lower_casing(c.byte), c.lower_changes);
    EXPECT_EQ(changed_by_upper_casing(c.byte), c.upper_changes);
  }
}

}  // namespace
