// The generated automaton against the reference matcher, step by step: on
// every short string over one byte of each class, on random strings made of
// the bytes and byte runs the rules care about, and on real prose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/scanner/rules/match_harness.h"
#include "tests/scanner/rules/match_oracle.h"

namespace {

using namespace std::string_literals;

// One byte of each class 1 to 28, and NUL, which is class 1 inside the text
// but the end mark to the automaton.
const std::string representatives = "\x01\t\n\v\f\r !\"\x94(),-.7:;>ADaet{}\xA0\xC0\0"s;

// Compares whole runs, of the step with wide scans and with plain ones; on a
// mismatch names the text as escaped bytes. Returns our steps.
std::vector<Step> expect_same_steps(const std::string& text,
                                    const std::vector<int32_t>& pieces = {}) {
  const std::vector<Step> ours = match_steps(text, pieces);
  const std::vector<Step> plain = match_steps(text, pieces, MatchRun::Stepper::library_plain_scans);
  EXPECT_EQ(ours, plain);
  const std::vector<Step> reference = oracle::steps(text);
  if (ours != reference) {
    std::string shown;
    for (const char c : text) {
      const auto b = static_cast<unsigned char>(c);
      char cell[8];
      std::snprintf(cell, sizeof cell, b >= 0x20 && b < 0x7f && b != '\\' ? "%c" : "\\x%02X", b);
      shown += cell;
    }
    ADD_FAILURE() << "text \"" << shown << "\"\n  ours:      " << ::testing::PrintToString(ours)
                  << "\n  reference: " << ::testing::PrintToString(reference);
  }
  return ours;
}

TEST(MatchDifferential, AgreesOnEveryStringOfUpToThreeClassBytes) {
  const size_t n = representatives.size();
  std::string text;
  expect_same_steps(text);
  for (size_t a = 0; a < n; ++a) {
    expect_same_steps(std::string(1, representatives[a]));
    for (size_t b = 0; b < n; ++b) {
      expect_same_steps({representatives[a], representatives[b]});
      for (size_t c = 0; c < n; ++c)
        expect_same_steps({representatives[a], representatives[b], representatives[c]});
    }
  }
}

// Random texts drawn from single bytes and from the runs that start or end
// matches (markers, initials, stops, line breaks), with a fixed seed.
std::string random_text(std::mt19937& random) {
  static const std::vector<std::string> pieces = [] {
    std::vector<std::string> all;
    for (const char c : representatives) all.emplace_back(1, c);
    for (const char* more : {"?", "'", "<", "[", "]", "S", "Z", "\xE4", "\xC4", "#", "\x93", "\xAB",
                             "\xDF", "\xC9", "4"})
      all.emplace_back(more);
    for (const char* run : {":t.", ":et.", "...", "..", ". ", "\n\n", " \n", "Mr.", "A.", "B. ",
                            "end", "Next", "\r\r", "---", ".\xA0", "\t ", ")."})
      all.emplace_back(run);
    return all;
  }();
  std::string text;
  const auto count = random() % 24;
  for (uint32_t i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
  return text;
}

TEST(MatchDifferential, AgreesOnRandomTexts) {
  std::mt19937 random(20240611);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = random_text(random);
    expect_same_steps(text);
    if (i % 8 == 0) expect_same_steps(text, {static_cast<int32_t>(1 + random() % 5)});
  }
}

std::string read_test_text(const char* name) {
  std::ifstream file(std::string(SEG_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << name;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(MatchDifferential, AgreesOnRealText) {
  for (const char* name : {"match-en.txt", "match-de.txt"}) {
    SCOPED_TRACE(name);
    const std::string text = read_test_text(name);
    ASSERT_GT(text.size(), 3000u);
    expect_same_steps(text);
    expect_same_steps(text, {7});
    // The same prose inside and around marked blocks, ended by the
    // plain-text reader's NUL.
    std::string marked = text;
    marked.insert(text.size() / 2, " :et.\n");
    marked.insert(text.size() / 4, ":t. ");
    marked.push_back('\0');
    const std::vector<Step> steps = expect_same_steps(marked, {4096, 13});
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const Step& s) { return s.rule == 1; }));
  }
}

}  // namespace
