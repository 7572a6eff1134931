// On the installed German lists: a handle that reads them, one that maps the
// image an earlier handle made of them, and one shared from that give the
// same answer for every word of the German sample and a share of the
// lists' own words, in their case and in capitals and small letters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lang/language.h"
#include "lang/letters.h"
#include "lang/word_file.h"
#include "morphology/installed_lists.h"
#include "morphology/morphology.h"
#include "tests/support/environment.h"

namespace {

namespace fs = std::filesystem;

std::string answer(void* morph, const std::string& word) {
  char lemma[256];
  int32_t part_of_speech = 0;
  int32_t extra = 0;
  if (QalMorph_HasLemma(morph, word.c_str(), lemma, sizeof lemma, &part_of_speech, &extra) != 0)
    return "-";
  return std::string(lemma) + " " + std::to_string(part_of_speech) + " " + std::to_string(extra);
}

// The words of a Windows-1252 text: its runs of letters, apostrophes and
// full stops.
void add_words(const std::string& text, std::vector<std::string>* words) {
  std::string word;
  for (const char c : text + " ") {
    if (lang::is_letter(c) || c == '\'' || c == '.') {
      word.push_back(c);
    } else if (!word.empty()) {
      words->push_back(word);
      word.clear();
    }
  }
}

// Every `step`-th word of a list (UTF-8 or Windows-1252), its flags cut off.
void add_list(const std::string& path, size_t step, std::vector<std::string>* words) {
  lang::WordFile file;
  std::string error;
  if (!file.open(path.c_str(), &error)) return;
  std::string line;
  for (size_t n = 0; file.next(&line); ++n)
    if (n % step == 0 && !file.unencodable()) words->push_back(line.substr(0, line.find('/')));
}

std::string read_all(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(CachedMorphology, ReadMappedAndSharedHandlesAnswerAlike) {
  const std::string folder = test_support::make_temp_folder(testing::TempDir() + "cached_answers_");
  ASSERT_FALSE(folder.empty());
  fs::remove_all(folder);
  test_support::set_env("SEGMENTER_CACHE_DIR", "");
  if (!morph::InstalledLists::load(*lang::language_for(0)))
    GTEST_SKIP() << "no German word lists installed";
  void* read = qal_morph_create(0);
  test_support::set_env("SEGMENTER_CACHE_DIR", folder.c_str());
  void* writing = qal_morph_create(0);
  void* mapped = qal_morph_create(0);
  void* shared = qal_morph_create_shared(mapped);
  void* embedded = qal_morph_create_embedded(0);
  test_support::unset_env("SEGMENTER_CACHE_DIR");
  ASSERT_NE(read, nullptr);
  ASSERT_NE(writing, nullptr);
  ASSERT_NE(mapped, nullptr);
  ASSERT_NE(shared, nullptr);
  ASSERT_TRUE(fs::exists(folder));
#if defined(__linux__)
  // The handle maps the image of its folder.
  EXPECT_NE(read_all("/proc/self/maps").find(folder), std::string::npos);
#endif

  std::vector<std::string> words;
  add_words(read_all(std::string(SEG_SAMPLE_DIR) + "/sample-de.txt"), &words);
  for (const char* list :
       {"/usr/share/dict/ngerman", "/usr/share/dict/ogerman", "/usr/share/hunspell/de_DE.dic"})
    add_list(list, 13, &words);
  ASSERT_GT(words.size(), 20000u);
  // The capital of every small letter that folding makes of one.
  unsigned char capital_of[256];
  for (int b = 0; b < 256; ++b) capital_of[b] = static_cast<unsigned char>(b);
  for (int b = 0; b < 256; ++b)
    if (lang::fold(static_cast<char>(b)) != b) capital_of[lang::fold(static_cast<char>(b))] = b;
  size_t known = 0;
  size_t known_by_lists = 0;
  size_t differ = 0;
  for (const std::string& written : words) {
    std::string small = written;
    std::string capitals = written;
    for (char& c : small) c = static_cast<char>(lang::fold(c));
    for (char& c : capitals) c = static_cast<char>(capital_of[static_cast<unsigned char>(c)]);
    for (const std::string& word : {written, small, capitals}) {
      const std::string expected = answer(read, word);
      const bool same = answer(writing, word) == expected && answer(mapped, word) == expected &&
                        answer(shared, word) == expected;
      if (!same && ++differ <= 10) ADD_FAILURE() << "answers differ for " << word;
      known += expected != "-";
      known_by_lists += expected != "-" && answer(embedded, word) == "-";
    }
  }
  EXPECT_EQ(differ, 0u);
  // The lists were in play: many words are known through them alone.
  EXPECT_GT(known_by_lists, words.size() / 4);
  EXPECT_GT(known, words.size());
  for (void* handle : {read, writing, mapped, shared, embedded}) qal_morph_destroy(handle);
  fs::remove_all(folder);
}

}  // namespace
