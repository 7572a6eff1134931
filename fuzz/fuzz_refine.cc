// Refines arbitrary text with arbitrary faithful ends, and checks that the
// ends come in order inside the text, that reading every paragraph whole
// gives what reading around the candidates gives, and that the text fed in
// two pieces gives what it gives whole.
//
// Input: [language] [policy] [cut: 2 bytes] [count of ends] [ends: 2 bytes
// each] [text...]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "morphology/morphology.h"
#include "refine/refine.h"
#include "refine/stream.h"
#include "tokenizer/tokenizer.h"

namespace {

// Aborts with the line of the check that failed (a macro: the fuzz build's
// clang has no std::source_location).
void fail_at(int line) {
  std::fprintf(stderr, "fuzz_refine: check at line %d failed\n", line);
  std::abort();
}
#define check(condition) ((condition) ? void() : fail_at(__LINE__))

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5 || size > (1u << 16)) return 0;
  // German, English and 5 as the corpus has them, then Spanish, French,
  // Italian and Portuguese, whose options add ends at semicolons, colons and
  // headlines.
  static constexpr int32_t languages[] = {0, 1, 5, 25971, 26226, 26996, 28788};
  const int32_t language = languages[data[0] % std::size(languages)];
  const auto policy = static_cast<refine::LineBreaks>(data[1] % 3);
  const size_t cut_at = data[2] | data[3] << 8;
  size_t at = 5;
  std::vector<int64_t> ends;
  for (size_t k = 0; k < data[4] && at + 1 < size; ++k, at += 2)
    ends.push_back(data[at] | data[at + 1] << 8);
  const std::string_view text(reinterpret_cast<const char*>(data) + at, size - at);
  std::vector<int64_t> sorted = ends;
  std::sort(sorted.begin(), sorted.end());

  void* tokenizer = qa_tokenizer_create(language);
  // The compiled-in lexicon only: reading the installed word lists for every
  // input would slow the fuzzing down a hundredfold.
  void* morph = qal_morph_create_embedded(language);
  check(tokenizer != nullptr);
  // The morphology in the tokenizer's slot, as segmenter_use_morph puts it.
  if (morph != nullptr)
    std::memcpy(static_cast<char*>(tokenizer) + QA_TOKENIZER_MORPH_SLOT_OFFSET, &morph,
                sizeof morph);
  const refine::Refiner refiner(language, tokenizer, morph);

  std::vector<int32_t> relative(sorted.begin(), sorted.end());
  refine::Result whole;
  refiner.refine(text, relative, policy, true, &whole);
  int32_t before = 0;
  for (const refine::End& end : whole.ends) {
    check(end.offset > before && end.offset <= static_cast<int32_t>(text.size()));
    before = end.offset;
  }
  check(whole.settled == static_cast<int32_t>(text.size()));

  // Reading every paragraph whole gives the same ends and removals.
  const refine::Refiner reference(language, tokenizer, morph,
                                  refine::Refiner::Reading::whole_paragraphs);
  refine::Result read_whole;
  reference.refine(text, relative, policy, true, &read_whole);
  check(read_whole.ends == whole.ends);
  check(read_whole.removed.size() == whole.removed.size());
  for (size_t k = 0; k < whole.removed.size(); ++k)
    check(read_whole.removed[k].offset == whole.removed[k].offset &&
          read_whole.removed[k].reason == whole.removed[k].reason);

  // In two pieces, the faithful ends settled up to the first piece's end.
  const auto size_of_text = static_cast<int64_t>(text.size());
  const int64_t cut = std::min<int64_t>(static_cast<int64_t>(cut_at), size_of_text);
  refine::Stream stream(refiner, policy);
  std::vector<refine::StreamEnd> pieces;
  std::vector<int64_t> first, second;
  for (const int64_t end : sorted) (end <= cut ? first : second).push_back(end);
  stream.advance(text.substr(0, static_cast<size_t>(cut)), 0, first, cut, false, &pieces);
  const int64_t base = stream.start();
  check(base >= 0 && base <= cut);
  stream.advance(text.substr(static_cast<size_t>(base)), base, second, size_of_text, true, &pieces);
  check(pieces.size() == whole.ends.size());
  for (size_t k = 0; k < pieces.size(); ++k)
    check(pieces[k].offset == whole.ends[k].offset && pieces[k].reason == whole.ends[k].reason);

  qal_morph_destroy(morph);
  qa_tokenizer_destroy(tokenizer);
  return 0;
}
