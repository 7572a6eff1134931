// What a host sees when our tokenizer runs out of memory: the call fails,
// the handle counts it, and a segmentation that needed the list has no end
// there.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "api/segmenter.h"
#include "morphology/morphology.h"
#include "tests/support/c_alloc/c_alloc.h"
#include "tokenizer/tokenizer.h"

namespace {

TEST(TokenizerMemory, CountsOnlyCallsThatRanOutOfMemory) {
  void* handle = qa_tokenizer_create(1);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(qa_tokenizer_memory_failures(handle), 0u);
  EXPECT_EQ(qa_tokenizer_memory_failures(nullptr), 0u);
  char text[] = "He left. Then she came.";
  TokenList* list = nullptr;
  {
    const c_alloc::Watch watch(1);
    EXPECT_NE(QaTokenizer_ProcessString(handle, text, &list, 0, 2), 0);
    EXPECT_EQ(watch.figures().live, 0);
  }
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(qa_tokenizer_memory_failures(handle), 1u);

  // A refused text is no shortage of memory; a list obtained counts nothing.
  EXPECT_NE(QaTokenizer_ProcessString(handle, nullptr, &list, 0, 2), 0);
  ASSERT_EQ(QaTokenizer_ProcessString(handle, text, &list, 0, 2), 0);
  freeTokenHandle(list);
  EXPECT_EQ(qa_tokenizer_memory_failures(handle), 1u);

  // Without a handle there is nothing to count on.
  {
    const c_alloc::Watch watch(1);
    EXPECT_EQ(tokenize_char(nullptr, text, 0, 1, 2), nullptr);
  }
  EXPECT_EQ(qa_tokenizer_memory_failures(handle), 1u);
  qa_tokenizer_destroy(handle);
}

std::vector<int32_t>* reported = nullptr;
void collect(void*, int32_t end) { reported->push_back(end); }

TEST(TokenizerMemory, AHostSeesTheLostEndOnlyInTheCount) {
  void* tokenizer = qa_tokenizer_create(1);
  void* morph = qal_morph_create(1);
  Segmenter* segmenter = init_segmenter(1, 0, 0, collect);
  ASSERT_NE(segmenter, nullptr);
  ASSERT_EQ(segmenter_use_tokenizer(segmenter, tokenizer), 0);
  ASSERT_EQ(segmenter_use_morph(segmenter, morph), 0);
  const char text[] = "He left. Then she came.";
  std::vector<int32_t> ends;
  ends.reserve(8);
  reported = &ends;
  int32_t start = 0, end = 0;
  // The first scan creates the scanner's buffer, so that below the first
  // request is the tokenizer's.
  EXPECT_EQ(segmentation(text, 22, segmenter, &start, &end), 1);
  EXPECT_EQ(ends, std::vector<int32_t>{9});
  ends.clear();
  {
    const c_alloc::Watch watch(1);
    EXPECT_EQ(segmentation(text, 22, segmenter, &start, &end), 1);
    EXPECT_EQ(watch.figures().live, 0);
  }
  EXPECT_TRUE(ends.empty());
  EXPECT_EQ(qa_tokenizer_memory_failures(tokenizer), 1u);
  reported = nullptr;
  deinit_segmenter(segmenter);
  qal_morph_destroy(morph);
  qa_tokenizer_destroy(tokenizer);
}

}  // namespace
