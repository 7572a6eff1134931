// Creating, equipping and destroying a handle: result codes in their order,
// what each function stores, and that the handle frees exactly what it took.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "api/internals.h"
#include "api/segmenter.h"
#include "extern/qa_tokenizer.h"
#include "scanner/scanner.h"
#include "tests/support/failing_alloc.h"

namespace {

void ignore_sentence(void*, int32_t) {}

// Stands in for the tokenizer library's handle record: only the morphology
// slot at byte offset 1104 is the segmenter's business.
struct FakeTokenizerRecord {
  alignas(void*) unsigned char bytes[QA_TOKENIZER_MORPH_SLOT_OFFSET + 2 * sizeof(void*)];
  FakeTokenizerRecord() { std::memset(bytes, 0xA5, sizeof bytes); }
  void* slot() const {
    void* value;
    std::memcpy(&value, bytes + QA_TOKENIZER_MORPH_SLOT_OFFSET, sizeof value);
    return value;
  }
  // Every byte outside the slot still holds the pattern.
  bool untouched_outside_slot() const {
    for (size_t i = 0; i < sizeof bytes; ++i) {
      const bool in_slot =
          i >= QA_TOKENIZER_MORPH_SLOT_OFFSET && i < QA_TOKENIZER_MORPH_SLOT_OFFSET + sizeof(void*);
      if (!in_slot && bytes[i] != 0xA5) return false;
    }
    return true;
  }
};

void* pattern_slot() {
  FakeTokenizerRecord fresh;
  return fresh.slot();
}

TEST(InitSegmenter, StoresTheOptionsAndStartsWithAClearRun) {
  Segmenter* segmenter = init_segmenter(7, 42, 1, ignore_sentence);
  ASSERT_NE(segmenter, nullptr);
  EXPECT_EQ(segmenter->language, 7);
  EXPECT_EQ(segmenter->option, 42);
  EXPECT_EQ(segmenter->line_mode, 1);
  EXPECT_EQ(segmenter->callback, &ignore_sentence);
  EXPECT_EQ(segmenter->morph_module, nullptr);  // only language 0 loads it
  EXPECT_EQ(segmenter->length, 0);
  EXPECT_EQ(segmenter->cursor, nullptr);
  EXPECT_EQ(segmenter->user_data, nullptr);
  EXPECT_EQ(segmenter->text_base, nullptr);
  EXPECT_EQ(segmenter->bracket_depth, 0);
  EXPECT_EQ(segmenter->tokenizer, nullptr);
  ASSERT_NE(segmenter->scanner, nullptr);
  EXPECT_EQ(scanner_get_extra(segmenter->scanner), segmenter);
  // The buffer waits for the first scan.
  EXPECT_EQ(current_buffer(segmenter->scanner), nullptr);
  EXPECT_EQ(segmenter->scanner->initialised, 0);
  EXPECT_EQ(segmenter->scanner->start_state, 0);
  deinit_segmenter(segmenter);
}

TEST(InitSegmenter, AcceptsANullCallback) {
  Segmenter* segmenter = init_segmenter(1, 0, 0, nullptr);
  ASSERT_NE(segmenter, nullptr);
  int32_t start = -5, end = -5;
  EXPECT_EQ(segmentation("bye now", 7, segmenter, &start, &end), 1);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 8);
  deinit_segmenter(segmenter);
}

TEST(DeinitSegmenter, NullIsAHarmlessNoOp) { deinit_segmenter(nullptr); }

// Every allocation of a handle's life is given back: creation alone, and
// creation with scans that set up and reuse the buffer.
TEST(SegmenterOwnership, FreesEverythingItAllocated) {
  const long before = live_allocations();
  deinit_segmenter(init_segmenter(1, 0, 0, nullptr));
  EXPECT_EQ(live_allocations(), before);

  Segmenter* segmenter = init_segmenter(1, 0, 0, ignore_sentence);
  ASSERT_NE(segmenter, nullptr);
  int32_t start = 0, end = 0;
  ASSERT_EQ(segmentation("some words here", 3, segmenter, &start, &end), 1);
  // Handle, scanner, buffer stack, buffer record, storage and the matching
  // step's memo beside it.
  EXPECT_EQ(live_allocations(), before + 6);
  ASSERT_EQ(segmentation("and more words", 0, segmenter, &start, &end), 1);
  EXPECT_EQ(live_allocations(), before + 6);
  deinit_segmenter(segmenter);
  EXPECT_EQ(live_allocations(), before);
}

// The handle's record is request 1, the scanner request 2; either failing
// leaves nothing behind.
TEST(InitSegmenter, ReturnsNullAndLeaksNothingWhenMemoryRunsOut) {
  struct Case {
    int line;
    int32_t language;
    int fail_at;
  };
  const Case cases[] = {
      {__LINE__, 1, 1},
      {__LINE__, 1, 2},
      {__LINE__, 0, 1},
      {__LINE__, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const long before = live_allocations();
    Segmenter* segmenter = nullptr;
    {
      ScopedAllocationFailure failure(c.fail_at);
      segmenter = init_segmenter(c.language, 0, 0, ignore_sentence);
    }
    EXPECT_EQ(segmenter, nullptr);
    EXPECT_EQ(live_allocations(), before);
  }
  // A third request would be a scanner's business, not creation's.
  ScopedAllocationFailure failure(3);
  Segmenter* segmenter = init_segmenter(1, 0, 0, nullptr);
  EXPECT_NE(segmenter, nullptr);
  deinit_segmenter(segmenter);
}

TEST(SegmenterUseTokenizer, ChecksTheHandleBeforeTheTokenizer) {
  FakeTokenizerRecord earlier, later;
  struct Case {
    int line;
    bool with_handle;
    void* tokenizer;
    int32_t want;
    void* attached_after;  // with a handle that had `earlier` attached
  };
  const Case cases[] = {
      {__LINE__, false, &later, -1, nullptr},  {__LINE__, false, nullptr, -1, nullptr},
      {__LINE__, true, nullptr, -2, &earlier}, {__LINE__, true, &later, 0, &later},
      {__LINE__, true, &earlier, 0, &earlier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Segmenter* segmenter = init_segmenter(1, 0, 0, nullptr);
    ASSERT_NE(segmenter, nullptr);
    ASSERT_EQ(segmenter_use_tokenizer(segmenter, &earlier), 0);
    EXPECT_EQ(segmenter_use_tokenizer(c.with_handle ? segmenter : nullptr, c.tokenizer), c.want);
    if (c.with_handle) {
      EXPECT_EQ(segmenter->tokenizer, c.attached_after);
    }
    deinit_segmenter(segmenter);
  }
  // Replacing a tokenizer does not touch the one replaced.
  EXPECT_TRUE(earlier.untouched_outside_slot());
  EXPECT_EQ(earlier.slot(), pattern_slot());
}

TEST(SegmenterUseMorph, WritesTheSlotOfTheAttachedTokenizerOnly) {
  int morph_handle = 0;
  struct Case {
    int line;
    bool with_handle;
    bool with_tokenizer;
    void* morph;
    int32_t want;
  };
  const Case cases[] = {
      {__LINE__, false, false, &morph_handle, -1}, {__LINE__, false, false, nullptr, -1},
      {__LINE__, true, false, &morph_handle, -1},  {__LINE__, true, false, nullptr, -1},
      {__LINE__, true, true, nullptr, -2},         {__LINE__, true, true, &morph_handle, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FakeTokenizerRecord tokenizer;
    Segmenter* segmenter = init_segmenter(1, 0, 0, nullptr);
    ASSERT_NE(segmenter, nullptr);
    if (c.with_tokenizer) {
      ASSERT_EQ(segmenter_use_tokenizer(segmenter, &tokenizer), 0);
    }
    EXPECT_EQ(segmenter_use_morph(c.with_handle ? segmenter : nullptr, c.morph), c.want);
    EXPECT_EQ(tokenizer.slot(), c.want == 0 ? static_cast<void*>(&morph_handle) : pattern_slot());
    EXPECT_TRUE(tokenizer.untouched_outside_slot());
    EXPECT_EQ(segmenter->tokenizer, c.with_tokenizer ? &tokenizer : nullptr);
    deinit_segmenter(segmenter);
  }
}

TEST(SegmenterUseMorph, ATokenizerAttachedLaterDoesNotInheritIt) {
  FakeTokenizerRecord first, second;
  int morph_handle = 0;
  Segmenter* segmenter = init_segmenter(1, 0, 0, nullptr);
  ASSERT_NE(segmenter, nullptr);
  ASSERT_EQ(segmenter_use_tokenizer(segmenter, &first), 0);
  ASSERT_EQ(segmenter_use_morph(segmenter, &morph_handle), 0);
  ASSERT_EQ(segmenter_use_tokenizer(segmenter, &second), 0);
  EXPECT_EQ(first.slot(), &morph_handle);
  EXPECT_EQ(second.slot(), pattern_slot());
  deinit_segmenter(segmenter);
  // The host's records stay the host's: destroying the handle leaves them.
  EXPECT_EQ(first.slot(), &morph_handle);
}

}  // namespace
