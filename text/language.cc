// Languages: their names, their word lists, and the handles made from them.
// A language reads its lists once, into handles of its own; every core
// handle gets a tokenizer and a morphology that share those lists
// read-only (and have their own morphology slot and failure count).
#include "text/language.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "lang/language_names.hpp"
#include "morphology/morphology.h"
#include "text/errors.h"
#include "tokenizer/tokenizer.h"

namespace segtext {
namespace {

// A word list's loader result as a status: 0 read, a line number, or -1
// (unreadable, or memory, which the loaders do not tell apart).
int32_t list_status(int32_t result, const char* message, segtext_error* error) {
  if (result == 0) return SEGTEXT_OK;
  if (result > 0) {
    // Stored before fail runs, since fail keeps the line it finds there for this status.
    if (error != nullptr) error->line = result;
    return fail(error, SEGTEXT_BAD_LINE, message);
  }
  return fail(error, SEGTEXT_CANNOT_READ, message);
}

}  // namespace

LexiconHandles::~LexiconHandles() { close(); }

void LexiconHandles::close() noexcept {
  qal_morph_destroy(morph_);
  qa_tokenizer_destroy(tokenizer_);
  // Nulled so that a second close, such as the destructor's after an explicit one, does not
  // destroy the same handles again.
  morph_ = tokenizer_ = nullptr;
}

// Needs a language whose lists are already loaded, as it builds on their tokenizer and morphology.
// Earlier handles are closed first, so it can be called again.
int32_t LexiconHandles::open(const segtext_language& language, segtext_error* error) noexcept {
  close();
  tokenizer_ = qa_tokenizer_create_shared(language.lists.tokenizer());
  if (tokenizer_ == nullptr) return fail(error, SEGTEXT_NO_MEMORY);
  if (language.lists.morph() != nullptr) {
    morph_ = qal_morph_create_shared(language.lists.morph());
    if (morph_ == nullptr) {
      // Gives up the tokenizer too: after a failure both handles are null, never just one.
      close();
      return fail(error, SEGTEXT_NO_MEMORY);
    }
  }
  return SEGTEXT_OK;
}

// Makes fresh handles for the language's code, then adds the abbreviation files and the word files
// in the order given. The first file that fails ends the load and closes both handles.
int32_t LexiconHandles::load(const segtext_language& language, segtext_error* error) noexcept {
  close();
  tokenizer_ = qa_tokenizer_create(language.code);
  if (tokenizer_ == nullptr) return fail(error, SEGTEXT_NO_MEMORY);
  // A language without a lexicon has no morphology; that is no error.
  morph_ = language.embedded_only ? qal_morph_create_embedded(language.code)
                                  : qal_morph_create(language.code);
  // A buffer apart from error->message, which fail empties before it copies. If a loader leaves it
  // empty, fail falls back to the fixed text of the status.
  char message[sizeof(segtext_error::message)] = "";
  for (const std::string& path : language.abbreviation_files) {
    const int32_t result =
        qa_tokenizer_load_abbreviations(tokenizer_, path.c_str(), message, sizeof message);
    if (const int32_t status = list_status(result, message, error); status != SEGTEXT_OK) {
      close();
      return status;
    }
  }
  // Without a morphology there is nothing to add words to, so the word files are not opened and a
  // bad path among them goes unreported.
  if (morph_ != nullptr) {
    for (const std::string& path : language.word_files) {
      const int32_t result = qal_morph_load_words(morph_, path.c_str(), message, sizeof message);
      if (const int32_t status = list_status(result, message, error); status != SEGTEXT_OK) {
        close();
        return status;
      }
    }
  }
  return SEGTEXT_OK;
}

}  // namespace segtext

extern "C" SEGTEXT_API void segtext_language_options_init(
    segtext_language_options* options) noexcept {
  if (options == nullptr) return;
  *options = segtext_language_options{};
  // Comes after the assignment above, which overwrites the whole struct. segtext_language_open
  // rejects a smaller size.
  options->struct_size = sizeof(segtext_language_options);
}

// Checks the arguments, resolves the name, copies the options and loads the lists, in that order.
// Once `out` is known to be valid it is nulled, and it receives the language only after everything
// has worked. The caller then owns the one reference that the count starts with.
extern "C" SEGTEXT_API int32_t segtext_language_open(const char* name,
                                                     const segtext_language_options* options,
                                                     segtext_language** out,
                                                     segtext_error* error) noexcept {
  using namespace segtext;
  clear_error(error);
  if (out == nullptr) return fail(error, SEGTEXT_INVALID_ARGUMENT);
  *out = nullptr;
  if (name == nullptr) return fail(error, SEGTEXT_INVALID_ARGUMENT);
  // Checked before any other field is read, since a shorter struct would be read past its end. A
  // larger size is accepted.
  if (options != nullptr && options->struct_size < sizeof(segtext_language_options))
    return fail(error, SEGTEXT_INVALID_ARGUMENT,
                "segtext_language_options.struct_size is too small");
  // A null array is fine as long as its count is 0.
  if (options != nullptr &&
      ((options->abbreviation_file_count > 0 && options->abbreviation_files == nullptr) ||
       (options->word_file_count > 0 && options->word_files == nullptr)))
    return fail(error, SEGTEXT_INVALID_ARGUMENT);
  int32_t code = 0;
  if (!segmenter::parse_language(name, &code)) {
    char message[sizeof(segtext_error::message)];
    // At most 400 bytes of the name are quoted, and snprintf bounds the whole message.
    std::snprintf(message, sizeof message, "unknown language \"%.400s\"", name);
    return fail(error, SEGTEXT_UNKNOWN_LANGUAGE, message);
  }
  auto* language = new (std::nothrow) segtext_language;
  if (language == nullptr) return fail(error, SEGTEXT_NO_MEMORY);
  try {
    language->code = code;
    const segmenter::LanguageName* named = segmenter::language_of_code(code);
    // A code without an entry in the name table is named by its number: code 7 would become "7".
    language->name = named != nullptr ? std::string(named->name) : std::to_string(code);
    if (options != nullptr) {
      language->embedded_only = options->embedded_only != 0;
      for (size_t k = 0; k < options->abbreviation_file_count; ++k) {
        // Thrown only to reach the handler below, which frees the language and reports the null
        // path as a bad argument, not as lack of memory.
        if (options->abbreviation_files[k] == nullptr) throw std::invalid_argument("");
        language->abbreviation_files.emplace_back(options->abbreviation_files[k]);
      }
      for (size_t k = 0; k < options->word_file_count; ++k) {
        if (options->word_files[k] == nullptr) throw std::invalid_argument("");
        // The path is copied into a string, so the caller's arrays need not outlive the call.
        language->word_files.emplace_back(options->word_files[k]);
      }
    }
  } catch (const std::invalid_argument&) {
    delete language;
    return fail(error, SEGTEXT_INVALID_ARGUMENT, "a word list's path is NULL");
  } catch (...) {
    // Strings and vectors throw when memory runs out, and an exception leaving this noexcept
    // function would end the program.
    delete language;
    return fail(error, SEGTEXT_NO_MEMORY);
  }
  // The lists are read now, once, and a bad one is reported here.
  if (const int32_t status = language->lists.load(*language, error); status != SEGTEXT_OK) {
    // A plain delete is enough, as no one else has seen the pointer yet; it also destroys `lists`.
    delete language;
    return status;
  }
  *out = language;
  return SEGTEXT_OK;
}

extern "C" SEGTEXT_API segtext_language* segtext_language_retain(
    segtext_language* language) noexcept {
  // Relaxed order suffices because the caller must already hold a reference, so the count cannot
  // reach 0 meanwhile.
  if (language != nullptr) language->references.fetch_add(1, std::memory_order_relaxed);
  return language;
}

extern "C" SEGTEXT_API void segtext_language_release(segtext_language* language) noexcept {
  if (language == nullptr) return;
  // fetch_sub gives the count before the subtraction, so 1 marks the last reference: from 2, the
  // first release sees 2 and keeps the language, the second sees 1 and deletes it. The
  // acquire-release order makes what other threads did before their releases visible to the
  // delete.
  if (language->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete language;
}

extern "C" SEGTEXT_API int32_t segtext_language_code(const segtext_language* language) noexcept {
  return language != nullptr ? language->code : -1;
}

// The pointer leads into the language's own string, so it is valid only while the caller holds a
// reference.
extern "C" SEGTEXT_API const char* segtext_language_name(
    const segtext_language* language) noexcept {
  return language != nullptr ? language->name.c_str() : "";
}
