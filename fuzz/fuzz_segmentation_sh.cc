// Runs segmentationSH over fragment lists cut from arbitrary text by the
// first bytes (gaps, empty fragments, fragments sharing a start, NUL bytes
// inside), and checks the cursor, the results and the reported offsets.
//
// Input: [flags] [language] [fragment count] [count x (advance, size)] [text...]
// flags: 1 line mode, 2 callback, 4 tokenizer and morphology attached.
// A size byte with its high bit set makes the fragment empty (its end at or
// before its start); a size of 127 runs it to the end of the text, so that a
// fragment can outgrow one reader request.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "api/segmenter.h"
#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"

namespace {

struct Pass {
  const FragmentList* list = nullptr;
  int32_t text_length = 0;
  int32_t last_end = -1;
};
Pass* pass = nullptr;

void check(bool condition) {
  if (!condition) std::abort();
}

void on_sentence(void* user_data, int32_t end) {
  check(user_data == pass->list);
  // Offsets rise within a call and stay within the text and its NUL.
  check(end >= pass->last_end);
  check(end >= 0 && end <= pass->text_length + 1);
  pass->last_end = end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > (1u << 17)) return 0;
  const uint8_t flags = data[0];
  const int32_t language = data[1] % 4 == 3 ? 7 : data[1] % 4;
  const size_t count = data[2] % 24;
  if (size < 3 + 2 * count) return 0;
  const uint8_t* cuts = data + 3;
  const size_t text_size = size - 3 - 2 * count;

  // The list's text, NUL bytes and all, and a NUL after it where a host's
  // text would end; nothing past that belongs to the host.
  char* text = static_cast<char*>(std::malloc(text_size + 1));
  std::memcpy(text, cuts + 2 * count, text_size);
  text[text_size] = '\0';
  const auto text_length = static_cast<int32_t>(text_size);

  std::vector<Fragment> fragments(count);
  int32_t start = 0;
  for (size_t i = 0; i < count; ++i) {
    start += cuts[2 * i];  // an advance of 0 shares the start before
    if (start > text_length) start = text_length;
    const int32_t span = cuts[2 * i + 1] & 0x7f;
    int32_t end = (cuts[2 * i + 1] & 0x80) != 0 ? start - span
                  : span == 0x7f                ? text_length
                                                : start + span;
    if (end > text_length) end = text_length;
    fragments[i] = Fragment{0, end, start, {}, i + 1 < count ? &fragments[i + 1] : nullptr};
  }
  FragmentList list{text, {}, count > 0 ? fragments.data() : nullptr, 0, nullptr};

  Segmenter* segmenter =
      init_segmenter(language, 0, flags & 1, (flags & 2) != 0 ? on_sentence : nullptr);
  check(segmenter != nullptr);
  void* tokenizer = nullptr;
  void* morph = nullptr;
  if ((flags & 4) != 0) {
    tokenizer = qa_tokenizer_create(language);
    // The compiled-in lexicon only: reading the installed German word lists
    // for every input would slow the fuzzing down a hundredfold.
    morph = qal_morph_create_embedded(language);
    if (tokenizer != nullptr) check(segmenter_use_tokenizer(segmenter, tokenizer) == 0);
    if (tokenizer != nullptr && morph != nullptr) check(segmenter_use_morph(segmenter, morph) == 0);
  }

  // Two passes over the list. Every call either consumes text or moves the
  // cursor past what it served, so a pass ends within a bounded number of
  // calls: with the cursor back at null, or a call that found nothing left.
  const int64_t bound = int64_t{text_length} + static_cast<int64_t>(count) + 2;
  for (int round = 0; round < 2; ++round) {
    int64_t calls = 0;
    for (;;) {
      check(++calls <= bound);
      Pass current;
      current.list = &list;
      current.text_length = text_length;
      pass = &current;
      const int32_t result = segmentationSH(&list, segmenter);
      pass = nullptr;
      check(result == 0 || result == 1);
      const Fragment* cursor = list.cursor;
      check(cursor == nullptr ||
            (cursor >= fragments.data() && cursor < fragments.data() + fragments.size()));
      if (result == 0 || cursor == nullptr) break;
    }
  }

  deinit_segmenter(segmenter);
  if (morph != nullptr) qal_morph_destroy(morph);
  if (tokenizer != nullptr) qa_tokenizer_destroy(tokenizer);
  std::free(text);
  return 0;
}
