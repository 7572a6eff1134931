// The core run primitive: its ends are those of one segmentation call over
// the whole text, and a run started at any scan start it observed gives the
// rest of them.
#include "text/core_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/common/host_session.h"

namespace {

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Observed : segtext::CoreObserver {
  std::vector<int64_t> ends;
  std::vector<int64_t> starts;
  void sentence_end(int64_t end) override { ends.push_back(end); }
  void scan_start(int64_t at) override { starts.push_back(at); }
};

segtext_language* open_language(const char* name) {
  segtext_language* language = nullptr;
  EXPECT_EQ(segtext_language_open(name, nullptr, &language, nullptr), SEGTEXT_OK);
  return language;
}

TEST(CoreRun, GivesTheWholeTextEndsAndRestartsAtEveryScanStart) {
  struct Case {
    const char* language;
    int32_t code;
    bool line_mode;
    const char* file;
  } cases[] = {{"en", 1, false, SEG_SAMPLE_DIR "/sample-en.txt"},
               {"en", 1, true, SEG_SAMPLE_DIR "/sample-en.txt"},
               {"de", 0, false, SEG_SAMPLE_DIR "/sample-de.txt"},
               {"de", 0, true, SEG_SAMPLE_DIR "/sample-de.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.line_mode ? " line mode" : ""));
    const std::string text = file_bytes(c.file);
    ASSERT_GT(text.size(), 1000u);
    // The reference: one segmentation call over the whole text.
    HostSession reference(c.code, c.line_mode ? 1 : 0);
    const std::vector<int32_t> expected = reference.segment(text);
    segtext_language* language = open_language(c.language);
    segtext::CoreRunner runner;
    ASSERT_EQ(runner.open(*language, c.line_mode, nullptr), SEGTEXT_OK);
    Observed whole;
    size_t next = 0;
    ASSERT_EQ(runner.run(text.c_str(), text.size(), 0, SIZE_MAX, whole, &next), SEGTEXT_OK);
    EXPECT_EQ(whole.ends, std::vector<int64_t>(expected.begin(), expected.end()));
    EXPECT_GE(next, text.size());
    ASSERT_GT(whole.starts.size(), 3u);
    EXPECT_EQ(whole.starts.front(), 0);
    for (size_t k = 1; k + 1 < whole.starts.size(); k += 2) {
      const int64_t from = whole.starts[k];
      // From a scan start up to the start after the next: the ends between.
      const int64_t stop = whole.starts[k + 1];
      Observed part;
      ASSERT_EQ(runner.run(text.c_str(), text.size(), from, stop, part), SEGTEXT_OK);
      std::vector<int64_t> between;
      for (int64_t end : whole.ends)
        if (end > from && (end <= stop || stop >= static_cast<int64_t>(text.size())))
          between.push_back(end);
      EXPECT_EQ(part.ends, between) << "from " << from;
      EXPECT_EQ(part.starts.front(), from);
      EXPECT_EQ(part.starts.back(), stop);
    }
    segtext_language_release(language);
  }
}

}  // namespace
