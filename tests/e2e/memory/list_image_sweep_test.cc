// The German morphology's installed lists, failed at requests spread over
// all that a handle makes, each way a handle comes by them: read with no
// image, read and written as an image, mapped from the image, and shared
// from a handle that holds them. The handle comes back whole, answering as
// one made with memory to spare, or not at all, and leaves nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "morphology/morphology.h"
#include "tests/support/c_alloc/c_alloc.h"

namespace {

// A word of the compiled-in lexicon and one of the installed lists alone.
std::string answers(void* morph) {
  std::string all;
  for (const char* word : {"Haus", "Platten"}) {
    char lemma[256];
    int32_t part_of_speech = 0, extra = 0;
    all += QalMorph_HasLemma(morph, word, lemma, sizeof lemma, &part_of_speech, &extra) == 0
               ? std::string(lemma) + " "
               : std::string("- ");
  }
  return all;
}

TEST(ListImageSweep, EveryWayToTheInstalledListsLeavesNothingWhenMemoryRunsOut) {
  const std::string folder = testing::TempDir() + "list_image_sweep_" + std::to_string(getpid());
  std::filesystem::remove_all(folder);
  void* const source = qal_morph_create(0);
  ASSERT_NE(source, nullptr);
  const std::string expected = answers(source);
  struct Way {
    const char* what;
    const char* cache;
    bool fresh;  // the image removed before every try
  };
  const Way ways[] = {{"read", "", false},
                      {"read and written", folder.c_str(), true},
                      {"mapped", folder.c_str(), false},
                      {"shared", nullptr, false}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    if (way.cache != nullptr) setenv("SEGMENTER_CACHE_DIR", way.cache, 1);
    // Outside the watch: only the library's requests fail.
    const auto prepare = [&] {
      if (way.fresh) std::filesystem::remove_all(folder);
    };
    const auto create = [&] {
      return way.cache != nullptr ? qal_morph_create(0) : qal_morph_create_shared(source);
    };
    qal_morph_destroy(create());  // the image is there for the mapped way
    prepare();
    int requests = 0;
    {
      const c_alloc::Watch watch;
      qal_morph_destroy(create());
      requests = watch.figures().requests;
      ASSERT_EQ(watch.figures().live, 0);
    }
    ASSERT_GT(requests, 0);
    for (int fail_at = 1; fail_at <= requests; fail_at += 1 + fail_at / 2) {
      SCOPED_TRACE(testing::Message() << "failing request " << fail_at << " of " << requests);
      void* morph = nullptr;
      prepare();
      {
        c_alloc::Watch watch(fail_at);
        morph = create();
        watch.stop_failing();
        if (morph != nullptr) {
          EXPECT_EQ(answers(morph), expected);
        }
        qal_morph_destroy(morph);
        EXPECT_EQ(watch.figures().live, 0);
      }
    }
    unsetenv("SEGMENTER_CACHE_DIR");
  }
  qal_morph_destroy(source);
  std::filesystem::remove_all(folder);
}

}  // namespace
