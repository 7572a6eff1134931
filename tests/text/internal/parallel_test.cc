// The parallel run: on any number of threads and any cut into pieces, the
// ends of one whole-text run, however good or bad the guesses of scan starts
// are for the text.
#include "text/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/text/text_helpers.h"
#include "text/core_run.h"

namespace {

using text_test::file_bytes;

struct Observed : segtext::CoreObserver {
  std::vector<int64_t> ends;
  std::vector<int64_t> starts;
  void sentence_end(int64_t end) override { ends.push_back(end); }
  void scan_start(int64_t at) override { starts.push_back(at); }
};

// The reference: one run over the whole text on one handle.
std::vector<int64_t> whole_text_ends(const segtext_language& language, bool line_mode,
                                     const std::string& text, size_t stop = SIZE_MAX,
                                     size_t* next = nullptr) {
  segtext::CoreRunner runner;
  EXPECT_EQ(runner.open(language, line_mode, nullptr), SEGTEXT_OK);
  Observed observed;
  EXPECT_EQ(runner.run(text.c_str(), text.size(), 0, stop, observed, next), SEGTEXT_OK);
  return observed.ends;
}

// Small pieces, so that even the samples are cut many times.
constexpr segtext::ParallelTuning small_pieces{3000, 4};

std::vector<int64_t> parallel(const segtext_language& language, bool line_mode,
                              const std::string& text, unsigned threads,
                              segtext::ParallelStats* stats = nullptr, size_t stop = SIZE_MAX,
                              size_t* next = nullptr) {
  Observed observed;
  EXPECT_EQ(segtext::parallel_ends(language, line_mode, text.c_str(), text.size(), stop, threads,
                                   observed, next, stats, nullptr, small_pieces),
            SEGTEXT_OK);
  EXPECT_TRUE(observed.starts.empty());
  return observed.ends;
}

// Texts of the shapes that make scans hard to guess: no line feeds, lines
// that all end in a sentence mark, unclosed and closed marked blocks, runs
// of blank lines, brackets that stay open, long words, CR LF line ends.
std::string random_text(std::mt19937& random, size_t size) {
  static const char* const pieces[] = {"word ",
                                       "Word ",
                                       "the ",
                                       "and ",
                                       "Mr. ",
                                       "U.S. ",
                                       "A. B. Smith ",
                                       "end. ",
                                       "End. Next ",
                                       "what? ",
                                       "so! ",
                                       "\n",
                                       "\n",
                                       "\n\n",
                                       "\n\n\n",
                                       " \n \n",
                                       "\r\n",
                                       "\t",
                                       ":t. ",
                                       ":et. ",
                                       ":et.\n",
                                       "(",
                                       ")",
                                       "[x] ",
                                       "\"",
                                       "\x93",
                                       "\x94",
                                       "\xAB",
                                       "... ",
                                       "e.g. ",
                                       "3. ",
                                       "\xA0",
                                       "verylongwordwithoutanyspaceinsideitatall",
                                       "x",
                                       ";",
                                       ": ",
                                       "-",
                                       "\v",
                                       "\f",
                                       "\xC4rger. "};
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  std::string text;
  while (text.size() < size) text += pieces[pick(random)];
  text.resize(size);
  return text;
}

TEST(Threads, ParallelEndsAreThoseOfOneRunOnTheSamples) {
  struct Case {
    const char* language;
    const char* file;
  } cases[] = {{"en", SEG_SAMPLE_DIR "/sample-en.txt"},
               {"de", SEG_SAMPLE_DIR "/sample-de.txt"},
               {"en", SEG_TEST_DATA_DIR "/match-en.txt"},
               {"de", SEG_TEST_DATA_DIR "/match-de.txt"},
               {"en", SEG_TEST_DATA_DIR "/shared-texts.txt"}};
  for (const Case& c : cases) {
    const text_test::Language language(c.language);
    ASSERT_NE(language.get(), nullptr);
    const std::string text = file_bytes(c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    // Repeated with a shift, so that the pieces fall at ever other places
    // of the text.
    const std::string repeated = text + text.substr(7) + text.substr(1001) + text;
    for (const std::string* t : {&text, &repeated}) {
      for (bool line_mode : {false, true}) {
        if (line_mode && t == &text) continue;  // the longer text has more pieces
        SCOPED_TRACE(std::string(c.file) + (line_mode ? " line mode" : "") + " size " +
                     std::to_string(t->size()));
        const std::vector<int64_t> expected = whole_text_ends(*language.get(), line_mode, *t);
        for (unsigned threads : {1u, 3u, 8u})
          EXPECT_EQ(parallel(*language.get(), line_mode, *t, threads), expected)
              << threads << " threads";
      }
    }
  }
}

TEST(Threads, ParallelEndsAreThoseOfOneRunOnHardTexts) {
  const text_test::Language english("en");
  ASSERT_NE(english.get(), nullptr);
  std::mt19937 random(26);
  std::vector<std::string> texts;
  for (size_t size : {0, 1, 2, 100, 2049, 2305, 5000, 40000, 150000})
    texts.push_back(random_text(random, size));
  // No line feed at all, and one line feed only after 2048 bytes.
  texts.push_back(std::string(50000, 'a'));
  texts.push_back(std::string(3000, 'b') + "\n" + std::string(30000, 'c'));
  std::string prose = file_bytes(SEG_SAMPLE_DIR "/sample-en.txt");
  std::string one_line = prose + prose + prose;
  for (char& c : one_line)
    if (c == '\n') c = ' ';
  texts.push_back(one_line);
  // An unclosed marked block early on, which each scan after it reads to the end.
  texts.push_back("Begin. :t. open block" + prose + prose);
  // Blank lines only.
  texts.push_back(std::string(20000, '\n'));
  for (const std::string& text : texts) {
    for (bool line_mode : {false, true}) {
      SCOPED_TRACE("size " + std::to_string(text.size()) + (line_mode ? " line mode" : ""));
      const std::vector<int64_t> expected = whole_text_ends(*english.get(), line_mode, text);
      for (unsigned threads : {2u, 5u, 8u})
        EXPECT_EQ(parallel(*english.get(), line_mode, text, threads), expected)
            << threads << " threads";
    }
  }
}

TEST(Threads, ParallelRunStartsItsPiecesAtScanStartsOfProse) {
  // On prose with line feeds the guesses hold, so the pieces are taken as
  // they were run, and none is run twice.
  const text_test::Language english("en");
  ASSERT_NE(english.get(), nullptr);
  std::string prose = file_bytes(SEG_SAMPLE_DIR "/sample-en.txt");
  std::string text;
  for (int k = 0; k < 20; ++k) text += prose.substr(k * 13);
  segtext::ParallelStats stats;
  EXPECT_EQ(parallel(*english.get(), false, text, 4, &stats),
            whole_text_ends(*english.get(), false, text));
  EXPECT_GT(stats.pieces, 8u);
  EXPECT_EQ(stats.missed, 0u);
  EXPECT_EQ(stats.rounds, 1u);
}

TEST(Threads, ParallelRunStopsAtTheFirstScanStartPastItsStop) {
  // What the whole-text path asks for before invalid UTF-8: the ends up to
  // a stop, and where the run goes on.
  const text_test::Language english("en");
  ASSERT_NE(english.get(), nullptr);
  const std::string prose = file_bytes(SEG_SAMPLE_DIR "/sample-en.txt");
  const std::string text = prose + prose + prose + prose;
  for (size_t stop : {size_t{1}, size_t{9000}, size_t{50000}, text.size() - 100}) {
    SCOPED_TRACE(stop);
    size_t expected_next = 0;
    const std::vector<int64_t> expected =
        whole_text_ends(*english.get(), false, text, stop, &expected_next);
    size_t next = 0;
    EXPECT_EQ(parallel(*english.get(), false, text, 4, nullptr, stop, &next), expected);
    EXPECT_EQ(next, expected_next);
  }
}

TEST(ScanGuess, ReadsNothingOutsideTheScansBytes) {
  // A text that ends where the guess has to look past it: ASan sees any read
  // beyond, and a guess from the last bytes lands past the end.
  const std::string words = "one two three four five six seven eight nine ten.\n";
  std::string text;
  while (text.size() < 3000) text += words;
  auto* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  for (size_t start : {size_t{0}, size_t{500}, text.size() - 2000, text.size() - 1})
    EXPECT_GT(segtext::likely_next_scan(copy, text.size(), start, false), start);
  EXPECT_GE(segtext::likely_next_scan(copy, text.size(), text.size() - 10, true), text.size());
  delete[] copy;
}

}  // namespace

namespace {

// Decoding in pieces: the bytes, the map and where it stopped, as one
// decoder gives them, around characters of every length, wide punctuation
// whose stand-in looks at the next character, and invalid bytes.
TEST(Threads, DecodingInPiecesIsDecodingInOne) {
  static const char* const pieces[] = {"plain words and more ",
                                       "\xC3\xA9t\xC3\xA9 ",
                                       "\xE2\x80\x94",
                                       "\xF0\x9F\x98\x80",
                                       "\xEF\xBC\x8E"
                                       "a",
                                       "\xEF\xBC\x81 ",
                                       "\xCC\x81",
                                       "\xEF\xBB\xBF",
                                       "\xE4\xB8\xAD\xE6\x96\x87",
                                       "\n\n",
                                       "x"};
  std::mt19937 random(11);
  std::string text;
  while (text.size() < (size_t{5} << 20)) text += pieces[random() % std::size(pieces)];
  std::string broken = text;
  broken[3u << 20] = '\xFF';
  std::string early = text;
  early[1000] = '\xC3';
  early[1001] = 'x';
  struct Case {
    const char* name;
    const std::string* text;
    segtext::DecodeOptions options;
  } cases[] = {{"valid", &text, {}},
               {"invalid late", &broken, {}},
               {"invalid late, replaced", &broken, {true, true}},
               {"invalid early", &early, {}},
               {"Windows-1252", &broken, {false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    segtext::Buffer one_out;
    std::vector<segtext::MapEntry> one_map;
    segtext::Decoder::Result one_result{};
    segtext::Decoder decoder(c.options);
    ASSERT_TRUE(
        decoder.decode(c.text->data(), c.text->size(), true, one_out, one_map, &one_result));
    for (unsigned threads : {2u, 5u, 8u}) {
      SCOPED_TRACE(threads);
      segtext::Buffer out;
      std::vector<segtext::MapEntry> map;
      segtext::Decoder::Result result{};
      ASSERT_TRUE(segtext::parallel_decode(c.options, c.text->data(), c.text->size(), threads, out,
                                           map, &result));
      EXPECT_EQ(result.stop, one_result.stop);
      EXPECT_EQ(result.consumed, one_result.consumed);
      ASSERT_EQ(out.size(), one_out.size());
      EXPECT_EQ(std::memcmp(out.data(), one_out.data(), out.size()), 0);
      ASSERT_EQ(map.size(), one_map.size());
      for (size_t k = 0; k < map.size(); ++k) {
        const segtext::MapEntry& a = map[k];
        const segtext::MapEntry& b = one_map[k];
        ASSERT_TRUE(a.gap == b.gap && a.out_count == b.out_count && a.length == b.length &&
                    a.units == b.units && a.byte_order_mark == b.byte_order_mark)
            << "entry " << k;
      }
    }
  }
}

}  // namespace

namespace {

struct SpanList : segtext::SpanSink {
  text_test::Spans spans;
  size_t stop_after = SIZE_MAX;
  bool take(int64_t start, int64_t end) override {
    spans.emplace_back(start, end);
    return spans.size() < stop_after;
  }
};

// Cutting in ranges: every sentence as one cutter gives it, in every unit,
// with characters that convert to nothing and byte-order marks next to the
// cuts, blanks-only stretches and ends past the text's end.
TEST(Threads, CuttingInRangesIsCuttingInOne) {
  static const char* const pieces[] = {"Word ",        "and. ",
                                       "  ",           "\n\n",
                                       "\xCC\x81",     "\xEF\xBB\xBF",
                                       "\xE2\x80\x8B", "\xF0\x9F\x98\x80",
                                       "\xC3\xA9",     "x"};
  std::mt19937 random(5);
  std::string input;
  while (input.size() < (size_t{3} << 20)) input += pieces[random() % std::size(pieces)];
  segtext::Buffer converted;
  std::vector<segtext::MapEntry> map;
  segtext::Decoder::Result result{};
  segtext::Decoder decoder;
  ASSERT_TRUE(decoder.decode(input.data(), input.size(), true, converted, map, &result));
  const size_t size = converted.size();
  ASSERT_TRUE(converted.append("", 1));
  // Ends at random places, some twice, the last ones past the end.
  std::vector<int64_t> ends;
  for (int64_t at = 1; at < static_cast<int64_t>(size); at += 1 + random() % 20) {
    ends.push_back(at);
    if (random() % 50 == 0) ends.push_back(at);
  }
  ends.push_back(static_cast<int64_t>(size) + 1);
  ASSERT_GT(ends.size(), 4 * size_t{1 << 15});
  for (int32_t unit : {SEGTEXT_BYTES, SEGTEXT_CODE_POINTS, SEGTEXT_UTF16}) {
    const segtext::CutText text{converted.data(), 0, size, &ends, &map, unit};
    SpanList expected;
    ASSERT_EQ(segtext::parallel_cut(text, expected, 1), SEGTEXT_OK);
    for (unsigned threads : {2u, 8u}) {
      SpanList spans;
      EXPECT_EQ(segtext::parallel_cut(text, spans, threads), SEGTEXT_OK);
      EXPECT_EQ(spans.spans, expected.spans) << "unit " << unit << ", " << threads << " threads";
    }
    SpanList stopped;
    stopped.stop_after = 70000;
    EXPECT_EQ(segtext::parallel_cut(text, stopped, 8), SEGTEXT_STOPPED);
    EXPECT_EQ(stopped.spans.size(), 70000u);
  }
}

}  // namespace
