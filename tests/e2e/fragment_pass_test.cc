// A complete pass of segmentationSH over a list that tiles a stretch of text
// finds the same sentence ends as segmentation with a callback over that
// stretch alone, wherever the stretch stands in the list's text and however
// the fragments cut it: nothing a scan read but did not consume is lost, and
// every offset counts from the start of the list's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/segmenter.h"
#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"
#include "tools/common/host_session.h"

namespace {

constexpr int32_t german = 0;
constexpr int32_t english = 1;

std::string sample(const char* name) {
  std::ifstream in(std::string(SEG_SAMPLE_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A host's list with the reports of its callback beside it; the list is the
// first member, so the callback's user data leads back to the reports.
struct ReportingList {
  FragmentList list{};
  std::vector<int32_t> ends;
  std::vector<Fragment> fragments;
};

void on_sentence(void* user_data, int32_t end) {
  static_cast<ReportingList*>(user_data)->ends.push_back(end);
}

// Fragments over [from, to) of `text`: one per paragraph (the blank line
// goes with the paragraph before), or pieces of `size` bytes.
std::vector<Fragment> tiling(const std::string& text, int32_t from, int32_t to, int32_t size) {
  std::vector<Fragment> fragments;
  int32_t at = from;
  while (at < to) {
    int32_t end = to;
    if (size > 0) {
      end = std::min(to, at + size);
    } else {
      const size_t gap = text.find("\n\n", static_cast<size_t>(at));
      if (gap != std::string::npos && gap + 2 < static_cast<size_t>(to))
        end = static_cast<int32_t>(gap + 2);
    }
    fragments.push_back(Fragment{0, end, at, {}, nullptr});
    at = end;
  }
  return fragments;
}

// Calls segmentationSH until the cursor comes back to null.
std::vector<int32_t> complete_pass(int32_t language, int32_t line_mode, const std::string& text,
                                   std::vector<Fragment> fragments) {
  ReportingList reporting;
  reporting.fragments = std::move(fragments);
  for (size_t i = 0; i + 1 < reporting.fragments.size(); ++i)
    reporting.fragments[i].next = &reporting.fragments[i + 1];
  reporting.list.text = text.c_str();
  reporting.list.first = reporting.fragments.data();
  void* tokenizer = qa_tokenizer_create(language);
  void* morph = qal_morph_create(language);
  Segmenter* segmenter = init_segmenter(language, 0, line_mode, on_sentence);
  segmenter_use_tokenizer(segmenter, tokenizer);
  segmenter_use_morph(segmenter, morph);
  int calls = 0;
  do {
    if (segmentationSH(&reporting.list, segmenter) == 0) break;
  } while (reporting.list.cursor != nullptr && ++calls < 1'000'000);
  deinit_segmenter(segmenter);
  qal_morph_destroy(morph);
  qa_tokenizer_destroy(tokenizer);
  return reporting.ends;
}

TEST(FragmentPass, FindsTheEndsOfSegmentationOverTheSameStretch) {
  struct Text {
    int32_t language;
    const char* file;
  };
  for (const Text& t : {Text{english, "sample-en.txt"}, Text{german, "sample-de.txt"}}) {
    SCOPED_TRACE(t.file);
    const std::string body = sample(t.file);
    ASSERT_GT(body.size(), 20000u);
    for (const int32_t line_mode : {0, 1}) {
      HostSession host(t.language, line_mode);
      ASSERT_TRUE(host.ok());
      const std::vector<int32_t> expected = host.segment(body);
      ASSERT_GT(expected.size(), 100u);
      // The same stretch at the start of the list's text and 3000 bytes in,
      // past both length limits.
      for (const int32_t shift : {0, 3000}) {
        const std::string text = std::string(static_cast<size_t>(shift), 'x') + body + "tail";
        const int32_t from = shift;
        const int32_t to = shift + static_cast<int32_t>(body.size());
        for (const int32_t size : {0, 1, 7, 100, 5000, 1 << 30}) {
          SCOPED_TRACE(testing::Message() << "line mode " << line_mode << ", shift " << shift
                                          << ", fragment size " << size);
          std::vector<int32_t> placed;
          for (const int32_t end : expected) placed.push_back(end + shift);
          EXPECT_EQ(complete_pass(t.language, line_mode, text, tiling(text, from, to, size)),
                    placed);
        }
      }
    }
  }
}

}  // namespace
