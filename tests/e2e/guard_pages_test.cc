// Texts against an inaccessible page on either side: the library may read
// neither a byte before the text's first nor one past its NUL, in any
// driver, language or line mode, with our tokenizer and morphology attached.
// The same calls give the same results wherever the text lies.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/segmenter.h"
#include "morphology/morphology.h"
#include "tests/support/guarded_text.h"
#include "tokenizer/tokenizer.h"

namespace {

// Short texts whose first or last bytes are the ones a rule or the
// verification looks around: marks, closers, quotes, initials, a marked
// block, blanks and line feeds at either end.
const char* const texts[] = {
    "",
    ".",
    "A.",
    "x.",
    "...",
    ")",
    "\"",
    "\x93",
    " .Then",
    ".Then",
    ")Then. He",
    "\"Go!\" she said.",
    "He left. Then",
    "He left.\nThen",
    "left.\n",
    "\n\nHe",
    "Mr. Smith",
    "J. R. Tolkien",
    "am 3. Oktober",
    ":t.",
    ":t. block :et.",
    ":et. Next",
    "It ended?! \"Yes.\" (So.) [No!]",
    "end.The",
    "A.B.C. Then",
    "\t \n",
};

std::vector<int32_t>* collected = nullptr;
void collect(void*, int32_t end) { collected->push_back(end); }

struct Equipped {
  void* tokenizer;
  void* morph;
  Segmenter* reporting;
  Segmenter* silent;

  Equipped(int32_t language, int32_t line_mode)
      : tokenizer(qa_tokenizer_create(language)),
        morph(qal_morph_create(language)),
        reporting(init_segmenter(language, 0, line_mode, collect)),
        silent(init_segmenter(language, 0, line_mode, nullptr)) {
    for (Segmenter* segmenter : {reporting, silent}) {
      EXPECT_EQ(segmenter_use_tokenizer(segmenter, tokenizer), 0);
      // Our morphology knows no words of other languages: no handle for them.
      if (morph != nullptr) {
        EXPECT_EQ(segmenter_use_morph(segmenter, morph), 0);
      }
    }
  }
  ~Equipped() {
    deinit_segmenter(reporting);
    deinit_segmenter(silent);
    qal_morph_destroy(morph);
    qa_tokenizer_destroy(tokenizer);
  }
};

// Every driver over `text` (its NUL included): the whole text with a
// callback, the sentence at every position, and lists of one fragment and of
// one fragment per byte.
std::vector<int32_t> run_all(const Equipped& equipped, const char* text, int32_t length) {
  std::vector<int32_t> out;
  collected = &out;
  int32_t start = 0, end = 0;
  out.push_back(segmentation(text, length, equipped.reporting, &start, &end));
  for (int32_t position = 0; position <= length; ++position) {
    out.push_back(segmentation(text, position, equipped.silent, &start, &end));
    out.push_back(start);
    out.push_back(end);
  }
  for (const int32_t size : {length, 1}) {
    if (size == 0) continue;
    std::vector<Fragment> fragments;
    for (int32_t from = 0; from < length; from += size)
      fragments.push_back(Fragment{0, from + size, from, {}, nullptr});
    for (size_t i = 0; i + 1 < fragments.size(); ++i) fragments[i].next = &fragments[i + 1];
    FragmentList list{text, {}, fragments.data(), 0, nullptr};
    for (size_t calls = 0; calls < 4 * fragments.size(); ++calls) {
      const int32_t result = segmentationSH(&list, equipped.reporting);
      out.push_back(result);
      if (result == 0 || list.cursor == nullptr) break;
    }
  }
  collected = nullptr;
  return out;
}

TEST(GuardPages, NoDriverReadsBeforeTheTextOrPastItsNul) {
  for (const int32_t language : {0, 1, 2}) {
    for (const int32_t line_mode : {0, 1}) {
      const Equipped equipped(language, line_mode);
      for (const char* const text : texts) {
        SCOPED_TRACE(testing::Message() << "language " << language << " line mode " << line_mode
                                        << " text '" << text << "'");
        const std::string bytes = std::string(text) + '\0';
        const auto length = static_cast<int32_t>(bytes.size() - 1);
        const GuardedText after(bytes, GuardedText::Against::end);
        const GuardedText before(bytes, GuardedText::Against::start);
        EXPECT_EQ(run_all(equipped, before.data(), length),
                  run_all(equipped, after.data(), length));
      }
    }
  }
}

}  // namespace
