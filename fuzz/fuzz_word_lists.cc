// Loads arbitrary files as a user's word list and abbreviation list, then
// looks words up: the loads return 0, a line number or -1 with a message that
// ends within its buffer, every lookup ends (a full table would never let a
// search for an absent word stop) with outputs of the documented sets, and
// every plain ASCII word of a file that loaded whole is found.
//
// Input: [options] [file...] [NUL probes...]; options: bit 0 language (0, 1),
// bit 1 load the file twice, bit 2 give the tokenizer a morphology. Probes
// are words one a line, looked up besides the file's own lines.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "morphology/morphology.h"
#include "tokenizer/tokenizer.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// A word that a file which loaded whole must have made known: ASCII, no
// blank, a letter, no comment, shorter than the morphology's limit.
bool plain_word(std::string_view line) {
  if (line.empty() || line.size() >= 255 || line[0] == '#') return false;
  bool letter = false;
  for (const char c : line) {
    if (static_cast<unsigned char>(c) >= 0x80 || is_blank(c)) return false;
    letter |= (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  return letter;
}

int32_t load(int32_t (*loader)(void*, const char*, char*, int32_t), void* handle,
             const std::string& path) {
  char message[64];
  std::memset(message, 'x', sizeof message);
  const int32_t result = loader(handle, path.c_str(), message, sizeof message);
  check(result >= -1);
  if (result != 0) check(std::memchr(message, '\0', sizeof message) != nullptr);
  return result;
}

void look_up(void* morph, std::string_view word, bool must_be_known) {
  if (morph == nullptr) return;
  const std::string key(word);
  char lemma[256];
  int32_t part_of_speech = -1, extra = -1;
  const int32_t result =
      QalMorph_HasLemma(morph, key.c_str(), lemma, sizeof lemma, &part_of_speech, &extra);
  if (must_be_known) check(result == 0);
  if (result != 0) return;
  check(std::memchr(lemma, '\0', sizeof lemma) != nullptr);
  check(part_of_speech >= 1 && part_of_speech <= 21);
  check(extra == QAL_MORPH_FOUND_LISTED || extra == QAL_MORPH_FOUND_INFLECTED);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const int32_t language = data[0] & 1;
  const bool twice = (data[0] & 2) != 0;
  const bool tokenizer_morph = (data[0] & 4) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t nul = std::min(rest.find('\0'), rest.size());
  const std::string_view file = rest.substr(0, nul);
  const std::string_view probes = rest.substr(std::min(nul + 1, rest.size()));

  const std::string path = "/tmp/fuzz_word_lists." + std::to_string(getpid());
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);

  void* morph = qal_morph_create_embedded(language);
  void* tokenizer = qa_tokenizer_create(language);
  check(morph != nullptr && tokenizer != nullptr);
  bool whole = load(qal_morph_load_words, morph, path) == 0;
  load(qa_tokenizer_load_abbreviations, tokenizer, path);
  if (twice) {
    whole |= load(qal_morph_load_words, morph, path) == 0;
    load(qa_tokenizer_load_abbreviations, tokenizer, path);
  }
  std::remove(path.c_str());

  // A byte order mark belongs to the first line as the loop sees it.
  const bool marked = file.substr(0, 3) == "\xEF\xBB\xBF";
  std::string text;
  for (const std::string_view line : lines_of(file)) {
    look_up(morph, line, whole && !marked && plain_word(line));
    text.append(line).push_back(' ');
  }
  for (const std::string_view line : lines_of(probes)) {
    look_up(morph, line, false);
    text.append(line).push_back(' ');
  }

  // The abbreviations are looked up by tokenizing the lines as one text.
  if (tokenizer_morph)
    std::memcpy(static_cast<char*>(tokenizer) + QA_TOKENIZER_MORPH_SLOT_OFFSET, &morph,
                sizeof morph);
  TokenList* list = nullptr;
  if (QaTokenizer_ProcessString(tokenizer, text.data(), &list, 0, 2) == 0) {
    const auto length = static_cast<int32_t>(std::strlen(text.c_str()));
    int32_t previous_end = 0;
    for (const Token* token = list->first; token != nullptr; token = token->next) {
      check(token->start >= previous_end && token->start < token->end && token->end <= length);
      previous_end = token->end;
    }
    freeTokenHandle(list);
  }
  qa_tokenizer_destroy(tokenizer);
  qal_morph_destroy(morph);
  return 0;
}
