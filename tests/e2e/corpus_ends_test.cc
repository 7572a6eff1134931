// The sample corpus through the shipped library, against the sentence ends
// the native x86-64 build reported for it: every target (Windows, 32-bit
// x86, 64-bit ARM) must find the very same ends, byte offset for byte
// offset. After a deliberate change of results, write the files anew with
// the native build's `segment --language N [--line-mode] --format offsets`.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/host_session.h"

namespace {

std::string file_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot read " << path;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::vector<int32_t> listed_ends(const std::string& path) {
  std::istringstream lines(file_bytes(path));
  std::vector<int32_t> ends;
  for (int32_t end = 0; lines >> end;) ends.push_back(end);
  return ends;
}

struct CorpusCase {
  const char* sample;  // data/sample-<sample>.txt
  int32_t language;
  int32_t line_mode;
  const char* ends;  // tests/data/<ends>.ends
};

TEST(CorpusEnds, EveryTargetFindsTheNativeBuildsEnds) {
  const CorpusCase cases[] = {
      {"en", 1, 0, "sample-en"},
      {"en", 1, 1, "sample-en-line-mode"},
      {"de", 0, 0, "sample-de"},
      {"de", 0, 1, "sample-de-line-mode"},
  };
  for (const CorpusCase& c : cases) {
    SCOPED_TRACE(c.ends);
    const std::string text =
        file_bytes(std::string(SEG_SAMPLE_DIR) + "/sample-" + c.sample + ".txt");
    const std::vector<int32_t> want =
        listed_ends(std::string(SEG_TEST_DATA_DIR) + "/" + c.ends + ".ends");
    ASSERT_GT(want.size(), 200u);
    HostSession session(c.language, c.line_mode);
    ASSERT_TRUE(session.ok());
    EXPECT_EQ(session.segment(text), want);
  }
}

}  // namespace
