// Segments arbitrary text with options drawn from the first bytes, and checks
// what the callback and the out-parameters report against the text.
//
// Input: [flags] [language] [position: 2 bytes, signed] [text...]
// flags: 1 line mode, 2 callback, 4 tokenizer attached, 8 morphology too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "api/segmenter.h"
#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"

namespace {

// The scan the callback reports into; one segmentation at a time.
struct Run {
  const int32_t* scan_start = nullptr;
  int32_t text_length = 0;
  int32_t last_start = -1;
  int32_t last_end = -1;
  int32_t reports = 0;
};
Run* run = nullptr;

void check(bool condition) {
  if (!condition) std::abort();
}

void on_sentence(void* user_data, int32_t end) {
  check(user_data == nullptr);
  const int32_t start = *run->scan_start;
  // Offsets rise within a scan, and stay within the text and its NUL.
  if (start == run->last_start) check(end >= run->last_end);
  check(end >= 0);
  check(static_cast<int64_t>(start) + end <= run->text_length + 1);
  run->last_start = start;
  run->last_end = end;
  ++run->reports;
}

int32_t pick_language(uint8_t byte) {
  static constexpr int32_t languages[] = {0, 1, 2, -3};
  return languages[byte % 4];
}

void segment_and_check(const char* text, int32_t length, int32_t position, Segmenter* segmenter,
                       bool with_callback) {
  int32_t start = -7, end = -7;
  Run current;
  current.scan_start = &start;
  current.text_length = length;
  run = &current;
  const int32_t result = segmentation(text, position, segmenter, &start, &end);
  run = nullptr;
  check(result == 0 || result == 1);
  if (!with_callback) check(current.reports == 0);
  if (position < 0) {
    check(result == 1 && start == 0 && end == 0 && current.reports == 0);
    return;
  }
  check(0 <= start && start <= end && end <= length + 1);
  if (result == 1) {
    check(start <= position && position < end);
  } else {
    check(start == end);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 17)) return 0;
  const uint8_t flags = data[0];
  const int32_t language = pick_language(data[1]);
  const auto position = static_cast<int32_t>(static_cast<int16_t>(data[2] | data[3] << 8));

  // The text ends at its first NUL; it gets an allocation of exactly its
  // size, so the sanitizers see any read past that NUL.
  const auto* body = reinterpret_cast<const char*>(data + 4);
  const size_t length = strnlen(body, size - 4);
  char* text = static_cast<char*>(std::malloc(length + 1));
  std::memcpy(text, body, length);
  text[length] = '\0';

  const bool with_callback = (flags & 2) != 0;
  Segmenter* segmenter =
      init_segmenter(language, 0, flags & 1, with_callback ? on_sentence : nullptr);
  void* tokenizer = (flags & 4) != 0 ? qa_tokenizer_create(language) : nullptr;
  // The compiled-in lexicon only: reading the installed German word lists
  // for every input would slow the fuzzing down a hundredfold.
  void* morph = (flags & 8) != 0 ? qal_morph_create_embedded(language) : nullptr;
  check(segmenter != nullptr);
  if (tokenizer != nullptr) check(segmenter_use_tokenizer(segmenter, tokenizer) == 0);
  if (morph != nullptr)
    check(segmenter_use_morph(segmenter, morph) == (tokenizer != nullptr ? 0 : -1));

  const auto text_length = static_cast<int32_t>(length);
  segment_and_check(text, text_length, position, segmenter, with_callback);
  // The same handle again, over the whole text: its buffer is reused.
  segment_and_check(text, text_length, text_length, segmenter, with_callback);

  deinit_segmenter(segmenter);
  if (morph != nullptr) qal_morph_destroy(morph);
  if (tokenizer != nullptr) qa_tokenizer_destroy(tokenizer);
  std::free(text);
  return 0;
}
