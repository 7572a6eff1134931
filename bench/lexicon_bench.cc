// What a host pays for a handle of our libraries: the German morphology
// reads the installed word lists when it is created, or maps their image
// from the cache; handles made from another share what it holds; the
// tokenizer reads a user's abbreviations; the lookups that the
// verification makes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"

namespace {

// The resident memory of the process, in bytes (0 where /proc does not
// tell).
double resident_bytes() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) return 0;
  long pages = 0;
  long resident = 0;
  const int got = std::fscanf(file, "%ld %ld", &pages, &resident);
  std::fclose(file);
  return got == 2 ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) : 0;
}

#if defined(__GLIBC__)
// Large blocks from and back to the system every time, so that the memory
// a handle takes shows in the resident size and leaves it again.
const int fixed_mmap_threshold = mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif

// Where the benchmarks keep the image of the installed lists, in place of
// the user's cache folder:
// made before the first timing and removed at the end.
const std::string& cache_folder() {
  static const struct Folder {
    Folder() {
      char name[] = "/tmp/seg_bench_cacheXXXXXX";
      if (mkdtemp(name) != nullptr) path = name;
    }
    ~Folder() {
      if (!path.empty()) std::filesystem::remove_all(path);
    }
    std::string path;
  } folder;
  return folder.path;
}

// Creating a handle: German with its installed lists read (cache 0) or
// mapped from their image (cache 1), German and English from the
// compiled-in lexicon alone (embedded 1, English has no lists). The
// counter is what one handle adds to the resident size; a process's
// first handle pays the same, since nothing is kept between handles.
void BM_CreateMorphology(benchmark::State& state) {
  const auto language = static_cast<int32_t>(state.range(0));
  const bool embedded = state.range(1) != 0;
  setenv("SEGMENTER_CACHE_DIR", state.range(2) != 0 ? cache_folder().c_str() : "", 1);
  const auto create = [&] {
    return embedded ? qal_morph_create_embedded(language) : qal_morph_create(language);
  };
  qal_morph_destroy(create());  // the image is made here when there is none
  const double before = resident_bytes();
  void* morph = create();
  state.counters["resident_MB"] = (resident_bytes() - before) / 1e6;
  qal_morph_destroy(morph);
  for (auto _ : state) {
    morph = create();
    benchmark::DoNotOptimize(morph);
    qal_morph_destroy(morph);
  }
  unsetenv("SEGMENTER_CACHE_DIR");
}
BENCHMARK(BM_CreateMorphology)
    ->ArgNames({"language", "embedded", "cache"})
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({0, 1, 0})
    ->Args({1, 0, 0})
    ->Unit(benchmark::kMillisecond);

// Handles made from a German handle with its installed lists, and a
// tokenizer's from one with a user's abbreviations: the counter is what each
// adds to the resident size, over a thousand of them alive at once.
void BM_CreateShared(benchmark::State& state) {
  const bool tokenizer = state.range(0) != 0;
  setenv("SEGMENTER_CACHE_DIR", cache_folder().c_str(), 1);
  void* source = tokenizer ? qa_tokenizer_create(0) : qal_morph_create(0);
  unsetenv("SEGMENTER_CACHE_DIR");
  const auto create = [&] {
    return tokenizer ? qa_tokenizer_create_shared(source) : qal_morph_create_shared(source);
  };
  const auto destroy = [&](void* handle) {
    if (tokenizer)
      qa_tokenizer_destroy(handle);
    else
      qal_morph_destroy(handle);
  };
  std::vector<void*> handles(1000);
  const double before = resident_bytes();
  for (void*& handle : handles) handle = create();
  state.counters["resident_bytes_each"] =
      (resident_bytes() - before) / static_cast<double>(handles.size());
  for (void* handle : handles) destroy(handle);
  for (auto _ : state) {
    void* handle = create();
    benchmark::DoNotOptimize(handle);
    destroy(handle);
  }
  destroy(source);
}
BENCHMARK(BM_CreateShared)->ArgName("tokenizer")->Arg(0)->Arg(1);

// Known, inflected, compound and unknown German words, as the word tests
// ask them.
void BM_GermanLookups(benchmark::State& state) {
  void* morph = qal_morph_create(0);
  const char* const words[] = {"Haus",  "H\xe4usern", "Vorzimmer", "Sonnenuhr", "Xqzt",
                               "gehen", "gemacht",    "Danach",    "Innstetten"};
  char lemma[256];
  int32_t part_of_speech = 0;
  int32_t extra = 0;
  for (auto _ : state)
    for (const char* word : words)
      benchmark::DoNotOptimize(
          QalMorph_HasLemma(morph, word, lemma, sizeof lemma, &part_of_speech, &extra));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(words)));
  qal_morph_destroy(morph);
}
BENCHMARK(BM_GermanLookups);

void BM_LoadAbbreviations(benchmark::State& state) {
  char path[] = "/tmp/seg_bench_abbreviationsXXXXXX";
  const int descriptor = mkstemp(path);
  if (descriptor < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  if (std::FILE* file = fdopen(descriptor, "w")) {
    for (int i = 0; i < state.range(0); ++i)
      std::fprintf(file, "Abk%d.\tinner\nx%d. y%d.\n", i, i, i);
    std::fclose(file);
  }
  for (auto _ : state) {
    void* tokenizer = qa_tokenizer_create(0);
    benchmark::DoNotOptimize(qa_tokenizer_load_abbreviations(tokenizer, path, nullptr, 0));
    qa_tokenizer_destroy(tokenizer);
  }
  std::remove(path);
}
BENCHMARK(BM_LoadAbbreviations)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
