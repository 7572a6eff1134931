// The host's records as a host lays them out by the byte offsets the headers
// state (those of a 32-bit build; a 64-bit build keeps the order and widths,
// with pointers on 8-byte boundaries), written and read through the C
// interfaces of the shipped libraries. On a 32-bit target this is the
// layout a host compiled against the stated offsets expects.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "api/segmenter.h"
#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"

namespace {

constexpr bool narrow = sizeof(void*) == 4;

// The stated offsets, and the records' sizes.
namespace at {
constexpr size_t fragment_end = 4, fragment_start = 8, fragment_next = 24;
constexpr size_t fragment_size = narrow ? 28 : 32;
constexpr size_t list_text = 0, list_first = narrow ? 12 : 16, list_cursor = narrow ? 20 : 32;
constexpr size_t list_size = narrow ? 24 : 40;
constexpr size_t token_type = 4, token_text = 8;
constexpr size_t token_start = narrow ? 20 : 24, token_end = narrow ? 24 : 28;
constexpr size_t token_next = narrow ? 52 : 56, token_mark = narrow ? 64 : 76;
constexpr size_t token_list_first = 0;
}  // namespace at

template <typename T>
void put(unsigned char* record, size_t offset, T value) {
  std::memcpy(record + offset, &value, sizeof value);
}

template <typename T>
T get(const unsigned char* record, size_t offset) {
  T value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

// A FragmentList of two fragments as raw bytes; every byte the library must
// not write holds a marker.
constexpr unsigned char marker = 0xA5;
struct RawList {
  alignas(8) unsigned char list[at::list_size];
  alignas(8) unsigned char fragments[2][at::fragment_size];
};

std::vector<int32_t>* reported = nullptr;
void* reported_user_data = nullptr;
void on_sentence(void* user_data, int32_t end) {
  reported_user_data = user_data;
  reported->push_back(end);
}

// The same segmentation of the same fragments, once through the records the
// header declares and once through bytes put at the stated offsets.
TEST(RecordLayout, AFragmentListAtTheStatedOffsetsIsReadAndItsCursorWritten) {
  const std::string text = "He left. Then she came. It rained all day.";
  const int32_t cut = 24;  // the second fragment starts at "It"
  const int32_t length = static_cast<int32_t>(text.size());

  std::vector<int32_t> declared_ends;
  int declared_cursor = 0;  // the fragment under the cursor after the scan, -1: null
  {
    Fragment second{0, length, cut, {0, 0, 0}, nullptr};
    Fragment first{0, cut, 0, {0, 0, 0}, &second};
    FragmentList list{text.c_str(), {0, 0}, &first, 0, nullptr};
    Segmenter* segmenter = init_segmenter(1, 0, 0, on_sentence);
    ASSERT_NE(segmenter, nullptr);
    reported = &declared_ends;
    EXPECT_EQ(segmentationSH(&list, segmenter), 1);
    deinit_segmenter(segmenter);
    declared_cursor = list.cursor == nullptr ? -1 : list.cursor == &first ? 0 : 1;
  }
  ASSERT_EQ(declared_ends.size(), 2u);

  RawList raw;
  std::memset(&raw, marker, sizeof raw);
  put<const char*>(raw.list, at::list_text, text.c_str());
  put<void*>(raw.list, at::list_first, raw.fragments[0]);
  put<void*>(raw.list, at::list_cursor, nullptr);
  put<int32_t>(raw.fragments[0], at::fragment_start, 0);
  put<int32_t>(raw.fragments[0], at::fragment_end, cut);
  put<void*>(raw.fragments[0], at::fragment_next, raw.fragments[1]);
  put<int32_t>(raw.fragments[1], at::fragment_start, cut);
  put<int32_t>(raw.fragments[1], at::fragment_end, length);
  put<void*>(raw.fragments[1], at::fragment_next, nullptr);
  RawList before;
  std::memcpy(&before, &raw, sizeof raw);

  auto* list = reinterpret_cast<FragmentList*>(raw.list);
  std::vector<int32_t> raw_ends;
  Segmenter* segmenter = init_segmenter(1, 0, 0, on_sentence);
  ASSERT_NE(segmenter, nullptr);
  reported = &raw_ends;
  EXPECT_EQ(segmentationSH(list, segmenter), 1);
  EXPECT_EQ(reported_user_data, raw.list);
  deinit_segmenter(segmenter);
  reported = nullptr;
  EXPECT_EQ(raw_ends, declared_ends);

  // Only the cursor changed, to where it went in the declared records.
  const void* cursor = get<void*>(raw.list, at::list_cursor);
  EXPECT_EQ(cursor, declared_cursor < 0 ? nullptr : raw.fragments[declared_cursor]);
  put<void*>(raw.list, at::list_cursor, nullptr);
  EXPECT_EQ(std::memcmp(&raw, &before, sizeof raw), 0);
}

TEST(RecordLayout, TheMorphologyHandleGoesToItsStatedOffsetInTheTokenizerRecord) {
  alignas(8) unsigned char tokenizer[QA_TOKENIZER_MORPH_SLOT_OFFSET + 16];
  std::memset(tokenizer, marker, sizeof tokenizer);
  Segmenter* segmenter = init_segmenter(1, 0, 0, nullptr);
  ASSERT_NE(segmenter, nullptr);
  int morph = 0;
  ASSERT_EQ(segmenter_use_tokenizer(segmenter, tokenizer), 0);
  ASSERT_EQ(segmenter_use_morph(segmenter, &morph), 0);
  deinit_segmenter(segmenter);
  EXPECT_EQ(get<void*>(tokenizer, QA_TOKENIZER_MORPH_SLOT_OFFSET), &morph);
  for (size_t i = 0; i < sizeof tokenizer; ++i) {
    if (i >= QA_TOKENIZER_MORPH_SLOT_OFFSET && i < QA_TOKENIZER_MORPH_SLOT_OFFSET + sizeof(void*))
      continue;
    ASSERT_EQ(tokenizer[i], marker) << "byte " << i;
  }
}

// Our tokenizer's tokens, read as bytes at the offsets the segmenter reads.
TEST(RecordLayout, TokensCarryTheirFieldsAtTheStatedOffsets) {
  std::string text = "Mr. Smith left. Then";
  TokenList* tokens = tokenize_char(nullptr, text.data(), 0, 1, 2);
  ASSERT_NE(tokens, nullptr);
  std::vector<std::string> words;
  std::vector<int16_t> marks;
  const auto* token =
      get<const unsigned char*>(reinterpret_cast<unsigned char*>(tokens), at::token_list_first);
  for (; token != nullptr; token = get<const unsigned char*>(token, at::token_next)) {
    const int32_t start = get<int32_t>(token, at::token_start);
    const int32_t end = get<int32_t>(token, at::token_end);
    ASSERT_TRUE(0 <= start && start < end && end <= static_cast<int32_t>(text.size()));
    EXPECT_EQ(std::string(get<const char*>(token, at::token_text)),
              text.substr(start, end - start));
    EXPECT_NE(get<int32_t>(token, at::token_type), 0);
    words.push_back(text.substr(start, end - start));
    marks.push_back(get<int16_t>(token, at::token_mark));
  }
  freeTokenHandle(tokens);
  EXPECT_EQ(words, (std::vector<std::string>{"Mr.", "Smith", "left", ".", "Then"}));
  ASSERT_EQ(marks.size(), 5u);
  EXPECT_EQ(marks[3], 1);  // the full stop after "left" ends the sentence
}

}  // namespace
