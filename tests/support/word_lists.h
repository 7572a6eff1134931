// Word lists written for a test, and what the libraries answer about the
// words in them: the morphology's lookups and the tokenizer's tokens. The
// answers are plain values, so that a test can take them before a load and
// compare them after it.
#ifndef SEGMENTER_TESTS_SUPPORT_WORD_LISTS_H_
#define SEGMENTER_TESTS_SUPPORT_WORD_LISTS_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"

namespace word_lists {

// A made-up word of letters only, different for every n: "zq" "ab" ...
inline std::string word(const char* prefix, size_t n) {
  std::string text = prefix;
  do {
    text.push_back(static_cast<char>('a' + n % 26));
    n /= 26;
  } while (n != 0);
  return text;
}

// Writes `lines` to a file of the test's temporary folder; its path.
inline std::string write_list(const std::string& name, const std::vector<std::string>& lines) {
  const std::string path = testing::TempDir() + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr) << path;
  if (file == nullptr) return path;
  for (const std::string& line : lines) std::fprintf(file, "%s\n", line.c_str());
  std::fclose(file);
  return path;
}

// The morphology's answer about a word, all its outputs included.
struct Lookup {
  int32_t result = 1;
  std::string lemma;
  int32_t part_of_speech = 0;
  int32_t extra = -1;
  bool operator==(const Lookup&) const = default;
};

inline std::vector<Lookup> look_up(void* morph, const std::vector<std::string>& words) {
  std::vector<Lookup> answers;
  for (const std::string& w : words) {
    char lemma[256] = "";
    Lookup answer;
    answer.result = QalMorph_HasLemma(morph, w.c_str(), lemma, sizeof lemma, &answer.part_of_speech,
                                      &answer.extra);
    if (answer.result == 0) {
      answer.lemma = lemma;
    } else {
      answer.part_of_speech = 0;
      answer.extra = -1;
    }
    answers.push_back(answer);
  }
  return answers;
}

// Every token of `text` as the tokenizer handle gives it: its type, mark,
// flags and kind, one number each; empty when the call fails.
inline std::vector<int32_t> tokens(void* tokenizer, const std::string& text) {
  std::string writable = text;
  TokenList* list = nullptr;
  std::vector<int32_t> out;
  if (QaTokenizer_ProcessString(tokenizer, writable.data(), &list, 0, 2) != 0) return out;
  for (const Token* token = list->first; token != nullptr; token = token->next) {
    out.push_back(token->type);
    out.push_back(token->mark);
    out.push_back(token->flags);
    out.push_back(token->info != nullptr ? token->info->kind : -1);
  }
  freeTokenHandle(list);
  return out;
}

}  // namespace word_lists

#endif  // SEGMENTER_TESTS_SUPPORT_WORD_LISTS_H_
