// Fails every allocation of a few representative calls in turn: the
// segmenter's handle, scanner and buffer, our tokenizer's handle and lists,
// our morphology's handle and the verification's copy of a long text with
// line feeds. Whichever request fails, nothing crashes, nothing leaks, and
// the handle gives the undisturbed results once memory is back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "api/segmenter.h"
#include "morphology/morphology.h"
#include "tests/support/c_alloc/c_alloc.h"
#include "tokenizer/tokenizer.h"

// When one of the loader's own requests fails while it loads the morphology
// module by name, glibc's dlopen drops a block of its making: the loader's
// leak, not the library's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:_dl_map_object_deps\n";
}

namespace {

// A little of everything that allocates: abbreviations and initials for the
// verification, a word of over 1024 bytes before a full stop, a blank and a
// line feed (the verification copies that text), a marked block, and a run
// longer than the scanner's buffer, so that it grows.
std::string sweep_text(int32_t language) {
  std::string text = language == 0 ? "Er kam am 3. Oktober an. Dann ging er. Das z.B. ist gut.\n"
                                   : "Mr. Smith went to Washington. He arrived on Monday.\n"
                                     "J. R. R. Tolkien wrote books. They sold well, e.g. in May.\n";
  text += "\n" + std::string(1100, 'w') + ". \nThen it rained.\n\n";
  text += ":t. A marked block. :et. Next one. \"Go!\" she said.\n";
  text += std::string(20000, 'x') + ". After the long run. The end.";
  return text;
}

// What the calls of one pass produced, in order.
struct Record {
  std::vector<int32_t> values;
  bool operator==(const Record&) const = default;
};

Record* recording = nullptr;
void on_sentence(void*, int32_t end) { recording->values.push_back(end); }

struct Equipment {
  Segmenter* with_callback = nullptr;
  Segmenter* without_callback = nullptr;
  void* tokenizer = nullptr;
  void* morph = nullptr;

  Equipment(int32_t language, int32_t line_mode)
      : with_callback(init_segmenter(language, 0, line_mode, on_sentence)),
        without_callback(init_segmenter(language, 0, line_mode, nullptr)),
        tokenizer(qa_tokenizer_create(language)),
        // The installed German word lists take tens of thousands of requests
        // to load; the test below samples those.
        morph(qal_morph_create_embedded(language)) {
    if (tokenizer == nullptr) return;
    for (Segmenter* segmenter : {with_callback, without_callback}) {
      if (segmenter == nullptr) continue;
      segmenter_use_tokenizer(segmenter, tokenizer);
      if (morph != nullptr) segmenter_use_morph(segmenter, morph);
    }
  }
  ~Equipment() {
    deinit_segmenter(with_callback);
    deinit_segmenter(without_callback);
    qal_morph_destroy(morph);
    qa_tokenizer_destroy(tokenizer);
  }
  bool complete() const {
    return with_callback != nullptr && without_callback != nullptr && tokenizer != nullptr &&
           morph != nullptr;
  }
};

// One pass of calls; results go to `record`. The test's own bookkeeping asks
// the allocator for nothing: the record's room is reserved, and `fragments`
// has the layout's size already.
void run_calls(const Equipment& equipment, const std::string& text,
               const std::vector<Fragment>& layout, std::vector<Fragment>& fragments,
               Record* record) {
  recording = record;
  const auto length = static_cast<int32_t>(text.size());
  int32_t start = 0, end = 0;
  if (equipment.with_callback != nullptr) {
    record->values.push_back(
        segmentation(text.c_str(), length, equipment.with_callback, &start, &end));
    // A fresh list each pass, over fragments as laid out.
    std::copy(layout.begin(), layout.end(), fragments.begin());
    for (size_t i = 0; i + 1 < fragments.size(); ++i) fragments[i].next = &fragments[i + 1];
    FragmentList list{text.c_str(), {}, fragments.data(), 0, nullptr};
    for (size_t calls = 0; calls < 4 * fragments.size(); ++calls) {
      const int32_t result = segmentationSH(&list, equipment.with_callback);
      record->values.push_back(result);
      if (result == 0 || list.cursor == nullptr) break;
    }
  }
  if (equipment.without_callback != nullptr) {
    for (const int32_t position : {0, 40, 1200, length - 3}) {
      record->values.push_back(
          segmentation(text.c_str(), position, equipment.without_callback, &start, &end));
      record->values.push_back(start);
      record->values.push_back(end);
    }
  }
  recording = nullptr;
}

// One fragment per line.
std::vector<Fragment> lines_of(const std::string& text) {
  std::vector<Fragment> fragments;
  int32_t from = 0;
  for (size_t at = 0; at <= text.size(); ++at) {
    if (at < text.size() && text[at] != '\n') continue;
    const auto to = static_cast<int32_t>(at < text.size() ? at + 1 : at);
    if (to > from) fragments.push_back(Fragment{0, to, from, {}, nullptr});
    from = to;
  }
  return fragments;
}

TEST(AllocationSweep, EveryFailedRequestLeavesNoLeakAndAWorkingHandle) {
  for (const int32_t language : {1, 0}) {
    for (const int32_t line_mode : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "language " << language << " line mode " << line_mode);
      const std::string text = sweep_text(language);
      const std::vector<Fragment> layout = lines_of(text);
      std::vector<Fragment> fragments = layout;

      // The loader keeps what the first load of the morphology module by name
      // allocates for the process: that is the loader's, not the handle's.
      deinit_segmenter(init_segmenter(language, 0, line_mode, nullptr));

      Record reference;
      reference.values.reserve(1024);
      int requests = 0;
      {
        const c_alloc::Watch watch;
        {
          const Equipment equipment(language, line_mode);
          ASSERT_TRUE(equipment.complete());
          run_calls(equipment, text, layout, fragments, &reference);
        }
        requests = watch.figures().requests;
        ASSERT_EQ(watch.figures().live, 0);
      }
      ASSERT_GT(requests, 10);

      for (int fail_at = 1; fail_at <= requests; ++fail_at) {
        SCOPED_TRACE(testing::Message() << "failing request " << fail_at << " of " << requests);
        Record failed, after;
        failed.values.reserve(1024);
        after.values.reserve(1024);
        c_alloc::Watch watch(fail_at);
        {
          const Equipment equipment(language, line_mode);
          run_calls(equipment, text, layout, fragments, &failed);
          watch.stop_failing();
          if (equipment.complete()) {
            run_calls(equipment, text, layout, fragments, &after);
            EXPECT_EQ(after, reference);
          }
        }
        EXPECT_EQ(watch.figures().live, 0);
      }
    }
  }
}

// Loading the installed word lists, failed at requests spread over all it
// makes: the morphology comes back whole or not at all, and leaves nothing.
TEST(AllocationSweep, TheMorphologyLoadingItsWordListsLeavesNothingWhenMemoryRunsOut) {
  int requests = 0;
  {
    const c_alloc::Watch watch;
    qal_morph_destroy(qal_morph_create(0));
    requests = watch.figures().requests;
    ASSERT_EQ(watch.figures().live, 0);
  }
  for (int fail_at = 1; fail_at <= requests; fail_at += 1 + fail_at / 2) {
    SCOPED_TRACE(testing::Message() << "failing request " << fail_at << " of " << requests);
    c_alloc::Watch watch(fail_at);
    void* morph = qal_morph_create(0);
    watch.stop_failing();
    if (morph != nullptr) {
      char lemma[256];
      int32_t part_of_speech = 0, extra = 0;
      EXPECT_EQ(QalMorph_HasLemma(morph, "Haus", lemma, sizeof lemma, &part_of_speech, &extra), 0);
    }
    qal_morph_destroy(morph);
    EXPECT_EQ(watch.figures().live, 0);
  }
}

}  // namespace
