// The morphology module that init_segmenter loads by name for language 0.
// Built twice: once where the loader can find "qlmorphNol.dll" (the module
// is held while the handle lives and released after), once where it cannot
// (the handle works all the same), with a copy of the module in the working
// directory that must not be loaded from there.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "api/internals.h"
#include "api/module_loader.h"
#include "api/segmenter.h"
#include "extern/qal_morph.h"
#include "tests/support/driver_helpers.h"
#include "tests/support/failing_alloc.h"

#if !defined(SEG_MORPH_MODULE_REACHABLE)
#error "define SEG_MORPH_MODULE_REACHABLE to 0 or 1"
#endif

namespace {

// Whether the module is loaded now, without loading it.
bool module_loaded() { return module_is_loaded(QAL_MORPH_MODULE_NAME); }

#if SEG_MORPH_MODULE_REACHABLE

TEST(MorphModule, IsHeldWhileTheHandleLivesAndReleasedAfter) {
  ASSERT_FALSE(module_loaded());
  Segmenter* segmenter = init_segmenter(0, 0, 0, nullptr);
  ASSERT_NE(segmenter, nullptr);
  EXPECT_NE(segmenter->morph_module, nullptr);
  EXPECT_TRUE(module_loaded());
  expect_handle_scans(segmenter);  // whatever became of the module
  deinit_segmenter(segmenter);
  EXPECT_FALSE(module_loaded());
}

TEST(MorphModule, EachHandleHoldsItsOwnReference) {
  Segmenter* first = init_segmenter(0, 0, 0, nullptr);
  Segmenter* second = init_segmenter(0, 0, 0, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  deinit_segmenter(first);
  EXPECT_TRUE(module_loaded());
  deinit_segmenter(second);
  EXPECT_FALSE(module_loaded());
}

// The scanner is the second request: its failure unloads the module again.
TEST(MorphModule, IsReleasedWhenCreationFails) {
  Segmenter* segmenter = nullptr;
  {
    ScopedAllocationFailure failure(2);
    segmenter = init_segmenter(0, 0, 0, nullptr);
  }
  EXPECT_EQ(segmenter, nullptr);
  EXPECT_FALSE(module_loaded());
}

TEST(MorphModule, OtherLanguagesLoadNothing) {
  for (const int32_t language : {1, 2, -1}) {
    SCOPED_TRACE(language);
    Segmenter* segmenter = init_segmenter(language, 0, 0, nullptr);
    ASSERT_NE(segmenter, nullptr);
    EXPECT_EQ(segmenter->morph_module, nullptr);
    EXPECT_FALSE(module_loaded());
    deinit_segmenter(segmenter);
  }
}

#else

// The test runs in the folder of the built module: a file planted in the
// working directory is never what gets loaded.
TEST(MorphModule, AMissingModuleLeavesAWorkingHandle) {
  ASSERT_TRUE(std::filesystem::exists(QAL_MORPH_MODULE_NAME));
  Segmenter* segmenter = init_segmenter(0, 0, 0, nullptr);
  ASSERT_NE(segmenter, nullptr);
  EXPECT_EQ(segmenter->morph_module, nullptr);
  EXPECT_FALSE(module_loaded());
  expect_handle_scans(segmenter);  // whatever became of the module
  deinit_segmenter(segmenter);
}

#endif

}  // namespace
