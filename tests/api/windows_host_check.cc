// A Windows host that loads segmenter.dll by its full path from a folder of
// its own, as the README describes: the six functions resolve by name, the
// DLLs it needs come from beside it, not from beside the program, and a
// German handle holds qlmorphNol.dll while it lives and lets go after.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "api/segmenter.h"
#include "extern/qal_morph.h"
#include "record/segmenter_record.h"

namespace {

std::string full_path(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  char full[MAX_PATH + 1];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return length > 0 && length <= MAX_PATH ? std::string(full, length) : path;
}

template <typename Function>
Function find(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

TEST(WindowsHost, LoadsTheDllByPathAndItsMorphologyModuleFromBesideIt) {
  ASSERT_EQ(GetModuleHandleA(QAL_MORPH_MODULE_NAME), nullptr);
  const std::string path = full_path(SEG_SEGMENTER_DLL);
  HMODULE library = LoadLibraryExA(
      path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  ASSERT_NE(library, nullptr) << path << ": error " << GetLastError();
  for (const char* name : {"init_segmenter", "deinit_segmenter", "segmenter_use_tokenizer",
                           "segmenter_use_morph", "segmentation", "segmentationSH"}) {
    EXPECT_NE(find<FARPROC>(library, name), nullptr) << name;
  }
  const auto init = find<decltype(&init_segmenter)>(library, "init_segmenter");
  const auto deinit = find<decltype(&deinit_segmenter)>(library, "deinit_segmenter");
  const auto segment = find<decltype(&segmentation)>(library, "segmentation");
  ASSERT_TRUE(init != nullptr && deinit != nullptr && segment != nullptr);

  Segmenter* segmenter = init(0, 0, 0, nullptr);
  ASSERT_NE(segmenter, nullptr);
  EXPECT_NE(segmenter->morph_module, nullptr);
  EXPECT_EQ(segmenter->morph_module, GetModuleHandleA(QAL_MORPH_MODULE_NAME));
  int32_t start = -1;
  int32_t end = -1;
  EXPECT_EQ(segment("Er ging. Dann kam sie.", 0, segmenter, &start, &end), 1);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 9);
  deinit(segmenter);
  FreeLibrary(library);
  // The DLLs import the module too; with them and the handle gone, nothing
  // holds it.
  EXPECT_EQ(GetModuleHandleA(QAL_MORPH_MODULE_NAME), nullptr);
}

}  // namespace
