// What a tokenizer handle knows: its language's lists and the abbreviations
// a user added, and the handle's layout with the morphology slot that hosts
// write to.
#ifndef SEGMENTER_TOKENIZER_KNOWLEDGE_H_
#define SEGMENTER_TOKENIZER_KNOWLEDGE_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "lang/language.h"
#include "lang/shared.h"
#include "tokenizer/tokenizer.h"

namespace tok {

// A string of our own type, so that the containers of it stay inside the
// library instead of being exported with the standard library's types.
struct OwnedText {
  std::string text;
};

// The abbreviations a user added to a handle, in the tables of the language
// descriptor; `texts` owns the strings that the tables point to.
struct AbbreviationLists {
  std::vector<lang::Abbreviation> words;
  std::vector<lang::Abbreviation> parts;
  std::vector<lang::Abbreviation> endings;
  lang::PartSummary part_summary;  // of `parts`, made again whenever they change
};
struct UserAbbreviations : AbbreviationLists {
  std::deque<OwnedText> texts;
};

// What the tokenizer knows for one handle: its language's descriptor (null
// for a language without lists) and the user's abbreviations (or null).
struct Knowledge {
  const lang::Language* language;
  const UserAbbreviations* user;
};

struct HandleFields {
  int32_t language;
  Knowledge knowledge;  // its user abbreviations are those of `user`
  // Shared with the handles made from this one, and they with it: never
  // written once it is here.
  lang::Shared<UserAbbreviations> user;
  // Calls that failed for exhausted memory, read by qa_tokenizer_memory_failures.
  // Hosts may share a handle across threads, so it is only touched atomically.
  uint32_t memory_failures;
};

struct TokenizerHandle {
  HandleFields fields;
  // Keeps the morphology slot at the offset that hosts write to.
  unsigned char reserved[QA_TOKENIZER_MORPH_SLOT_OFFSET - sizeof(HandleFields)];
  void* morph;  // the host's morphology handle; never freed here
};
static_assert(offsetof(TokenizerHandle, morph) == QA_TOKENIZER_MORPH_SLOT_OFFSET,
              "the morphology slot must stay where the segmenter writes it");

}  // namespace tok

#endif  // SEGMENTER_TOKENIZER_KNOWLEDGE_H_
