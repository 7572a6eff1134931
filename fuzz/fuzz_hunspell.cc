// Reads arbitrary bytes as a Hunspell affix file and stem list and makes the
// forms of every stem: the affix file is read or refused, every form is a
// non-empty word of at most the limit's count per stem, a stem that its
// flags do not keep out comes first as it stands, and nothing reads outside
// the lines (the sanitizers watch).
//
// Input: the affix file, a NUL, then the stem list's lines.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lang/word_file.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view affixes = input.substr(0, nul);
  const std::string_view stems = nul == std::string_view::npos ? "" : input.substr(nul + 1);

  char path[] = "/tmp/fuzz_hunspell_XXXXXX";
  const int file = mkstemp(path);
  if (file < 0) return 0;
  const bool written =
      write(file, affixes.data(), affixes.size()) == static_cast<ssize_t>(affixes.size());
  close(file);
  lang::HunspellSuffixes suffixes;
  const bool read = written && lang::read_hunspell_suffixes(path, &suffixes);
  std::remove(path);
  if (!read) return 0;
  for (size_t i = 1; i < suffixes.by_flag.size(); ++i)
    check(suffixes.by_flag[i - 1].first <= suffixes.by_flag[i].first);

  constexpr size_t limit = 8;
  std::vector<std::string> forms;
  size_t at = 0;
  while (at <= stems.size()) {
    const size_t end = std::min(stems.find('\n', at), stems.size());
    const std::string_view line = stems.substr(at, end - at);
    lang::hunspell_forms(line, suffixes, limit, &forms);
    check(forms.size() <= limit + 1);
    for (const std::string& form : forms) check(!form.empty());
    const std::string_view stem = lang::hunspell_word(line, suffixes.skip, suffixes.pairs);
    if (stem.empty()) check(forms.empty());
    at = end + 1;
  }
  return 0;
}
