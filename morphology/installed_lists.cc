#include "morphology/installed_lists.h"

#include <string>

#include "morphology/morphology.h"

namespace morph {

// The installed word lists that the language names (for German Debian's
// wngerman and wogerman, new and traditional spelling, and the stems of its
// Hunspell dictionary, a .dic file) are read at run time when they are
// there, never compiled in, so that their licence stays theirs; without
// them the compiled-in lexicon answers alone.
lang::Shared<InstalledLists> InstalledLists::load(const lang::Language& language) {
  if (language.word_list_count == 0) return {};
  auto made = lang::Shared<InstalledLists>::make();
  RuntimeLexicon& lexicon = made.edit().parsed_;
  std::string ignored;  // a list that is missing or unreadable is left out
  int line = 0;
  for (size_t i = 0; i < language.word_list_count; ++i) {
    const std::string name = language.word_lists[i];
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dic") == 0) {
      const std::string path = std::string(SEG_SYSTEM_HUNSPELL_DIR "/") + name;
      lexicon.add_hunspell_file(path.c_str(), QAL_MORPH_WORD, true);
    } else {
      const std::string path = std::string(SEG_SYSTEM_WORD_LIST_DIR "/") + name;
      lexicon.add_file(path.c_str(), QAL_MORPH_WORD, true, &ignored, &line);
    }
  }
  lexicon.build();
  if (lexicon.empty()) return {};
  return made;
}

}  // namespace morph
