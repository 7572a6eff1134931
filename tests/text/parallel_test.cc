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

#include "text/core_run.h"

namespace {

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Ends : segtext::EndSink {
  std::vector<int64_t> ends;
  size_t stop_after = SIZE_MAX;  // stops once this many ends came
  bool take(const int64_t* some, size_t count) override {
    ends.insert(ends.end(), some, some + count);
    return ends.size() < stop_after;
  }
};

struct Observed : segtext::CoreObserver {
  std::vector<int64_t> ends;
  std::vector<int64_t> starts;
  void sentence_end(int64_t end) override { ends.push_back(end); }
  void scan_start(int64_t at) override { starts.push_back(at); }
};

class Language {
 public:
  explicit Language(const char* name) { segtext_language_open(name, nullptr, &language_, nullptr); }
  ~Language() { segtext_language_release(language_); }
  const segtext_language& operator*() const { return *language_; }
  bool ok() const { return language_ != nullptr; }

 private:
  segtext_language* language_ = nullptr;
};

// The reference: one run over the whole text on one handle.
std::vector<int64_t> whole_text_ends(const segtext_language& language, bool line_mode,
                                     const std::string& text) {
  segtext::CoreRunner runner;
  EXPECT_EQ(runner.open(language, line_mode, nullptr), SEGTEXT_OK);
  Observed observed;
  EXPECT_EQ(runner.run(text.c_str(), text.size(), 0, SIZE_MAX, observed), SEGTEXT_OK);
  return observed.ends;
}

// Small pieces, so that even the samples are cut many times.
constexpr segtext::ParallelTuning small_pieces{3000, 4};

std::vector<int64_t> parallel(const segtext_language& language, bool line_mode,
                              const std::string& text, unsigned threads,
                              segtext::ParallelStats* stats = nullptr,
                              const segtext::ParallelTuning& tuning = small_pieces) {
  Ends sink;
  EXPECT_EQ(segtext::parallel_ends(language, line_mode, text.c_str(), text.size(), threads, sink,
                                   stats, nullptr, tuning),
            SEGTEXT_OK);
  return sink.ends;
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
    const Language language(c.language);
    ASSERT_TRUE(language.ok());
    const std::string text = file_bytes(c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    // Repeated with a shift, so that the pieces fall at ever other places
    // of the text.
    const std::string repeated = text + text.substr(7) + text.substr(1001) + text;
    for (const std::string* t : {&text, &repeated}) {
      for (bool line_mode : {false, true}) {
        SCOPED_TRACE(std::string(c.file) + (line_mode ? " line mode" : "") + " size " +
                     std::to_string(t->size()));
        const std::vector<int64_t> expected = whole_text_ends(*language, line_mode, *t);
        for (unsigned threads : {1u, 2u, 3u, 4u, 8u})
          EXPECT_EQ(parallel(*language, line_mode, *t, threads), expected) << threads << " threads";
      }
    }
  }
}

TEST(Threads, ParallelEndsAreThoseOfOneRunOnHardTexts) {
  const Language english("en");
  ASSERT_TRUE(english.ok());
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
      const std::vector<int64_t> expected = whole_text_ends(*english, line_mode, text);
      for (unsigned threads : {2u, 5u, 8u})
        EXPECT_EQ(parallel(*english, line_mode, text, threads), expected) << threads << " threads";
    }
  }
}

TEST(Threads, ParallelRunStartsItsPiecesAtScanStartsOfProse) {
  // On prose with line feeds the guesses hold, so the pieces are taken as
  // they were run, and none is run twice.
  const Language english("en");
  ASSERT_TRUE(english.ok());
  std::string prose = file_bytes(SEG_SAMPLE_DIR "/sample-en.txt");
  std::string text;
  for (int k = 0; k < 20; ++k) text += prose.substr(k * 13);
  segtext::ParallelStats stats;
  EXPECT_EQ(parallel(*english, false, text, 4, &stats), whole_text_ends(*english, false, text));
  EXPECT_GT(stats.pieces, 8u);
  EXPECT_EQ(stats.missed, 0u);
  EXPECT_EQ(stats.rounds, 1u);
}

TEST(Threads, ParallelRunStopsWhenTheSinkSaysSo) {
  const Language english("en");
  ASSERT_TRUE(english.ok());
  const std::string prose = file_bytes(SEG_SAMPLE_DIR "/sample-en.txt");
  const std::string text = prose + prose + prose + prose;
  const std::vector<int64_t> expected = whole_text_ends(*english, false, text);
  ASSERT_GT(expected.size(), 100u);
  for (size_t stop_after : {size_t{1}, size_t{50}, expected.size() - 1}) {
    Ends sink;
    sink.stop_after = stop_after;
    segtext_error error{};
    EXPECT_EQ(segtext::parallel_ends(*english, false, text.c_str(), text.size(), 4, sink, nullptr,
                                     &error, small_pieces),
              SEGTEXT_STOPPED);
    EXPECT_EQ(error.status, SEGTEXT_STOPPED);
    // What came is the start of the whole-text ends, a piece's worth at most more.
    ASSERT_GE(sink.ends.size(), stop_after);
    EXPECT_TRUE(std::equal(sink.ends.begin(), sink.ends.end(), expected.begin()));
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
