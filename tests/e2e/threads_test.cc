// Eight handles on eight threads at once, English and German, over the same
// and different texts, each with our tokenizer and morphology: once with a
// pair of its own per handle (the morphology's compiled-in lexicon), once
// with one read-only pair per language (German with its installed word
// lists) shared by all handles of that language, and once with a pair per
// thread made from one German pair (qa_tokenizer_create_shared,
// qal_morph_create_shared). Every thread must get what the same calls give
// on one thread; the ThreadSanitizer build checks the rest.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "api/segmenter.h"
#include "morphology/morphology.h"
#include "tests/support/environment.h"
#include "tokenizer/tokenizer.h"

namespace {

constexpr int thread_count = 8;
constexpr int rounds = 3;

std::string sample(const char* name) {
  std::ifstream file(std::string(SEG_SAMPLE_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Under segmentation the callback gets no user data: each thread's ends go
// to its own collector.
thread_local std::vector<int32_t>* collected = nullptr;
void collect(void*, int32_t end) { collected->push_back(end); }

// Under segmentationSH the user data is the list, the first member here.
struct CollectingList {
  FragmentList list;
  std::vector<int32_t>* ends;
};
void collect_list(void* user_data, int32_t end) {
  static_cast<CollectingList*>(user_data)->ends->push_back(end);
}

// One fragment per paragraph (blank-line separated).
std::vector<Fragment> paragraphs_of(const std::string& text) {
  std::vector<Fragment> fragments;
  int32_t from = 0;
  for (size_t at = text.find("\n\n"); from < static_cast<int32_t>(text.size());
       at = text.find("\n\n", at + 2)) {
    const auto to = static_cast<int32_t>(at == std::string::npos ? text.size() : at + 2);
    fragments.push_back(Fragment{0, to, from, {}, nullptr});
    from = to;
    if (at == std::string::npos) break;
  }
  for (size_t i = 0; i + 1 < fragments.size(); ++i) fragments[i].next = &fragments[i + 1];
  return fragments;
}

// What one thread does: a whole-text segmentation with a callback, a pass
// over a list of the text's paragraphs, and sentences around a few positions.
std::vector<int32_t> work(const std::string& text, Segmenter* reporting, Segmenter* silent,
                          Segmenter* listing) {
  std::vector<int32_t> out;
  collected = &out;
  int32_t start = 0, end = 0;
  out.push_back(
      segmentation(text.c_str(), static_cast<int32_t>(text.size()), reporting, &start, &end));
  collected = nullptr;

  std::vector<Fragment> fragments = paragraphs_of(text);
  CollectingList holder{{text.c_str(), {}, fragments.data(), 0, nullptr}, &out};
  for (size_t calls = 0; calls < 4 * fragments.size(); ++calls) {
    const int32_t result = segmentationSH(&holder.list, listing);
    out.push_back(result);
    if (result == 0 || holder.list.cursor == nullptr) break;
  }

  for (size_t position = 0; position < text.size(); position += text.size() / 7 + 1) {
    out.push_back(segmentation(text.c_str(), static_cast<int32_t>(position), silent, &start, &end));
    out.push_back(start);
    out.push_back(end);
  }
  return out;
}

struct Tools {
  void* tokenizer;
  void* morph;
};

struct Handles {
  Segmenter* reporting;
  Segmenter* silent;
  Segmenter* listing;
};

Handles make_handles(int32_t language, Tools tools) {
  Handles handles{init_segmenter(language, 0, 0, collect), init_segmenter(language, 0, 0, nullptr),
                  init_segmenter(language, 0, 0, collect_list)};
  for (Segmenter* segmenter : {handles.reporting, handles.silent, handles.listing}) {
    EXPECT_NE(segmenter, nullptr);
    EXPECT_EQ(segmenter_use_tokenizer(segmenter, tools.tokenizer), 0);
    EXPECT_EQ(segmenter_use_morph(segmenter, tools.morph), 0);
  }
  return handles;
}

void destroy(const Handles& handles) {
  deinit_segmenter(handles.reporting);
  deinit_segmenter(handles.silent);
  deinit_segmenter(handles.listing);
}

// Loading the installed word lists takes seconds under ThreadSanitizer, so
// only the shared pair has them.
Tools make_tools(int32_t language, bool word_lists) {
  return Tools{qa_tokenizer_create(language),
               word_lists ? qal_morph_create(language) : qal_morph_create_embedded(language)};
}

void destroy(const Tools& tools) {
  qal_morph_destroy(tools.morph);
  qa_tokenizer_destroy(tools.tokenizer);
}

TEST(Threads, EightHandlesAtOnceGetTheirOwnResults) {
  const std::string samples[2] = {sample("sample-de.txt"), sample("sample-en.txt")};
  ASSERT_GT(samples[0].size(), 10000u);
  ASSERT_GT(samples[1].size(), 10000u);
  // Threads 0 to 3 read the two samples themselves, the others texts of
  // their own (different cuts of them).
  std::vector<std::string> own_texts;
  for (int i = 0; i < thread_count; ++i)
    own_texts.push_back(samples[i % 2].substr(static_cast<size_t>(i) * 997));
  auto text_of = [&](int i) -> const std::string& {
    return i < 4 ? samples[i % 2] : own_texts[static_cast<size_t>(i)];
  };

  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "one tokenizer and morphology per language" : "one tokenizer per handle");
    const Tools shared_tools[2] = {make_tools(0, shared), make_tools(1, shared)};

    // What each thread's calls give when nothing else runs.
    std::vector<std::vector<int32_t>> expected;
    for (int i = 0; i < thread_count; ++i) {
      const Handles handles = make_handles(i % 2, shared_tools[i % 2]);
      expected.push_back(work(text_of(i), handles.reporting, handles.silent, handles.listing));
      destroy(handles);
    }

    std::vector<Tools> tools;
    std::vector<Handles> handles;
    for (int i = 0; i < thread_count; ++i) {
      tools.push_back(shared ? shared_tools[i % 2] : make_tools(i % 2, false));
      handles.push_back(make_handles(i % 2, tools.back()));
    }

    std::vector<std::vector<std::vector<int32_t>>> got(thread_count);
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; ++i) {
      threads.emplace_back([&, i] {
        for (int round = 0; round < rounds; ++round)
          got[i].push_back(
              work(text_of(i), handles[i].reporting, handles[i].silent, handles[i].listing));
      });
    }
    for (std::thread& thread : threads) thread.join();

    for (int i = 0; i < thread_count; ++i) {
      SCOPED_TRACE(testing::Message() << "thread " << i);
      for (const std::vector<int32_t>& result : got[i]) EXPECT_EQ(result, expected[i]);
      EXPECT_EQ(qa_tokenizer_memory_failures(tools[i].tokenizer), 0u);
      destroy(handles[i]);
      if (!shared) destroy(tools[i]);
    }
    destroy(shared_tools[0]);
    destroy(shared_tools[1]);
  }
}

// Every thread makes its own pair from one German pair that holds the
// installed lists and a user's words and abbreviations, while the others
// already work; half of them load more words and abbreviations into their
// own pair, and the source pair is destroyed under them. Whatever the
// threads write must stay in their own handles.
TEST(Threads, PairsMadeFromOnePairGetTheirOwnResults) {
  const std::string text = sample("sample-de.txt");
  ASSERT_GT(text.size(), 10000u);
  std::vector<std::string> texts;
  for (int i = 0; i < thread_count; ++i) texts.push_back(text.substr(static_cast<size_t>(i) * 997));
  // A folder of its own: another run of this test may be writing the same names.
  const std::string dir =
      test_support::make_temp_folder(testing::TempDir() + "threads_pairs_") + "/";
  ASSERT_NE(dir, "/");
  const std::string words = dir + "threads_shared_words.txt";
  const std::string abbreviations = dir + "threads_shared_abbreviations.txt";
  const std::string more_words = dir + "threads_more_words.txt";
  const std::string more_abbreviations = dir + "threads_more_abbreviations.txt";
  std::ofstream(words, std::ios::binary) << "Effi name\nInnstetten name\nKessin proper\n";
  std::ofstream(abbreviations, std::ios::binary) << "Gen. title\nKap. number\n";
  std::ofstream(more_words, std::ios::binary) << "Xqzbel noun\nquorbeln verb\n";
  std::ofstream(more_abbreviations, std::ios::binary) << "xqz. final\nqu. qo. inner\n";

  const Tools source = make_tools(0, true);
  ASSERT_EQ(qal_morph_load_words(source.morph, words.c_str(), nullptr, 0), 0);
  ASSERT_EQ(qa_tokenizer_load_abbreviations(source.tokenizer, abbreviations.c_str(), nullptr, 0),
            0);
  std::vector<std::vector<int32_t>> expected;
  {
    const Handles handles = make_handles(0, source);
    for (int i = 0; i < thread_count; ++i)
      expected.push_back(work(texts[i], handles.reporting, handles.silent, handles.listing));
    destroy(handles);
  }

  std::latch made(thread_count);
  std::vector<std::vector<std::vector<int32_t>>> got(thread_count);
  std::vector<uint32_t> failures(thread_count);
  std::vector<std::thread> threads;
  for (int i = 0; i < thread_count; ++i) {
    threads.emplace_back([&, i] {
      const Tools own{qa_tokenizer_create_shared(source.tokenizer),
                      qal_morph_create_shared(source.morph)};
      made.count_down();
      if (i % 2 == 1) {
        EXPECT_EQ(qal_morph_load_words(own.morph, more_words.c_str(), nullptr, 0), 0);
        EXPECT_EQ(
            qa_tokenizer_load_abbreviations(own.tokenizer, more_abbreviations.c_str(), nullptr, 0),
            0);
      }
      const Handles handles = make_handles(0, own);
      for (int round = 0; round < rounds; ++round)
        got[i].push_back(work(texts[i], handles.reporting, handles.silent, handles.listing));
      failures[i] = qa_tokenizer_memory_failures(own.tokenizer);
      destroy(handles);
      destroy(own);
    });
  }
  made.wait();
  destroy(source);
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < thread_count; ++i) {
    SCOPED_TRACE(testing::Message() << "thread " << i);
    for (const std::vector<int32_t>& result : got[i]) EXPECT_EQ(result, expected[i]);
    EXPECT_EQ(failures[i], 0u);
  }
  for (const std::string& path : {words, abbreviations, more_words, more_abbreviations})
    std::remove(path.c_str());
  std::remove(dir.c_str());
}

}  // namespace
