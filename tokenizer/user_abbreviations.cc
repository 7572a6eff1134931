// The abbreviations a user adds to a handle from a file, swapped in whole so
// that handles sharing the old lists go on reading them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "lang/language.h"
#include "lang/shared.h"
#include "lang/word_file.h"
#include "tokenizer/byte_classes.h"
#include "tokenizer/knowledge.h"
#include "tokenizer/tokenizer.h"

#define EXPORT extern "C" QA_TOKENIZER_API

namespace tok {
namespace {

using lang::AbbreviationKind;

// The longest abbreviation that a user's list may hold, in bytes.
constexpr size_t longest_abbreviation = 255;

// Reads a user's abbreviations into `lists`, their texts onto `texts`: one a
// line, the abbreviation with its full stops (parts separated by blanks, an
// ending with a leading "-"), then, after blanks, optionally its kind.
// Returns 0, the number of a bad line, or -1 when the file cannot be read.
int32_t read_abbreviations(const char* path, std::deque<OwnedText>* texts, AbbreviationLists* lists,
                           std::string* error) {
  lang::WordFile file;
  if (!file.open(path, error)) return -1;
  std::string line;
  while (file.next(&line)) {
    auto fail = [&](const std::string& message) {
      *error = lang::line_message(path, file.line_number(), message);
      return lang::reported_line(file.line_number());
    };
    if (file.unencodable()) return fail("a character that Windows-1252 lacks");
    // The kind is the last field when it names one; the rest, its blank
    // runs made single spaces, is the abbreviation.
    std::vector<std::string> fields;
    for (size_t i = 0; i < line.size();) {
      while (i < line.size() && is_blank(line[i])) ++i;
      const size_t start = i;
      while (i < line.size() && !is_blank(line[i])) ++i;
      if (i > start) fields.push_back(line.substr(start, i - start));
    }
    AbbreviationKind kind = AbbreviationKind::final;
    if (fields.size() > 1 && fields.back().back() != '.') {
      kind = lang::abbreviation_kind_named(fields.back().c_str());
      if (kind == AbbreviationKind(0))
        return fail("unknown kind '" + fields.back() + "' (title, inner, final, number)");
      fields.pop_back();
    }
    std::string text;
    for (const std::string& field : fields) {
      if (field.back() != '.') return fail("every part of an abbreviation ends in a full stop");
      if (!text.empty()) text.push_back(' ');
      text += field;
    }
    const bool ending = text[0] == '-';
    if (ending) text.erase(0, 1);
    if (text.size() < 2 || (ending && fields.size() > 1))
      return fail("an abbreviation holds letters before its full stop");
    if (text.size() > longest_abbreviation)
      return fail("an abbreviation of more than " + lang::decimal(longest_abbreviation) + " bytes");
    texts->push_back({text});
    auto& table = ending ? lists->endings : fields.size() > 1 ? lists->parts : lists->words;
    table.push_back({texts->back().text.c_str(), kind});
  }
  return 0;
}

// Copies the entries of `from` into the empty `to`, each table in its order.
void copy_lists(const UserAbbreviations& from, UserAbbreviations* to) {
  using Table = std::vector<lang::Abbreviation> UserAbbreviations::*;
  for (const Table table :
       {&UserAbbreviations::words, &UserAbbreviations::parts, &UserAbbreviations::endings}) {
    (to->*table).reserve((from.*table).size());
    for (const lang::Abbreviation& entry : from.*table) {
      to->texts.push_back({entry.text});
      (to->*table).push_back({to->texts.back().text.c_str(), entry.kind});
    }
  }
}

// Sorts a table for the search; of equal entries the one read last wins.
void sort_table(std::vector<lang::Abbreviation>* table) {
  std::stable_sort(table->begin(), table->end(),
                   [](const auto& a, const auto& b) { return std::strcmp(a.text, b.text) < 0; });
  std::vector<lang::Abbreviation> unique;
  for (const auto& entry : *table) {
    if (!unique.empty() && std::strcmp(unique.back().text, entry.text) == 0)
      unique.back() = entry;
    else
      unique.push_back(entry);
  }
  table->swap(unique);
}

}  // namespace
}  // namespace tok

EXPORT int32_t qa_tokenizer_load_abbreviations(void* tokenizer, const char* path, char* message,
                                               int32_t message_size) {
  auto* handle = static_cast<tok::TokenizerHandle*>(tokenizer);
  if (handle == nullptr || path == nullptr) {
    lang::write_message("no tokenizer handle or no file name", message, message_size);
    return -1;
  }
  try {
    // New lists: the handle's so far and the file's, swapped in whole.
    // Other handles may be reading the old ones, and running out of memory
    // on the way leaves the handle as it was.
    auto made = lang::Shared<tok::UserAbbreviations>::make();
    tok::UserAbbreviations& lists = made.edit();
    if (handle->fields.user) tok::copy_lists(*handle->fields.user, &lists);
    std::string error;
    const int32_t result = tok::read_abbreviations(path, &lists.texts, &lists, &error);
    tok::sort_table(&lists.words);
    tok::sort_table(&lists.parts);
    lists.part_summary = lang::summarise_parts(lists.parts.data(), lists.parts.size());
    tok::sort_table(&lists.endings);
    if (result != 0) lang::write_message(error, message, message_size);
    handle->fields.user = std::move(made);
    handle->fields.knowledge.user = handle->fields.user.get();
    return result;
  } catch (const std::bad_alloc&) {
    lang::write_message("out of memory", message, message_size);
    return -1;
  }
}
