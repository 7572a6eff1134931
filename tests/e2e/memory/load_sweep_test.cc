// Loading a user's list, first or second, with each of the load's requests
// failed in turn: the load either fails with -1 and every lookup afterwards
// answers as it did before the call, or it succeeds whole. Nothing crashes
// and nothing is left half loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morphology/morphology.h"
#include "tests/support/c_alloc/c_alloc.h"
#include "tests/support/word_lists.h"
#include "tokenizer/tokenizer.h"

namespace {

using word_lists::word;

// Two lists whose second one also gives new senses to words of the first, so
// that a torn load would change what those words answer.
struct Lists {
  // One line of a list file each. The sweep writes them to two files and loads the second on top
  // of the first, in the same handle.
  std::vector<std::string> first, second;
};

// Entries give a word, its part of speech and, in some of them, a lemma. The second list repeats
// every seventh word of the first, 0, 7 and so on to 98, so 15 verbs also become nouns with the
// lemma Zq.
Lists morphology_lists() {
  Lists lists;
  for (size_t i = 0; i < 100; ++i) lists.first.push_back(word("zq", i) + " verb " + word("zqb", i));
  for (size_t i = 0; i < 100; ++i) lists.second.push_back(word("yq", i) + " adj");
  for (size_t i = 0; i < 100; i += 7) lists.second.push_back(word("zq", i) + " noun Zq");
  lists.second.push_back("house name House");
  return lists;
}

// The fixed words mix listed and unlisted ones: "house" gets its entry with the second list, while
// "zqaa" and "yqaa" are no word() of any number. Steps of 3 meet the repeated words, which are
// steps of 7, at 0, 21, 42, 63 and 84, so five words are probed that both lists name.
std::vector<std::string> morphology_probes() {
  std::vector<std::string> probes = {"house", "walked", "the", "zqaa", "yqaa", "zqs"};
  for (size_t i = 0; i < 100; i += 3) {
    probes.push_back(word("zq", i));
    probes.push_back(word("yq", i));
    // An ending on a word that the first list gives as a verb, so that answers for derived forms
    // are compared too.
    probes.push_back(word("zq", i) + "ed");
  }
  return probes;
}

// Besides plain abbreviations each list holds one of two parts and one that begins with a hyphen.
// The second list moves nine words of the first, 0 to 56 in steps of 7, from inner to final.
Lists abbreviation_lists() {
  Lists lists;
  for (size_t i = 0; i < 60; ++i) lists.first.push_back(word("zq", i) + ". inner");
  lists.first.push_back("zq. xr. inner");
  lists.first.push_back("-zstr. final");
  for (size_t i = 0; i < 60; ++i) lists.second.push_back(word("yq", i) + ". title");
  for (size_t i = 0; i < 60; i += 7) lists.second.push_back(word("zq", i) + ". final");
  lists.second.push_back("yq. xr. final");
  lists.second.push_back("-ystr. inner");
  return lists;
}

// Holds the hyphen entries as the tail of a longer word, Hauptzstr. and Hauptystr., and the
// abbreviations of two parts. A capitalised "Then" follows every abbreviation. Of the words that
// change from inner to final, the loop meets 0, 21 and 42.
std::string abbreviation_probe() {
  std::string text = "Go to Hauptzstr. Then Hauptystr. Then zq. xr. Then yq. xr. Then";
  for (size_t i = 0; i < 60; i += 3)
    text += " " + word("zq", i) + ". Then " + word("yq", i) + ". Then";
  return text;
}

// What a handle answers; `load` gives it the list at `path`.
struct Loader {
  // The four functions let one sweep serve both kinds of handle; the initializers in the tests
  // below rely on this order.
  void* (*create)();
  void (*destroy)(void*);
  int32_t (*load)(void*, const char*, char*, int32_t);
  // Must give equal strings for equal contents of the handle, since the sweep compares them
  // between different handles.
  std::vector<std::string> (*answers)(void*);
};

void* english_morphology() { return qal_morph_create_embedded(1); }
// Each probe becomes one string of result, lemma, part of speech and extra, so a change in any of
// the four makes the comparison fail.
std::vector<std::string> morphology_answers(void* morph) {
  std::vector<std::string> out;
  for (const word_lists::Lookup& a : word_lists::look_up(morph, morphology_probes()))
    out.push_back(std::to_string(a.result) + " " + a.lemma + " " +
                  std::to_string(a.part_of_speech) + " " + std::to_string(a.extra));
  return out;
}

void* english_tokenizer() { return qa_tokenizer_create(1); }
void destroy_tokenizer(void* tokenizer) { qa_tokenizer_destroy(tokenizer); }
std::vector<std::string> tokenizer_answers(void* tokenizer) {
  std::vector<std::string> out;
  for (const int32_t value : word_lists::tokens(tokenizer, abbreviation_probe()))
    out.push_back(std::to_string(value));
  return out;
}

// First records the answers after zero, one and two loads, then counts the requests of one load,
// and at last repeats that load once per request with that request failing. It returns void
// because the ASSERT macros leave the function with a plain return.
void sweep(const Loader& loader, const Lists& lists, const char* name) {
  const std::string first = word_lists::write_list(std::string(name) + ".first", lists.first);
  const std::string second = word_lists::write_list(std::string(name) + ".second", lists.second);
  char message[256];
  // The answers with no list, the first, and both.
  std::vector<std::vector<std::string>> expected;
  {
    void* handle = loader.create();
    ASSERT_NE(handle, nullptr);
    expected.push_back(loader.answers(handle));
    ASSERT_EQ(loader.load(handle, first.c_str(), message, sizeof message), 0) << message;
    expected.push_back(loader.answers(handle));
    ASSERT_EQ(loader.load(handle, second.c_str(), message, sizeof message), 0) << message;
    expected.push_back(loader.answers(handle));
    loader.destroy(handle);
  }
  // If a list changed none of the probed answers, a load undone and a load completed would look
  // the same below.
  ASSERT_NE(expected[0], expected[1]);
  ASSERT_NE(expected[1], expected[2]);

  // The number of lists the handle holds before the load under test, and so also the index into
  // expected of the answers it gives then.
  for (const size_t loaded : {0, 1}) {
    const std::string& path = loaded == 0 ? first : second;
    int requests = 0;
    {
      void* handle = loader.create();
      if (loaded == 1) loader.load(handle, first.c_str(), message, sizeof message);
      // Starts after the handle and any earlier list are made, so that the count covers the load
      // under test and fail_at numbers its requests alone.
      const c_alloc::Watch watch;
      EXPECT_EQ(loader.load(handle, path.c_str(), message, sizeof message), 0);
      requests = watch.figures().requests;
      loader.destroy(handle);
    }
    ASSERT_GT(requests, 0);
    int failed_loads = 0;
    for (int fail_at = 1; fail_at <= requests; ++fail_at) {
      SCOPED_TRACE(testing::Message() << "list " << loaded + 1 << ", failing request " << fail_at
                                      << " of " << requests);
      // A new handle for every try: a load that succeeded would otherwise change what the next try
      // starts from.
      void* handle = loader.create();
      ASSERT_NE(handle, nullptr);
      if (loaded == 1) {
        ASSERT_EQ(loader.load(handle, first.c_str(), message, sizeof message), 0);
      }
      int32_t result = 0;
      {
        const c_alloc::Watch watch(fail_at);
        result = loader.load(handle, path.c_str(), message, sizeof message);
      }
      // With one list loaded before, a failure has to answer as expected[1] and a success as
      // expected[2]. The probes are asked after the watch's scope has ended, so they are not part
      // of what it fails.
      if (result == -1) {
        ++failed_loads;
        EXPECT_EQ(loader.answers(handle), expected[loaded]);
      } else {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(loader.answers(handle), expected[loaded + 1]);
      }
      loader.destroy(handle);
    }
    // Guards against a sweep in which every load succeeds and the branch for -1 is never taken.
    EXPECT_GT(failed_loads, 0) << "no failed request reached the load";
  }
}

TEST(LoadSweep, AFailedWordListLoadLeavesTheMorphologyAsItWas) {
  sweep({english_morphology, qal_morph_destroy, qal_morph_load_words, morphology_answers},
        morphology_lists(), "morphology");
}

TEST(LoadSweep, AFailedAbbreviationLoadLeavesTheTokenizerAsItWas) {
  sweep({english_tokenizer, destroy_tokenizer, qa_tokenizer_load_abbreviations, tokenizer_answers},
        abbreviation_lists(), "abbreviations");
}

}  // namespace
