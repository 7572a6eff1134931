// The decoder: strict UTF-8 with replacement of each maximal invalid part,
// the stand-ins, the sparse map, pieces that cut characters, and the ASCII
// copy's vector and portable paths on the same inputs.
#include "text/decode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/text.hpp"

namespace {

using segtext::AsciiPath;
using segtext::Buffer;
using segtext::Decoder;
using segtext::MapEntry;

struct Decoded {
  std::string text;
  std::vector<MapEntry> map;
  Decoder::Result result;
  segtext::Place end;
};

Decoded decode(const std::string& input, bool replace, AsciiPath path, bool final = true) {
  Decoder decoder({true, replace, path});
  Buffer out;
  Decoded d;
  EXPECT_TRUE(decoder.decode(input.data(), input.size(), final, out, d.map, &d.result));
  d.text.assign(out.data() == nullptr ? "" : out.data(), out.size());
  d.end = decoder.where();
  return d;
}

TEST(Decode, StrictUtf8WithStandInsAndReplacement) {
  struct Case {
    const char* what;
    std::string input;
    std::string replaced;  // the converted text with U+FFFD for faults
    int64_t fault;         // where the strict decoding stops, -1 if it does not
    int64_t code_points;   // of the input, faults counted as U+FFFD
    int64_t utf16;
  } cases[] = {
      {"ASCII", "Hello.", "Hello.", -1, 6, 6},
      {"Latin-1 and Windows-1252", "\xc3\xa9\xe2\x82\xac\xe2\x80\x9c", "\xe9\x80\x93", -1, 3, 3},
      {"outside the code page", "\xd0\x96\xd0\xb6\xe2\x80\x8b\xcc\x81", "\xc4\xe4", -1, 4, 4},
      {"past U+FFFF",
       "a\xf0\x9f\x98\x80"
       "b",
       "a\xa4"
       "b",
       -1, 3, 4},
      {"wide full stop before a letter",
       "\xe3\x80\x82"
       "a",
       ". a", -1, 2, 2},
      {"wide full stop before a blank", "\xe3\x80\x82 ", ". ", -1, 2, 2},
      {"full-width letters", "\xef\xbc\xa1\xef\xbd\x82", "Ab", -1, 2, 2},
      {"paragraph separator",
       "a\xe2\x80\xa9"
       "b",
       "a\n\nb", -1, 3, 3},
      {"lone continuation",
       "a\x80"
       "b",
       "a\xa4"
       "b",
       1, 3, 3},
      {"overlong slash", "a\xc0\xaf", "a\xa4\xa4", 1, 3, 3},
      {"overlong three bytes", "\xe0\x80\xaf", "\xa4\xa4\xa4", 0, 3, 3},
      {"surrogate",
       "\xed\xa0\x80"
       "x",
       "\xa4\xa4\xa4x", 0, 4, 4},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\xa4\xa4\xa4\xa4", 0, 4, 4},
      {"cut three-byte character", "\xe2\x82(", "\xa4(", 0, 2, 2},
      {"cut four-byte character", "\xf0\x9f\x98 ", "\xa4 ", 0, 2, 2},
      {"incomplete at the end", "ok\xe2\x82", "ok\xa4", 2, 3, 3},
      {"bytes never in UTF-8", "\xfe\xff\xf5", "\xa4\xa4\xa4", 0, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const AsciiPath path : {AsciiPath::vector, AsciiPath::portable}) {
      const Decoded replaced = decode(c.input, true, path);
      EXPECT_EQ(replaced.result.stop, Decoder::Stop::done);
      EXPECT_EQ(replaced.text, c.replaced);
      EXPECT_EQ(replaced.end.byte, static_cast<int64_t>(c.input.size()));
      EXPECT_EQ(replaced.end.out, static_cast<int64_t>(c.replaced.size()));
      EXPECT_EQ(replaced.end.cp, c.code_points);
      EXPECT_EQ(replaced.end.u16, c.utf16);
      const Decoded strict = decode(c.input, false, path);
      if (c.fault < 0) {
        EXPECT_EQ(strict.result.stop, Decoder::Stop::done);
        EXPECT_EQ(strict.text, c.replaced);
      } else {
        EXPECT_EQ(strict.result.stop, Decoder::Stop::invalid);
        EXPECT_EQ(static_cast<int64_t>(strict.result.consumed), c.fault);
        EXPECT_EQ(strict.end.byte, c.fault);
      }
    }
  }
}

// Every character of two bytes (U+0080 to U+07FF, the C1 controls and
// Latin-1 among them), between ASCII and after another, gives the bytes
// that the walker's general step gives it, one entry each.
TEST(Decode, EveryTwoByteCharacterGivesTheWalkersBytes) {
  const segmenter::text::Walker walker(segmenter::Encoding::utf8, segmenter::InvalidUtf8::error);
  for (char32_t cp = 0x80; cp < 0x800; ++cp) {
    std::string one;
    segmenter::text::append_utf8(&one, cp);
    const segmenter::text::Step step = walker.step(one, 0, true);
    ASSERT_EQ(step.status, segmenter::text::Step::ok);
    const std::string bytes(step.bytes, step.count);
    for (const AsciiPath path : {AsciiPath::vector, AsciiPath::portable}) {
      const Decoded d = decode("ab" + one + one + "cd", false, path);
      EXPECT_EQ(d.text, "ab" + bytes + bytes + "cd") << std::hex << static_cast<uint32_t>(cp);
      ASSERT_EQ(d.map.size(), 2u) << std::hex << static_cast<uint32_t>(cp);
      EXPECT_EQ(d.map[0].gap, 2u);
      EXPECT_EQ(d.map[1].gap, 0u);
      EXPECT_EQ(d.map[1].out_count, step.count);
      EXPECT_EQ(d.map[1].length, 2);
    }
  }
}

TEST(Decode, ThePortableAndTheVectorPathAgree) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> ascii(1, 127);
  for (size_t size = 0; size < 70; ++size) {
    for (size_t high = 0; high <= size; ++high) {  // high == size: none
      std::string input(size, ' ');
      for (char& c : input) c = static_cast<char>(ascii(random));
      if (high < size) input[high] = static_cast<char>(0x80 | ascii(random));
      std::string vector_out(size + 16, '\0'), portable_out(size + 16, '\0');
      const size_t v =
          segtext::copy_ascii(input.data(), size, vector_out.data(), AsciiPath::vector);
      const size_t p =
          segtext::copy_ascii(input.data(), size, portable_out.data(), AsciiPath::portable);
      ASSERT_EQ(v, high) << size;
      ASSERT_EQ(p, high) << size;
      EXPECT_EQ(vector_out.substr(0, v), input.substr(0, v));
      EXPECT_EQ(portable_out.substr(0, p), input.substr(0, p));
    }
  }
}

// The map has an entry for each character that is not ASCII, and none for
// a Windows-1252 input; between entries everything runs one to one.
TEST(Decode, TheMapHasAnEntryPerCharacterThatIsNotAscii) {
  const Decoded d = decode(
      "ab\xc3\xa9"
      "cd\xcc\x81"
      "e\xf0\x9f\x98\x80",
      false, AsciiPath::vector);
  ASSERT_EQ(d.map.size(), 3u);
  EXPECT_EQ(d.map[0].gap, 2u);  // "ab"
  EXPECT_EQ(d.map[0].length, 2);
  EXPECT_EQ(d.map[1].gap, 2u);  // "cd"
  EXPECT_EQ(d.map[1].out_count, 0);
  EXPECT_EQ(d.map[2].gap, 1u);  // "e"
  EXPECT_EQ(d.map[2].length, 4);
  EXPECT_EQ(d.map[2].units, 2);
  Decoder cp1252({false, false, AsciiPath::vector});
  Buffer out;
  std::vector<MapEntry> map;
  Decoder::Result result{};
  ASSERT_TRUE(cp1252.decode("caf\xe9\x80", 5, true, out, map, &result));
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(std::string(out.data(), out.size()), "caf\xe9\x80");
}

// Cut anywhere, a character waits for its next piece: the decoder leaves it
// unconsumed, and the pieces give what the whole gives.
TEST(Decode, PiecesThatCutACharacterGiveTheWholesResult) {
  const std::string input =
      "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xe3\x80\x82"
      "a \xe3\x80\x82 end\xcc\x81.";
  const Decoded whole = decode(input, false, AsciiPath::vector);
  for (size_t cut = 1; cut < input.size(); ++cut) {
    SCOPED_TRACE(cut);
    Decoder decoder({true, false, AsciiPath::vector});
    Buffer out;
    std::vector<MapEntry> map;
    Decoder::Result first{}, second{};
    ASSERT_TRUE(decoder.decode(input.data(), cut, false, out, map, &first));
    EXPECT_NE(first.stop, Decoder::Stop::invalid);
    const std::string rest = input.substr(first.consumed);
    ASSERT_TRUE(decoder.decode(rest.data(), rest.size(), true, out, map, &second));
    EXPECT_EQ(second.stop, Decoder::Stop::done);
    EXPECT_EQ(std::string(out.data(), out.size()), whole.text);
    EXPECT_EQ(map.size(), whole.map.size());
    EXPECT_EQ(decoder.where().cp, whole.end.cp);
  }
}

}  // namespace
