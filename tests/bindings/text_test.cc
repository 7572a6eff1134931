// The C++ header on UTF-8 and Windows-1252 text: the same boundaries for
// both, stand-ins that move no boundary, invalid UTF-8 with its offset, and
// spans that cover every text without overlap.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "segmenter/segmenter.hpp"
#include "tools/common/white_space.h"

namespace {

using segmenter::Encoding;
using segmenter::InvalidUtf8;
using segmenter::Span;
using segmenter::Unit;

// The Windows-1252 form of a UTF-8 text that the code page can hold.
std::string to_cp1252(const std::string& utf8) {
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    const auto d = segmenter::text::decode_utf8(std::string_view(utf8).substr(at));
    const int byte = segmenter::text::cp1252_byte(d.code_point);
    EXPECT_GE(byte, 0) << "not in the code page: " << utf8;
    out.push_back(static_cast<char>(byte));
    at += d.length;
  }
  return out;
}

segmenter::Segmenter make(int32_t language, Encoding encoding = Encoding::utf8,
                          InvalidUtf8 invalid = InvalidUtf8::error) {
  return segmenter::Segmenter({.language = language, .encoding = encoding, .invalid = invalid});
}

TEST(Text, Utf8AndCp1252GiveTheSameBoundariesInTheirOwnOffsets) {
  struct Case {
    int language;
    std::string text;
  };
  const Case cases[] = {
      {1, "She said \xe2\x80\x9cStop.\xe2\x80\x9d Then she left."},
      {1, "It cost 5 \xe2\x82\xac. The caf\xc3\xa9 closed\xe2\x80\xa6 Later."},
      {0,
       "Er sagte: \xe2\x80\x9eHalt.\xe2\x80\x9c Dann ging er. Stra\xc3\x9f"
       "e 3. Ende."},
      {0, "\xc2\xbbJa!\xc2\xab rief sie. \xc3\x84pfel und Birnen."},
      {1, "Mr. M\xc3\xbcller left.\n\nA new one. Na\xc3\xafve? Yes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string cp1252 = to_cp1252(c.text);
    auto utf8_segmenter = make(c.language);
    auto cp1252_segmenter = make(c.language, Encoding::cp1252);
    const std::vector<Span> utf8_chars = utf8_segmenter.spans(c.text, Unit::characters);
    // One byte per character in Windows-1252: its byte and character offsets agree.
    EXPECT_EQ(cp1252_segmenter.spans(cp1252, Unit::bytes), utf8_chars);
    EXPECT_EQ(cp1252_segmenter.spans(cp1252, Unit::characters), utf8_chars);
    EXPECT_GE(utf8_chars.size(), 2u);
    // The UTF-8 byte spans hold the same sentences.
    const std::vector<std::string_view> sentences = utf8_segmenter.sentences(c.text);
    ASSERT_EQ(sentences.size(), utf8_chars.size());
    const std::vector<std::string_view> cp1252_sentences = cp1252_segmenter.sentences(cp1252);
    for (size_t k = 0; k < sentences.size(); ++k)
      EXPECT_EQ(to_cp1252(std::string(sentences[k])), cp1252_sentences[k]);
  }
}

// {U} a capital, {l} a small letter, {o} a letter of a caseless script, {s}
// a symbol or emoji, {d} a digit, {m} a combining mark, {z} a space, {q} {Q}
// opening and closing quotation marks, {.} {?} sentence marks of other
// scripts, {w} an ideographic full stop, {-} a dash. The first member of a
// kind is a character of Windows-1252 where the code page has one of that
// kind (a letter of a caseless script splits as a capital does); all
// others are outside it.
struct Kind {
  char name;
  std::vector<std::string> members;
};
const std::vector<Kind> kinds = {
    {'U', {"\xc3\x96", "\xd0\x96", "\xce\xa9", "\xc5\x81", "\xd4\xb1", "\xce\x94"}},
    {'l', {"\xc3\xb6", "\xd0\xb6", "\xcf\x89", "\xc5\x82", "\xd5\xa1", "\xc4\x9f"}},
    {'o', {"\xc3\x96", "\xe4\xbb\x96", "\xd8\xb9", "\xd7\x90", "\xe0\xb8\x81", "\xe3\x81\x82"}},
    {'s',
     {"\xc2\xa9", "\xf0\x9f\x98\x80", "\xe2\x98\x83", "\xe2\x88\x9e", "\xe2\x82\xb9",
      "\xe2\x91\xa0"}},
    {'d', {"7", "\xd9\xa3", "\xe0\xa5\xa8", "\xef\xbc\x95" /* full-width 5 */}},
    {'m', {"\xcc\x81", "\xcc\x88", "\xd6\xb8", "\xe2\x80\x8d" /* ZWJ */}},
    {'z', {" ", "\xe2\x80\x83", "\xe3\x80\x80", "\xe2\x80\x89"}},
    {'q', {"\xe2\x80\x9c", "\xe2\x80\x9b", "\xe2\x80\x9f", "\xe3\x80\x8c"}},
    {'Q', {"\xe2\x80\x9d", "\xe3\x80\x8d", "\xe3\x80\x8f", "\xe3\x80\x9e"}},
    {'.', {".", "\xd6\x89", "\xdb\x94", "\xe0\xa5\xa4"}},
    {'?', {"?", "\xcd\xbe", "\xd8\x9f", "\xe2\x81\x87"}},
    {'w', {"\xe3\x80\x82", "\xef\xbd\xa1"}},
    {'-', {"\xe2\x80\x94", "\xe2\x80\x95", "\xe2\xb8\xba", "\xe2\x80\x92"}},
};

std::string fill(const std::string& pattern, char name, const std::string& member) {
  std::string out;
  for (size_t k = 0; k < pattern.size(); ++k) {
    if (pattern[k] == '{' && k + 2 < pattern.size() && pattern[k + 2] == '}') {
      if (pattern[k + 1] == name) {
        out += member;
        k += 2;
        continue;
      }
    }
    out.push_back(pattern[k]);
  }
  return out;
}

TEST(Text, CharactersOutsideTheCodePageMoveNoBoundary) {
  const std::string patterns[] = {
      "He left. {U}{l}{l} came. Then {U}. {U}. {U}{l}{l}{l} spoke{.} Yes.",
      "We met {U}{l}{l}{l}. then {l}{l} went on. {l}{l}{l}. And {U}{U}.",
      "{o}{o}{o}{w}{o}{o}{w}{o}{o}. Done{w} {o}{o}? End.",
      "It rained {s}. {s} Then {s}{s} stopped. Fine {s}",
      "Pay {d}{d}.{d} now. It is {d}. Then {d}{d}{d}. More.",
      "Cafe{m}. Na{m}ive{m} people{m}{m} left. {U}{m}{l} too.",
      "He left.{z}Then{z}{z}she came.{z}{z}{U}{l} too.",
      "She said {q}Stop.{Q} Then{q} {q}Go!{Q} {q}ok{Q}.",
      "Really{?} {U}{l} yes{?} and no{.} Next.",
      "A pause {-} then more. Words{-}{-}Words. End{-} Go.",
  };
  for (const int language : {0, 1}) {
    auto s = make(language);
    for (const std::string& pattern : patterns) {
      for (const Kind& kind : kinds) {
        if (pattern.find(std::string("{") + kind.name + "}") == std::string::npos) continue;
        std::vector<Span> first;
        for (const std::string& member : kind.members) {
          // The other kinds take their first member. Each member is one
          // character, so the spans of all must be the same.
          std::string text = fill(pattern, kind.name, member);
          for (const Kind& other : kinds) text = fill(text, other.name, other.members[0]);
          SCOPED_TRACE(testing::Message() << "language " << language << ": " << text);
          const std::vector<Span> spans = s.spans(text, Unit::characters);
          if (first.empty()) first = spans;
          EXPECT_EQ(spans, first);
        }
      }
    }
  }
}

TEST(Text, StandInsSplitAsTheLettersAndMarksTheyStandFor) {
  struct Case {
    std::string text;
    std::vector<std::string> sentences;
  };
  const Case cases[] = {
      {"\xd0\x9e\xd0\xbd \xd1\x83\xd1\x88\xd1\x91\xd0\xbb. \xd0\x9e\xd0\xbd\xd0\xb0 "
       "\xd0\xbe\xd1\x81\xd1\x82\xd0\xb0\xd0\xbb\xd0\xb0\xd1\x81\xd1\x8c.",
       {"\xd0\x9e\xd0\xbd \xd1\x83\xd1\x88\xd1\x91\xd0\xbb.",
        "\xd0\x9e\xd0\xbd\xd0\xb0 "
        "\xd0\xbe\xd1\x81\xd1\x82\xd0\xb0\xd0\xbb\xd0\xb0\xd1\x81\xd1\x8c."}},
      // A small letter after a full stop goes on with the sentence.
      {"\xd0\xb4\xd0\xbe \xd0\xbd. \xd1\x8d. \xd1\x82\xd0\xb0\xd0\xba",
       {"\xd0\xb4\xd0\xbe \xd0\xbd. \xd1\x8d. \xd1\x82\xd0\xb0\xd0\xba"}},
      // Ideographic full stops end sentences without a space.
      {"\xe4\xbb\x96\xe8\xb5\xb0\xe4\xba\x86\xe3\x80\x82\xe5\xa5\xb9\xe6\x9d\xa5\xe4\xba\x86\xe3"
       "\x80\x82",
       {"\xe4\xbb\x96\xe8\xb5\xb0\xe4\xba\x86\xe3\x80\x82",
        "\xe5\xa5\xb9\xe6\x9d\xa5\xe4\xba\x86\xe3\x80\x82"}},
      // An emoji after a full stop starts the next sentence, as a symbol does.
      {"Done. \xf0\x9f\x98\x80 Next one.", {"Done.", "\xf0\x9f\x98\x80 Next one."}},
      // A decomposed accent stays with its letter.
      {"Cafe\xcc\x81. Then.", {"Cafe\xcc\x81.", "Then."}},
  };
  auto s = make(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string_view> got = s.sentences(c.text);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.sentences);
  }
}

TEST(Text, InvalidUtf8IsAnErrorWithItsOffsetOrReplaced) {
  struct Case {
    std::string text;
    size_t offset;
  };
  const Case cases[] = {
      {"Fine. \xff here.", 6},
      {"ab\xc3", 2},         // cut short at the end
      {"ab\xe2\x82 cd", 2},  // cut short before a space
      {"\xc0\xaf overlong", 0},
      {"x \xed\xa0\x80 surrogate", 2},
      {"x \xf4\x90\x80\x80 too high", 2},
      {"ok \x80 lone continuation", 3},
  };
  auto strict = make(1);
  auto lenient = make(1, Encoding::utf8, InvalidUtf8::replace);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      strict.spans(c.text);
      ADD_FAILURE() << "no error";
    } catch (const segmenter::InvalidText& error) {
      EXPECT_EQ(error.offset(), c.offset);
      EXPECT_NE(std::string(error.what()).find(std::to_string(c.offset)), std::string::npos);
    }
    const std::vector<Span> spans = lenient.spans(c.text);
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans.back().end, c.text.find_last_not_of(' ') + 1);
  }
}

// White space that separates sentences: the blanks of the code page and
// the spaces and separators of Unicode that stand in as blanks.
bool separates(char32_t c) {
  return c < 0x100 ? segmenter::text::is_blank(static_cast<char>(c)) : is_wide_space(c);
}

// Characters that the segmenter gets as nothing (among the atoms below).
bool is_zero_width(char32_t c) { return c == 0x0301 || c == 0x200D || c == 0xFEFF; }

// Checks that spans (in bytes and characters) cover `text` as they must:
// ordered, apart, never empty, with nothing between them but white space,
// and a character of no width only where white space or an end is on both
// sides of it; every other character belongs to a sentence.
void expect_cover(const std::string& text, const std::vector<Span>& bytes,
                  const std::vector<Span>& characters) {
  ASSERT_EQ(bytes.size(), characters.size());
  std::vector<size_t> character_at(text.size() + 1, 0);  // at each character's first byte
  std::vector<size_t> starts;                            // of each character
  std::vector<char32_t> code_points;
  for (size_t at = 0; at < text.size();) {
    const auto d = segmenter::text::decode_utf8(std::string_view(text).substr(at));
    ASSERT_EQ(d.status, segmenter::text::Decoded::ok);
    character_at[at] = starts.size();
    starts.push_back(at);
    code_points.push_back(d.code_point);
    at += d.length;
  }
  character_at[text.size()] = starts.size();
  std::vector<bool> outside(text.size(), true);  // may be outside every sentence
  // Whether the nearest character of some width from character k on, in
  // direction `step`, is white space or missing.
  const auto blank_beside = [&](size_t k, int step) {
    for (auto j = static_cast<std::ptrdiff_t>(k) + step;
         j >= 0 && j < static_cast<std::ptrdiff_t>(code_points.size()); j += step)
      if (!is_zero_width(code_points[j])) return separates(code_points[j]);
    return true;
  };
  for (size_t k = 0; k < code_points.size(); ++k) {
    const bool lone = is_zero_width(code_points[k]) && blank_beside(k, -1) && blank_beside(k, 1);
    outside[starts[k]] = separates(code_points[k]) || lone;
  }
  size_t covered = 0;
  auto expect_outside = [&](size_t from, size_t to) {
    for (size_t b = from; b < to; ++b) {
      if ((static_cast<unsigned char>(text[b]) & 0xC0) != 0x80) {
        EXPECT_TRUE(outside[b]) << "byte " << b << " is in no sentence";
      }
    }
  };
  for (size_t k = 0; k < bytes.size(); ++k) {
    const Span& span = bytes[k];
    EXPECT_LT(span.start, span.end);
    EXPECT_LE(covered, span.start);
    expect_outside(covered, span.start);
    EXPECT_EQ(characters[k].start, character_at[span.start]);
    EXPECT_EQ(characters[k].end, character_at[span.end]);
    covered = span.end;
  }
  expect_outside(covered, text.size());
}

TEST(Text, SpansCoverEveryTextWithoutOverlapInBytesAndCharacters) {
  const std::vector<std::string> atoms = {"He",
                                          "left",
                                          ".",
                                          " ",
                                          "\n",
                                          "\n\n",
                                          "Mr.",
                                          "\xe2\x80\x9c",
                                          "\xe2\x80\x9d",
                                          "!",
                                          "?",
                                          "\xc3\xa9",
                                          "\xd0\x96",
                                          "\xd0\xb6",
                                          "\xf0\x9f\x98\x80",
                                          "\xcc\x81",
                                          "\xe3\x80\x82",
                                          "\xe4\xbb\x96",
                                          "3",
                                          "(",
                                          ")",
                                          "\t",
                                          std::string(1, '\0'),
                                          "\xc2\xa0",
                                          "etc.",
                                          "A.",
                                          ":t.",
                                          ":et.",
                                          "\r\n",
                                          "\xe2\x80\xa8",
                                          "\xe2\x80\xa9"};
  std::mt19937 random(20261230);
  for (const int language : {0, 1}) {
    auto s = make(language);
    for (int trial = 0; trial < 200; ++trial) {
      std::string text;
      const int length = static_cast<int>(random() % 80);
      for (int k = 0; k < length; ++k) text += atoms[random() % atoms.size()];
      SCOPED_TRACE(testing::Message()
                   << "language " << language << ": " << testing::PrintToString(text));
      expect_cover(text, s.spans(text, Unit::bytes), s.spans(text, Unit::characters));
    }
  }
}

TEST(Text, TheLastSentenceIsASpanAndBlankTextHasNone) {
  auto s = make(1);
  EXPECT_EQ(s.spans("He left. Then"), (std::vector<Span>{{0, 8}, {9, 13}}));
  EXPECT_EQ(s.spans("He left.  \n"), (std::vector<Span>{{0, 8}}));
  EXPECT_EQ(s.spans(" \n\t "), std::vector<Span>{});
  EXPECT_EQ(s.spans(""), std::vector<Span>{});
  // A NUL ends one text and starts another.
  EXPECT_EQ(s.spans(std::string("One. Two\0Three", 14)),
            (std::vector<Span>{{0, 4}, {5, 8}, {9, 14}}));
}

// A line feed past 2048 bytes of one sentence cuts the scan after it; when
// it is the text's last byte, the last scan ends exactly at the text's end.
TEST(Text, AScanThatEndsExactlyAtTheEndOfTheTextIsNoFailure) {
  auto s = make(1);
  std::string words;
  while (words.size() < 2100) words += "word ";
  for (const std::string& text : {words + "\n", words + "end.\n", "One. " + words + "\n"}) {
    const std::vector<Span> spans = s.spans(text, Unit::bytes);
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans.back().end, text.find_last_not_of(" \n") + 1) << text.size();
  }
}

TEST(Handle, MovesAndNamesItsLanguages) {
  segmenter::Segmenter a = make(0);
  segmenter::Segmenter b = std::move(a);
  EXPECT_EQ(b.sentences("Er ging. Dann kam sie.").size(), 2u);
  int32_t code = -1;
  EXPECT_TRUE(segmenter::parse_language("de", &code));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(segmenter::parse_language("english", &code));
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(segmenter::parse_language("7", &code));
  EXPECT_EQ(code, 7);
  // Every language of the list by both its names, to its one code.
  for (const segmenter::LanguageName& language : segmenter::language_names) {
    for (const std::string_view name : {language.name, language.english_name}) {
      code = -1;
      EXPECT_TRUE(segmenter::parse_language(name, &code)) << name;
      EXPECT_EQ(code, language.code) << name;
    }
  }
  EXPECT_TRUE(segmenter::parse_language("fr", &code));
  EXPECT_EQ(code, 26226);
  for (const char* bad : {"", "xx", "French", "1x", "-", "99999999999"})
    EXPECT_FALSE(segmenter::parse_language(bad, &code)) << bad;
}

}  // namespace
