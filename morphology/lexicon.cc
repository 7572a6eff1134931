// Binds the generated lexicon tables (see tools/lexgen/lexgen.cc) to the
// language codes of the build's language list.
#include "morphology/lexicon.h"

#include <cstddef>

namespace morph {
#include "lexicon_tables.inc"  // lexicon_NAME.inc of every language

namespace {
struct Entry {
  int32_t code;
  const Lexicon* lexicon;
};
#define SEG_LANGUAGE(code, name) Entry{code, &lexicon_##name::lexicon},
constexpr Entry lexicons[] = {
#include "language_list.inc"  // SEG_LANGUAGE(code, name) of every language
};
#undef SEG_LANGUAGE
}  // namespace

const Lexicon* lexicon_for(int32_t language) {
  for (const Entry& entry : lexicons)
    if (entry.code == language) return entry.lexicon;
  return nullptr;
}

}  // namespace morph
