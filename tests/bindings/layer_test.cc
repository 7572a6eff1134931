// The C++ header as a layer over the text library: units, languages shared
// across threads, streams cut anywhere, parallel runs, and errors carried
// out of the library as exceptions (the caller's own among them).
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "segmenter/segmenter.hpp"

namespace {

using segmenter::Span;
using segmenter::Unit;

// A few paragraphs of mixed text, as often as `copies` says.
std::string prose(int copies) {
  std::string text;
  for (int k = 0; k < copies; ++k)
    text +=
        "Mr. Smith went to Washington. He stayed at the Hotel etc. and then left.\n\n"
        "She said \xe2\x80\x9cStop.\xe2\x80\x9d Then she left. \xf0\x9f\x98\x80 Fine!\n"
        "Gr\xc3\xbc\xc3\x9f"
        "e aus K\xc3\xb6ln. Bis bald. \xe4\xbb\x96\xe8\xb5\xb0\xe4\xba\x86\xe3\x80\x82\n\n";
  return text;
}

TEST(Layer, SpansInEveryUnit) {
  segmenter::Segmenter s;
  const std::string text = "Ja \xf0\x9f\x98\x80. Bis sp\xc3\xa4ter.";
  EXPECT_EQ(s.spans(text, Unit::bytes), (std::vector<Span>{{0, 8}, {9, 21}}));
  EXPECT_EQ(s.spans(text, Unit::characters), (std::vector<Span>{{0, 5}, {6, 17}}));
  EXPECT_EQ(s.spans(text, Unit::utf16), (std::vector<Span>{{0, 6}, {7, 18}}));
  // for_each gives what spans gives, in each unit.
  for (const Unit unit : {Unit::bytes, Unit::characters, Unit::utf16}) {
    std::vector<Span> got;
    s.for_each(
        text, [&](Span span) { got.push_back(span); }, unit);
    EXPECT_EQ(got, s.spans(text, unit));
  }
}

TEST(Layer, ALanguageServesSegmentersOnManyThreads) {
  const segmenter::Language german("de");
  EXPECT_EQ(german.code(), 0);
  const std::string text = prose(20);
  const std::vector<Span> expected = segmenter::Segmenter(german).spans(text);
  ASSERT_GT(expected.size(), 100u);
  std::vector<std::vector<Span>> found(8);
  std::vector<std::thread> threads;
  for (size_t k = 0; k < found.size(); ++k) {
    threads.emplace_back([&, k] {
      segmenter::Segmenter own(german);  // a copy of the language, one handle each
      for (int pass = 0; pass < 5; ++pass) found[k] = own.spans(text);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::vector<Span>& spans : found) EXPECT_EQ(spans, expected);
}

TEST(Layer, AStreamCutAnywhereGivesTheWholeTextsSpans) {
  const std::string text = prose(6) + "And a last one without an end";
  const segmenter::Language english("en");
  for (const Unit unit : {Unit::bytes, Unit::characters}) {
    const std::vector<Span> whole = segmenter::Segmenter(english).spans(text, unit);
    std::mt19937 random(20270103);
    for (int trial = 0; trial < 20; ++trial) {
      segmenter::Stream stream(english, {}, unit);
      std::vector<Span> got;
      const auto take = [&](Span span) { got.push_back(span); };
      for (size_t at = 0; at < text.size();) {
        const size_t piece = trial == 0 ? 1 : 1 + random() % 300;
        stream.feed(std::string_view(text).substr(at, piece), take);
        at += piece;
      }
      stream.finish(take);
      EXPECT_EQ(got, whole) << "trial " << trial;
    }
  }
}

TEST(Layer, ParallelRunsGiveTheSpansOfOneThread) {
  segmenter::Segmenter s;
  const std::string text = prose(3000);
  const std::vector<Span> expected = s.spans(text);
  for (const unsigned threads : {1u, 4u, 0u}) {
    std::vector<Span> got;
    s.for_each_parallel(text, threads, [&](Span span) { got.push_back(span); });
    EXPECT_EQ(got, expected) << threads << " threads";
  }
}

TEST(Layer, ErrorsComeOutAsExceptions) {
  segmenter::Segmenter s;
  // Invalid UTF-8: the sentences that the bytes before it settle, those of
  // the text without the fault, then the fault with its offset.
  const std::string valid = prose(40);
  std::vector<Span> before;
  try {
    s.for_each(valid + "Bad \xff here.", [&](Span span) { before.push_back(span); });
    ADD_FAILURE() << "no error";
  } catch (const segmenter::InvalidText& error) {
    EXPECT_EQ(error.offset(), valid.size() + 4);
    EXPECT_EQ(error.status(), SEGTEXT_INVALID_UTF8);
  }
  const std::vector<Span> whole = s.spans(valid);
  ASSERT_FALSE(before.empty());
  ASSERT_LE(before.size(), whole.size());
  EXPECT_EQ(before, std::vector<Span>(whole.begin(), whole.begin() + before.size()));
  // The caller's exception, thrown inside the library's call, comes out as it was.
  EXPECT_THROW(s.for_each("One. Two.", [](Span) { throw std::out_of_range("mine"); }),
               std::out_of_range);
  // The handle is still good afterwards.
  EXPECT_EQ(s.spans("One. Two."), (std::vector<Span>{{0, 4}, {5, 9}}));
  // A call on the handle from its own callback is refused.
  try {
    s.for_each("One. Two.", [&](Span) { s.spans("Three."); });
    ADD_FAILURE() << "no error";
  } catch (const segmenter::Error& error) {
    EXPECT_EQ(error.status(), SEGTEXT_BUSY);
  }
  EXPECT_THROW(segmenter::Language("klingon"), segmenter::Error);
}

TEST(Layer, UsersListsThatCannotBeReadAreErrors) {
  const std::string dir = testing::TempDir();
  const std::string bad = dir + "layer_bad_abbreviations.txt";
  FILE* file = std::fopen(bad.c_str(), "w");
  std::fputs("ok.\nAbk. sometimes\n", file);
  std::fclose(file);
  try {
    segmenter::Language german("de", {.abbreviations = {bad}});
    ADD_FAILURE() << "no error";
  } catch (const segmenter::Error& error) {
    EXPECT_EQ(error.status(), SEGTEXT_BAD_LINE);
    EXPECT_EQ(error.line(), 2);
  }
  for (const std::string& path : {dir + "layer_missing.txt", dir}) {
    try {
      segmenter::Language german("de", {.words = {path}});
      ADD_FAILURE() << "no error for " << path;
    } catch (const segmenter::Error& error) {
      EXPECT_EQ(error.status(), SEGTEXT_CANNOT_READ) << path;
      // A folder is named as one, not taken for a file too large for memory.
      if (path == dir) {
        EXPECT_NE(std::string(error.what()).find("is a directory"), std::string::npos);
      }
    }
  }
  std::remove(bad.c_str());
}

}  // namespace
